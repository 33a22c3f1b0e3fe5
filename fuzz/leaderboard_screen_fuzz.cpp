// libFuzzer options: -max_len=4200
// The leaderboard screen over what the statistics service answers: the
// screen asks for its board's rows, the service's result (any views, rows
// and pointers, any byte count) is polled into the 300-row ring and the
// screen draws its ten-row table and browses it for frames of random pad
// words, asking again when it scrolls past the rows held. Every cell's text
// (rank, name, rating) is terminated within its 32-byte buffer and the name
// takes at most the row's 16 name bytes, every read of the result stays
// inside the bytes the service said it holds, the cursor stays inside the
// page, and the screen gives back its text records at its end.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/framework/debugtext/debug_print.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/platform/image_constants.h"
#include "game/platform/memory.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kManager = 0x21000000;
constexpr GuestAddress kContext = 0x21010000;
constexpr GuestAddress kAnchor = 0x21020000;
constexpr GuestAddress kTaskBlock = 0x21100000;
constexpr uint32_t kTaskNodes = 32;
constexpr GuestAddress kText = 0x21310000;
constexpr uint32_t kFrames = 40;

const uint8_t* g_result = nullptr;
uint32_t g_resultSize = 0;
uint32_t g_claimed = 0;
uint8_t g_fixes = 0;
uint32_t g_reads = 0;

// The result the service writes into the room the game gave it: the input's
// bytes, the view pointer (and the view's rows pointer) into it by value
// modulo its size when the input says so.
void Fill(GuestAddress buffer, uint32_t bytes) {
    std::memset(guest::HostPtr(buffer), 0, bytes);
    const uint32_t length = std::min(bytes, g_resultSize);
    std::memcpy(guest::HostPtr(buffer), g_result, length);
    if ((g_fixes & 1) && bytes >= 8) guest::Store32(buffer + 4, buffer + guest::Load32(buffer + 4) % bytes);
    if ((g_fixes & 2) && bytes >= 8) {
        const GuestAddress view = guest::Load32(buffer + 4);
        if (view >= buffer && uint64_t{view} + 16 <= uint64_t{buffer} + bytes)
            guest::Store32(view + 12, buffer + guest::Load32(view + 12) % bytes);
    }
    ++g_reads;
}

void FakeCreateEnumerator(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress,
                             GuestAddress>(
        c,
        [](uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress size, GuestAddress handle) -> uint32_t {
            guest::Store32(size, g_claimed);
            guest::Store32(handle, 0x1234);
            return 0;
        });
}
void FakeEnumerate(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, uint32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress>(
        c, [](uint32_t, GuestAddress buffer, uint32_t bytes, GuestAddress, GuestAddress block) -> uint32_t {
            if (buffer != 0) Fill(buffer, bytes);
            if (block != 0) guest::Store32(block, 0);
            return 997;
        });
}
void FakeReadByXuids(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, uint32_t, uint32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress,
                             GuestAddress, GuestAddress>(
        c,
        [](uint32_t, uint32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress size, GuestAddress buffer,
           GuestAddress block) -> uint32_t {
            if (buffer == 0) {
                guest::Store32(size, g_claimed);
                return 122;
            }
            Fill(buffer, guest::Load32(size));
            if (block != 0) guest::Store32(block, 0);
            return 997;
        });
}
void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }
void AnswerFailure(GuestContext& c, uint8_t*) { c.r3 = 0x80004005u; }
void AnswerText(GuestContext& c, uint8_t*) { c.r3 = kText; }
void Ignore(GuestContext&, uint8_t*) {}

// A cell's text: terminated inside the 32 bytes of its buffer, a name cell
// within the row's 16 name bytes.
void CheckCellText(GuestContext& c, uint8_t*) {
    const GuestAddress text = static_cast<GuestAddress>(c.r4_31[0]);
    Expect(text != 0);
    const uint8_t* begin = guest::HostPtr(text);
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(begin, 0, 32));
    Expect(end != nullptr);
    Expect(end - begin <= 16 || std::all_of(begin, end, [](uint8_t b) { return b == '-' || (b >= '0' && b <= '9'); }));
}

