// libFuzzer options: -max_len=200000
// replay inputs: 400
// The category map's pages over a resident data block, a map layout file, the
// categories' entry records, the notice ring and the character picture table
// of any content (the block's bytes also stand for the category's picture
// file in the front end's file cache): the grid page's sprites (its frame, an icon per reachable
// cell and the links between them), the two grid cursors, the price list's
// hidden icons, the character item page's set-up, the purchase page's
// set-up, the page scroll to any category, entry and direction, the notice
// step at each of its countdowns and the practice mode's hit markers with
// their texture holder, then frames of the task list and the end of every
// task. The block and the layout file each end right at a page the harness
// makes inaccessible; the block's offset table is the block's own (any
// content) or one that holds. Every texture set is asked for only
// over bytes of the block or of the work area (the file cache's files, read
// within their slot's room), read by the texture set reader, and given back;
// nothing is written outside the guest's own records and the work area.
//
// Input: byte 0 the category (signed, any), byte 1 the entry (signed), byte 2
// the direction and the keep-cursor bit (bit 7), byte 3 the group (signed),
// byte 4 the cursors' row and byte 5 their column (signed), byte 6 the grid
// marks' value, byte 7 the notice count (any), bytes 8..71 the notice ring,
// 72..75 the profile's character (byte 75), 76..79 the countdown the notice
// step starts from; 80..81 the block's length in words and 82..83 the layout
// file's in bytes (big-endian, each at most what is there); 84..87 the block's entry count
// (byte 84 % 7 + 10) and its entries' sizes' seed (with byte 85's top bit set
// the block keeps its own table, whatever it holds); then the
// character picture table (33 words), the categories' entry counts (16 bytes)
// and their entry records (16 x 4 x 28 bytes), then the block's bytes and the
// layout file's.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/texture_world.h"
#include "game/flow/practice/practice_marker.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/match_records.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/grid_sprites.h"
#include "game/frontend/grid/item_page_setup.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/frontend_state.h"
#include "game/records/named_arenas.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kBlockRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x20000;
constexpr GuestAddress kBlockGuard = kBlockRegion + kRegionBytes;
constexpr GuestAddress kFileRegion = 0x20200000;
constexpr GuestAddress kFileGuard = kFileRegion + kRegionBytes;
constexpr GuestAddress kEntries = 0x20300000;  // the categories' entry records
constexpr uint32_t kEntriesPerCategory = 4;
constexpr GuestAddress kPictures = 0x20310000;  // the character picture table, 33 words
constexpr GuestAddress kProfile = 0x20320000;
constexpr GuestAddress kMarkerPosition = 0x20330000;
constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 160;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kScreenEffect = 0x21110000;
constexpr GuestAddress kSlots = 0x21200000;  // named arena 14's room for the model buffer slots
constexpr GuestAddress kWork = 0x30000000;   // the front end's work area
constexpr uint32_t kWorkBytes = 0x600000;
constexpr int kFrames = 12;
constexpr size_t kHeader = 88;
constexpr uint32_t kPictureWords = 33;
// The block's entries the pages take go up to entry 9 (the item page's pictures).
constexpr uint32_t kBlockEntries = 10;
constexpr size_t kTables = 4 * kPictureWords + 16 + 16 * kEntriesPerCategory * sizeof(frontend::CategoryEntryRecord);

GuestAddress g_block = 0;
uint32_t g_blockBytes = 0;
int32_t g_sets = 0;

// A set is asked for only over bytes of the block; the texture set reader reads it.
void CheckedLoadTextureSet(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestPtr<render::TextureSetHolder>, GuestAddress, uint32_t>(
        c, [](GuestAddress data, uint32_t bytes) {
            const bool inBlock =
                g_block != 0 && data >= g_block && uint64_t{data} + bytes <= uint64_t{g_block} + g_blockBytes;
            const bool inWork = data >= kWork && uint64_t{data} + bytes <= uint64_t{kWork} + kWorkBytes;
            Expect(inBlock || inWork);
            GuestPtr<render::TextureSetHolder> holder = render::LoadTextureSet(data, bytes);
            if (holder) ++g_sets;
            return holder;
        });
}

