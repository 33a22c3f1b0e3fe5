// libFuzzer options: -max_len=8192
// short run: 30 s (every cell and category through the rules and both roster builders an input)
// replay inputs: 30
// A map layout file and a list layout file of any content through their
// bounded set-ups, entry words, category states, start indexes and entry
// counts of any value, then the grid marks, VisitGridCell, both roster
// builders and ApplyGridMatchResult on every cell (and beside the grid), and
// ApplyCategoryUnlockRules and the list's roster builder for every category
// and entry: nothing is written outside the entry words, the category states,
// the notice ring and its index, the records and the rosters (sentinels
// around them stay as they were), nor before either file in its region.
//
// Input: byte 0 bit 0 the book, bit 1 the outcome of the first booking;
// bytes 1..464 the two arrays of entry words; 465..480 the category states;
// 481..496 the categories' start indexes; 497..512 their entry counts;
// 513..516 the profile's points; then the map layout file, then the list
// layout file, whose length (at most what is there) the input's last two
// bytes give, big-endian.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/task.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/grid/unlock_rules.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_restart.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/frontend/results/grid_result.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace {

using namespace game::frontend;
using fuzz::Expect;
using game::framework::TaskNode;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr uint32_t kNodes = 64;
constexpr GuestAddress kPool = 0x20100000;
constexpr GuestAddress kWords = 0x20180000;  // sentinels, the words, sentinels
constexpr uint32_t kWordBytes = 2 * 58 * 4, kSentinel = 64;
constexpr GuestAddress kStates = 0x20181000;
constexpr GuestAddress kPlayers = 0x20200000;
constexpr GuestAddress kProfile = 0x20280000;
constexpr GuestAddress kFileRegion = 0x20300000;  // the map file's pages
constexpr GuestAddress kListRegion = 0x20310000;  // the list file's
constexpr uint32_t kFileRegionBytes = 0x4000;
constexpr GuestAddress kGuard = kFileRegion + kFileRegionBytes;
constexpr GuestAddress kListGuard = kListRegion + kFileRegionBytes;
constexpr uint8_t kFill = 0x5A;
constexpr size_t kHeader = 517;

void ResetPool() {
    std::memset(guest::HostPtr(kPool), 0, sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 64);
    game::framework::Scheduler()->manager = game::framework::InitTaskManager(kPool, 0, kNodes);
    game::framework::Scheduler()->currentLevel = 0xFF;
    game::framework::InstallGenericTaskDescriptor();
    GuestPtr<TaskNode> root = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    Expect(bool(root));
    game::framework::MakeTaskCurrent(root);
}

// Copies a file of `length` bytes (at most what the region holds) to end at
// `guard` (rounded down to a word, the bytes after it zero), the region's
// bytes before it filled; answers where it starts.
GuestAddress PlaceFile(GuestAddress region, GuestAddress guard, const uint8_t* bytes, size_t length) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, kFileRegionBytes - 16));
    const GuestAddress file = (guard - n) & ~3u;
    std::memset(guest::HostPtr(region), kFill, kFileRegionBytes);
    std::memcpy(guest::HostPtr(file), bytes, n);
    std::memset(guest::HostPtr(file + n), 0, (guard - file) - n);
    return file;
}