struct World : fuzz::GuestWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestAddress stats = 0;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::XamUserCreateStatsEnumerator), &FakeCreateEnumerator);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::EnumerateItems), &FakeEnumerate);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::ReadStatsByXuids), &FakeReadByXuids);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::CreateFriendsEnumerator), &AnswerFailure);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::XGetOverlappedResult), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::XamUserGetXUID), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(online::ShowGamerCardForPlayer), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InitTextSpriteParams), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), &CheckCellText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::DestroyTextSprite), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DebugPrintCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DebugPrintAtCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DebugPrintAtStyledText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DebugTextExtentCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DebugTextExtentText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::ResetDebugText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::PlaySoundEffect), &Ignore);
        std::memcpy(guest::HostPtr(kText), "TEXT", 5);
        std::memcpy(guest::HostPtr(0x8200E2C0), "%d", 3);  // the cells' number format
        std::memset(guest::HostPtr(image::kDerivedLeaderboardDescriptor), 0, 24);
        guest::Store32(image::kDerivedLeaderboardDescriptor + 4, GUEST_ADDRESS_OF(frontend::UpdateLeaderboardScreen));
        guest::Store32(image::kDerivedLeaderboardDescriptor + 8, GUEST_ADDRESS_OF(frontend::EndLeaderboardScreen));
        guest::Store32(image::kDerivedLeaderboardDescriptor + 20, GUEST_ADDRESS_OF(frontend::DrawLeaderboardRow));
        stats = platform::OperatorNew(online::kOnlineStatsBytes);
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        std::memset(guest::HostPtr(kManager), 0, sizeof(online::OnlineManager));
        std::memset(guest::HostPtr(kContext), 0, sizeof(online::OnlineContext));
        GuestPtr<online::OnlineManager> m(kManager);
        m->status = 1;
        m->ringMask = online::kEventRingMask;
        m->overrideUser = online::kNoOverrideUser;
        m->context = kContext;
        std::memset(guest::HostPtr(stats), 0, online::kOnlineStatsBytes);
        online::ConstructOnlineStats(stats, kManager, kContext);
        m->stats = stats;
        guest::Store32(online::kOnlineManagerWord, kManager);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    // Input: board and filter (a byte each), the pad, a byte of pointer fixes
    // (bit 0: the view is an offset into the result; bit 1: its rows are),
    // the result's byte count (2 bytes, 0: the input's own), four pad words,
    // then the result.
    constexpr size_t kHeader = 6 + 16;
    if (size < kHeader || size > 4200) return 0;
    world->Reset();
    const int32_t board = data[0] % 3, filter = data[1] % 3;
    const int32_t pad = data[2] % 5 == 4 ? -1 : data[2] % 4;
    g_fixes = data[3];
    const uint32_t claimed = uint32_t(data[4]) << 8 | data[5];
    const uint8_t* pads = data + 6;
    g_result = data + kHeader;
    g_resultSize = static_cast<uint32_t>(size - kHeader);
    g_claimed = std::max<uint32_t>(claimed != 0 ? claimed : g_resultSize, 4);
    g_reads = 0;

    using namespace game::online;
    using framework::TaskNode;
    GuestPtr<TaskNode> root = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    framework::Scheduler()->current = root;
    const GuestAddress node = framework::SpawnTask(root, 0, 0, 0, 0, 0, 0).Address();
    guest::StoreFloat(kAnchor, 100.0f);
    guest::StoreFloat(kAnchor + 4, 120.0f);
    frontend::CreateLeaderboardScreen(node, kAnchor, 0, board, filter);
    GuestPtr<frontend::LeaderboardScreen> screen(node);
    screen->pad = pad;
    const GuestAddress buttons = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 12 +
                                 136 * (static_cast<uint32_t>(pad) & 3);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        guest::Store32(buttons, fuzz::InputWord(pads + 4 * (frame % 4)));
        framework::RunTaskList(world->manager);
        framework::Scheduler()->current = root;
        Expect(int32_t(screen->cursor) < frontend::kLeaderboardPageRows);
    }
    guest::Store32(buttons, 0);
    root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    for (uint32_t i = 0; i < 30; ++i) Expect(screen->texts[i] == 0u);
    framework::Scheduler()->current = nullptr;
    ResetOnlineStats(world->stats);
    return 0;
}