void ReleaseWithResources(GuestPtr<render::TextureSetHolder> h) {
    if (!h) return;
    fuzz::ReleaseTextureSetWithResources(h);
    --g_sets;
}

void ReleaseSetWithResources(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<render::TextureSetHolder>>(c, &ReleaseWithResources);
}

// A map page's end: the set its work word holds, given back the same way.
void FreePageSetWithResources(GuestContext&, uint8_t*) {
    const GuestPtr<framework::TaskNode> task = framework::Scheduler()->current;
    if (!task) return;
    const GuestAddress holder = guest::Load32(task.Address() + framework::kTaskWorkOffset);
    if (holder == 0) return;
    ReleaseWithResources(GuestPtr<render::TextureSetHolder>(holder));
    platform::OperatorDelete(holder);
}

// Gives back a set a word holds, and clears the word.
void ReleaseWord(GuestAddress word) {
    if (const GuestAddress set = guest::Load32(word)) {
        guest::CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(set));
        platform::OperatorDelete(set);
        guest::Store32(word, 0);
    }
}

struct World : fuzz::TextureWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"game", "frontend", "sound"}) fuzz::SilenceLogCategory(category);
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckedLoadTextureSet);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &ReleaseSetWithResources);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::FreeTaskTextureSet), &FreePageSetWithResources);
        guest::Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                       GUEST_ADDRESS_OF(render::DeleteTextureObject));
        render::TextureManagerRecord()->noSharing = 1;
        guest::Store32(kView + render::kViewNumberOffset, 1);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
        input::PadTime()->frameStep = 0.125f;
        input::PadTime()->frameStepFactor = 0.5f;
        input::PadTime()->framesPerSecond = 60;
        // Ordinary values of the constants the pages place their pieces with.
        for (GuestAddress a :
             {0x82006BA0u, 0x82006934u, 0x82004200u, 0x82003E60u, 0x8200DED0u, 0x8200723Cu, 0x82009EA0u,
              0x82009E9Cu, 0x82006FF8u, 0x82006E54u, 0x82006E84u, 0x820007D8u, 0x82003FE0u, 0x82006F8Cu,
              0x8200A0DCu, 0x82009EB8u, 0x82003F38u, 0x8200A07Cu, 0x8200680Cu, 0x8200A1B0u, 0x8200A1B4u,
              0x8200A1B8u, 0x820042A8u, 0x8200A1C8u, 0x8200A510u, 0x82006F24u, 0x820072DCu, 0x820068E8u,
              0x82007D64u, 0x8200A088u, 0x8200A230u, 0x8200A07Cu, 0x82009E5Cu, 0x82009E7Cu, 0x820075A0u,
              0x8200A190u, 0x82009E88u, 0x8200A194u, 0x8200A514u, 0x82003EA0u, 0x8200A22Cu, 0x82003EA4u})
            guest::StoreFloat(a, 8.0f);
        guest::StoreFloat(0x8200091C, 4.0f);
        guest::StoreFloat(0x82005004, 6.0f);
        guest::StoreFloat(0x820068C0, 0.25f);
        guest::StoreFloat(0x820040F0, 0.125f);
        guest::Store32(frontend::kFrontEndWorkAreaWord, kWork);
        guest::Store32(frontend::kCharacterIconTableWord, kPictures);
        (GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + 14)->current = kSlots;
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        MakeTaskCurrent(root);
        std::memset(guest::HostPtr(kWork), 0, kWorkBytes);
        std::memset(guest::HostPtr(frontend::kFrontEndTextureSetsAddress), 0, sizeof(frontend::FrontEndTextureSets));
        std::memset(guest::HostPtr(frontend::kMenuSpriteSlotsAddress), 0, 8);
        std::memset(guest::HostPtr(frontend::kMapPageRecordsAddress), 0, sizeof(frontend::MapPageRecord));
    }
};