bool SentinelsIntact() {
    for (GuestAddress a : {kWords - kSentinel, kWords + kWordBytes, kStates - kSentinel, kStates + 16})
        for (uint32_t i = 0; i < kSentinel; ++i)
            if (guest::Load8(a + i) != kFill) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready =
        (fuzz::SilenceLogCategory("io"), fuzz::SilenceLogCategory("frontend"), fuzz::SilenceLogCategory("game"), true);
    (void)ready;
    if (size < kHeader) return 0;
    const int32_t book = data[0] & 1;
    ResetPool();

    std::memset(guest::HostPtr(kWords - kSentinel), kFill, kWordBytes + 2 * kSentinel);
    std::memcpy(guest::HostPtr(kWords), data + 1, kWordBytes);
    std::memset(guest::HostPtr(kStates - kSentinel), kFill, 16 + 2 * kSentinel);
    std::memcpy(guest::HostPtr(kStates), data + 465, 16);
    for (uint32_t k = 0; k < 16; ++k) {
        guest::Store8(kMenuItemBaseIndexTable + k, data[481 + k]);
        CategoryInfo(int32_t(k))->entryCount = static_cast<int8_t>(data[497 + k]);
    }
    GuestPtr<ItemMarkHolder> holder = ItemMarks();
    holder->flags = kStates;
    holder->words = kWords;
    std::memset(guest::HostPtr(kProfile), 0, sizeof(FrontEndSettingsBlock));
    GuestPtr<FrontEndSettingsBlock>(kProfile)->settingsWord = fuzz::InputWord(data + 513);
    GuestPtr<FrontEndState> state = FrontEndStateBlock();
    state->settings = kProfile;
    state->bookIndex = book;
    state->gridSource = 1;
    std::memset(guest::HostPtr(kPlayers), 0, 2 * sizeof(game::fight::FighterRecord));
    guest::Store8(kPlayers + sizeof(game::fight::FighterRecord), 1);
    game::flow::GetGameState()->controllingPlayer = kPlayers;
    game::flow::GetGameState()->opponentFighter = kPlayers + sizeof(game::fight::FighterRecord);

    // The two layout files, each ending at its guard page.
    size_t rest = size - kHeader, listBytes = 0;
    if (rest >= 2) {
        rest -= 2;
        listBytes = std::min<size_t>((size_t(data[size - 2]) << 8) | data[size - 1], rest);
    }
    const GuestAddress file = PlaceFile(kFileRegion, kGuard, data + kHeader, rest - listBytes);
    const GuestAddress listFile = PlaceFile(kListRegion, kListGuard, data + kHeader + (rest - listBytes), listBytes);
    GuestPtr<MapPageRecord> page = GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + book;
    GuestPtr<ListLayoutRecord> list = GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + book;
    fuzz::ProtectGuestPage(kGuard, true);
    fuzz::ProtectGuestPage(kListGuard, true);
    SetUpMapLayout(page, file, kGuard - file);
    SetUpListLayout(list, listFile, kListGuard - listFile);
    page->group = data[0] >> 4;

    ResetGridCellMarks(page, data[0] >> 2);
    ResetGridCellCounters(page, 1);
    const GuestAddress outcome = kProfile + sizeof(FrontEndSettingsBlock);
    for (int32_t i = -1; i <= 10; ++i) {
        for (int32_t j = -1; j <= 6; ++j) {
            GetGridEntryMark(page, i, j);
            MarkGridNeighbours(page, i, j);
            VisitGridCell(page, i, j);
            BuildMatchRostersFromGrid(page, 0, 1, 0, i, j);
            state->gridRow = i;
            state->gridColumn = j;
            state->category = (i + 16) % 17 - 1;
            state->entry = j;
            guest::Store32(outcome, static_cast<uint32_t>(((i + j) & 1) ^ ((data[0] >> 1) & 1)));
            ResetPool();
            ApplyGridMatchResult(game::framework::Scheduler()->current, outcome, 1.5f, 300);
        }
    }
    for (int32_t k = -1; k <= 16; ++k) {
        for (int32_t j = -1; j <= 8; ++j) {
            ApplyCategoryUnlockRules(kWords, k, j, book, holder);
            BuildMatchRostersFromList(list, 0, 1, 0, k, j);
        }
    }
    ClearNewEntryFlags();
    fuzz::ProtectGuestPage(kGuard, false);
    fuzz::ProtectGuestPage(kListGuard, false);
    Expect(SentinelsIntact());
    Expect(guest::Load32(kNoticeWriteIndexAddress) < 16);
    // Nothing before either file in its region was written.
    for (GuestAddress a = kFileRegion; a < file; ++a) Expect(guest::Load8(a) == kFill);
    for (GuestAddress a = kListRegion; a < listFile; ++a) Expect(guest::Load8(a) == kFill);
    std::memset(guest::HostPtr(kListLayoutRecordsAddress), 0, 2 * sizeof(ListLayoutRecord));
    std::memset(guest::HostPtr(kMapPageRecordsAddress), 0, 2 * sizeof(MapPageRecord));
    return 0;
}