// `length` bytes (at most what the region holds) copied to end at `guard`,
// the rest of the region zero; where they start.
GuestAddress PlaceAtGuard(GuestAddress region, GuestAddress guard, const uint8_t* bytes, size_t length) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, kRegionBytes - 64));
    const GuestAddress at = (guard - n) & ~15u;
    std::memset(guest::HostPtr(region), 0, kRegionBytes);
    std::memcpy(guest::HostPtr(at), bytes, n);
    return at;
}

// Whether the block's own offset table holds: a count, then count + 1
// offsets in order, within the block.
bool TableHolds(GuestAddress block, uint32_t bytes) {
    if (bytes < 8) return false;
    const uint32_t count = guest::Load32(block);
    if (count < kBlockEntries || count > 64 || 4 + 4 * (count + 1) > bytes) return false;
    uint32_t last = 4 + 4 * (count + 1);
    for (uint32_t e = 0; e <= count; ++e) {
        const uint32_t at = guest::Load32(block + 4 + 4 * e);
        if (at < last || at > bytes) return false;
        last = at;
    }
    return true;
}

// The block's offset table as the boot's load leaves a block that passed its
// checks (the block's own when it holds): a header word, then `count` + 1
// offsets within the block, in order, for at least the entries the pages take.
void WriteOffsetTable(GuestAddress block, uint32_t bytes, uint32_t count, uint32_t seed) {
    const uint32_t table = 4 + 4 * (count + 1);
    if (bytes < table || TableHolds(block, bytes)) return;
    guest::Store32(block, count);
    uint32_t at = table, state = seed | 1;
    for (uint32_t e = 0; e <= count; ++e) {
        guest::Store32(block + 4 + 4 * e, at);
        state = state * 1103515245u + 12345u;
        const uint32_t left = bytes - at;
        at += e == count ? 0 : std::min(left, (state >> 8) % (left / 2 + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader + kTables) return 0;
    world->Reset();
    const int32_t category = static_cast<int8_t>(data[0]);
    const int32_t entry = static_cast<int8_t>(data[1]);
    const int32_t direction = data[2] & 0x7F;
    const int32_t keepCursor = data[2] >> 7;
    const int32_t group = static_cast<int8_t>(data[3]);
    const int32_t row = static_cast<int8_t>(data[4]);
    const int32_t column = static_cast<int8_t>(data[5]);

    // The notice ring and its count, the profile, the countdown.
    std::memcpy(guest::HostPtr(frontend::kNoticeRingAddress), data + 8, sizeof(frontend::NoticeRing));
    guest::Store32(frontend::kNoticeWriteIndexAddress, data[7]);
    std::memset(guest::HostPtr(kProfile), 0, sizeof(frontend::FrontEndSettingsBlock));
    guest::Store8(kProfile + 525, data[75]);
    frontend::FrontEndState& state = *frontend::FrontEndStateBlock();
    state.settings = kProfile;
    state.category = category;

    // The tables: the pictures, the categories' entry counts and records.
    const uint8_t* tables = data + kHeader;
    for (uint32_t i = 0; i < kPictureWords; ++i) guest::Store32(kPictures + 4 * i, fuzz::InputWord(tables + 4 * i));
    constexpr uint32_t kRecordBytes = kEntriesPerCategory * sizeof(frontend::CategoryEntryRecord);
    for (int k = 0; k < frontend::kCategoryCount; ++k) {
        GuestPtr<frontend::CategoryInfoRecord> info = frontend::CategoryInfo(k);
        // Past its records a count reaches nothing the category holds: it stays within them.
        info->entryCount = static_cast<int8_t>(tables[4 * kPictureWords + k]) % int32_t(kEntriesPerCategory + 1);
        const GuestAddress records = kEntries + kRecordBytes * uint32_t(k);
        std::memcpy(guest::HostPtr(records), tables + 4 * kPictureWords + 16 + kRecordBytes * uint32_t(k),
                    kRecordBytes);
        info->entries = records;
    }

    // The resident block and the map layout file, each ending at its guard.
    const uint8_t* rest = data + kHeader + kTables;
    const size_t restBytes = size - kHeader - kTables;
    const size_t blockWanted = std::min<size_t>(4 * (uint32_t(data[80]) << 8 | data[81]), restBytes);
    const size_t fileWanted = std::min<size_t>(uint32_t(data[82]) << 8 | data[83], restBytes - blockWanted);
    g_block = PlaceAtGuard(kBlockRegion, kBlockGuard, rest, blockWanted);
    g_blockBytes = kBlockGuard - g_block;
    const bool ownTable = (data[85] & 0x80) != 0;
    if (!ownTable) WriteOffsetTable(g_block, g_blockBytes, data[84] % 7 + kBlockEntries, fuzz::InputWord(data + 84));
    // The block as the boot's load leaves it in named arena 5 (its base is the
    // block word): taken up to the guard. A block of its own table is there
    // whatever that table holds; a block too short for a table is not.
    const bool present = ownTable ? g_blockBytes >= 8 : TableHolds(g_block, g_blockBytes);
    GuestPtr<framework::NamedArena> resident = GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + 5;
    resident->base = present ? g_block : 0;
    resident->current = present ? kBlockGuard : 0;
    const GuestAddress file = PlaceAtGuard(kFileRegion, kFileGuard, rest + blockWanted, fileWanted);
    // The category's picture file in the file cache's first slot, the other slots free.
    for (uint32_t k = 0; k < frontend::kFileCacheSlots; ++k)
        guest::Store32(kWork + frontend::kFileCacheFiles + 4 * k, k == 0 ? uint32_t(category) : 0xFFFFFFFFu);
    std::memcpy(guest::HostPtr(kWork + frontend::kFileCacheSlotBytes), rest, blockWanted);
    g_sets = 0;

    fuzz::ProtectGuestPage(kBlockGuard, true);
    fuzz::ProtectGuestPage(kFileGuard, true);
    GuestPtr<frontend::MapPageRecord> page(frontend::kMapPageRecordsAddress);
    frontend::SetUpMapLayout(page, file, kFileGuard - file);
    frontend::ResetGridCellMarks(page, data[6]);

    frontend::SpawnGridPageSprites(page);
    frontend::SpawnGridCursorSprites(page, row, column);
    frontend::SpawnPriceListIcons(frontend::kUnlockItemListAddress, group, static_cast<int8_t>(data[6]));
    frontend::SetUpCharacterItemPage();
    frontend::EnterItemPurchasePage();
    frontend::ScrollCategoryMapPage(category, entry, direction, keepCursor);
    // The notice step from the input's countdown, then at each countdown it acts on.
    const int32_t start = static_cast<int32_t>(fuzz::InputWord(data + 76) % 400);
    for (int32_t countdown : {start, 220, 160, 130, 129, 120, 31, 2, 1, 0}) {
        state.timer = static_cast<uint32_t>(countdown);
        state.category = category;
        frontend::RunCategoryNoticeStep();
    }
    // The practice mode's hit markers: the holder started by the first, whose set they draw from.
    flow::GetPracticeModeState()->markerResources = 0;
    GuestPtr<framework::Float4> at(kMarkerPosition);
    at->x = 1.0f, at->y = 2.0f, at->z = 3.0f, at->w = 1.0f;
    for (int32_t type = 0; type < 2; ++type) flow::SpawnHitMarkerTask(0, at, type + (data[6] & 3));
    for (int frame = 0; frame < kFrames; ++frame) framework::RunTaskList(world->manager);
    // The map pages end as the flow ends them (their picture's set with them), then everything else.
    for (uint32_t k = 0; k < 2; ++k)
        if (const GuestAddress node = guest::Load32(kWork + frontend::kWorkMapPageTasks + 4 * k))
            GuestPtr<framework::TaskNode>(node)->state = 12;
    for (int frame = 0; frame < 2; ++frame) framework::RunTaskList(world->manager);
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    fuzz::ProtectGuestPage(kBlockGuard, false);
    fuzz::ProtectGuestPage(kFileGuard, false);

    // The sets the pages keep for the next page to release go here.
    for (GuestAddress word : {frontend::kFrontEndTextureSetsAddress + 0x14,
                              frontend::kFrontEndTextureSetsAddress + 0x18, frontend::kPriceIconSetWordAddress})
        ReleaseWord(word);
    Expect(g_sets == 0);
    g_block = 0;
    return 0;
}
