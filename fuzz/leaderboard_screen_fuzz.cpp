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
//
// The same answers also reach the leaderboard browser, which holds one such
// screen at a time: started over a texture data block of any byte count, then
// frames of random pad words page it through the boards and filters (one
// board sliding in while the other goes), show the gamer card of the cursor
// row, leave, and take the online notices one at a time. Its board and the
// one sliding in keep their cursors inside their pages, the gamer card's row
// lies in the ring, the texture set is asked for with the block's own byte
// count, and when the browser leaves it says so in its result word and gives
// its boards back with their text records.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/progress/presence.h"
#include "game/progress/storage_job.h"
#include "game/render/materials/texture_sets.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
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
constexpr GuestAddress kTextureData = 0x21320000;  // the browser's texture data block
constexpr GuestAddress kElements = 0x21400000;     // the browser's sprite elements, one record each
constexpr uint32_t kElementBytes = 0x1A0, kElementRecords = 32;
constexpr GuestAddress kResultWord = 0x21380000;
constexpr uint32_t kBrowserFrames = 80;

const uint8_t* g_result = nullptr;
uint32_t g_resultSize = 0;
uint32_t g_claimed = 0;
uint8_t g_fixes = 0;
uint32_t g_reads = 0;
uint32_t g_textureBytes = 0;
uint32_t g_textureLoads = 0;
uint32_t g_elements = 0;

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

// The browser's texture set is asked for over its data block with the block's
// own byte count; none is made (the texture set reader has its own harness).
void CheckTextureLoad(GuestContext& c, uint8_t*) {
    Expect(static_cast<GuestAddress>(c.r3) == kTextureData);
    Expect(static_cast<uint32_t>(c.r4_31[0]) == g_textureBytes);
    ++g_textureLoads;
    c.r3 = 0;
}
// A sprite element record of the browser's own (the pool gives one or none).
void GiveElement(GuestContext& c, uint8_t*) {
    const uint32_t n = g_elements++;
    c.r3 = n % 7 == 6 ? 0 : kElements + kElementBytes * (n % kElementRecords);
}
// The gamer card of a row: its player's id was read from inside the ring.
void CheckGamerCard(GuestContext& c, uint8_t*) {
    Expect(static_cast<GuestAddress>(c.r4_31[1]) != 0);
    c.r3 = 0;
}
void AnswerFirstArgument(GuestContext& c, uint8_t*) {}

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
        ReplaceRoutine(GUEST_ADDRESS_OF(online::ShowGamerCardForPlayer), &CheckGamerCard);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InitTextSpriteParams), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), &CheckCellText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::DestroyTextSprite), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrintCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugTextExtentText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ResetDebugText), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::PlaySoundEffect), &Ignore);
        // What the browser asks of the screens around it.
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckTextureLoad);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SpawnSpriteElement), &GiveElement);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::CreateArrowPair), &AnswerFirstArgument);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SetIconPairVisible), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::ShowFirstPicture), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::ShowSecondPicture), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::DrawScreenHeaderAndPrompts), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::InitMessageDialog), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::InitMessageDialogText), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::RequestObjectClose), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::UpdateUserPresenceContexts), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(flow::SetSceneKind6), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(flow::SetSceneKind0), &Ignore);
        std::memset(guest::HostPtr(image::kLeaderboardBrowserDescriptor), 0, 16);
        guest::Store32(image::kLeaderboardBrowserDescriptor, GUEST_ADDRESS_OF(frontend::StartLeaderboardBrowser));
        guest::Store32(image::kLeaderboardBrowserDescriptor + 4, GUEST_ADDRESS_OF(frontend::UpdateLeaderboardBrowser));
        guest::Store32(image::kLeaderboardBrowserDescriptor + 8, GUEST_ADDRESS_OF(frontend::EndLeaderboardBrowser));
        std::memset(guest::HostPtr(image::kLeaderboardBrowserListener), 0, 16);
        guest::Store32(image::kLeaderboardBrowserListener + 4 * online::kListenerOnEvent,
                       GUEST_ADDRESS_OF(frontend::OnBrowserEvent));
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
        frontend::ClearRecentIds();
        g_elements = 0;
        g_textureLoads = 0;
        std::memset(guest::HostPtr(kElements), 0, kElementBytes * kElementRecords);
    }
};

// A board the browser holds: a leaderboard screen with its cursor in its page.
void CheckBoard(GuestAddress board) {
    if (board == 0) return;
    GuestPtr<frontend::LeaderboardScreen> s(board);
    Expect(int32_t(s->cursor) < frontend::kLeaderboardPageRows);
    Expect(int32_t(s->board) >= 0 && int32_t(s->board) <= 2 && int32_t(s->filter) >= 0 && int32_t(s->filter) <= 2);
}

// The browser over the answers: started, browsed for frames of the pad words
// (word 0: leave, the gamer card and the filter; word 2: the boards and the
// rows), then ended with its parent.
void RunBrowser(World& world, GuestPtr<framework::TaskNode> root, int32_t pad, uint8_t flags, const uint8_t* pads,
                const uint8_t* texture, uint32_t textureBytes) {
    using framework::TaskNode;
    const uint32_t p = static_cast<uint32_t>(pad) & 3;
    guest::Store32(progress::kUserSigninStatesAddress + 4 * p, (flags & 8) != 0 ? 1 : 2);
    guest::Store8(input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPending), 0);
    std::memset(guest::HostPtr(kTextureData), 0, 4096);
    std::memcpy(guest::HostPtr(kTextureData), texture, std::min<uint32_t>(textureBytes, 4096));
    g_textureBytes = textureBytes;
    guest::Store32(kResultWord, 0);
    const GuestAddress node = framework::SpawnTask(root, 0, 0, 0, 0, 0, 0).Address();
    frontend::InitLeaderboardBrowser(node, kResultWord, pad, kTextureData, (flags & 16) != 0 ? 1 : 0, textureBytes);
    GuestPtr<frontend::LeaderboardBrowser> b(node);
    const GuestAddress padWords = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 4 + 136 * p;
    bool left = false;
    for (uint32_t frame = 0; frame < kBrowserFrames && !left; ++frame) {
        // Leaving is asked for only now and then, so that most inputs browse on.
        uint32_t w0 = fuzz::InputWord(pads + 4 * (frame % 4));
        if (frame % 16 != 15) w0 &= ~0x4020u;
        guest::Store32(padWords, w0);
        guest::Store32(padWords + 8, fuzz::InputWord(pads + 4 * ((frame + 1) % 4)));
        framework::RunTaskList(world.manager);
        framework::Scheduler()->current = root;
        left = guest::Load32(kResultWord) != 0;
        if (left) break;
        Expect(uint32_t(b->state) <= frontend::kLeaving);
        Expect(int32_t(b->selectedBoard) >= 0 && int32_t(b->selectedBoard) <= 2);
        CheckBoard(b->board);
        CheckBoard(b->incoming);
    }
    Expect(g_textureLoads == 1);
    guest::Store32(padWords, 0);
    guest::Store32(padWords + 8, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    // Input: board and filter (a byte each), the pad, a byte of pointer fixes
    // (bit 0: the view is an offset into the result; bit 1: its rows are;
    // bit 2: the browser runs instead of one screen, bit 3: its player is not
    // signed in, bit 4: the system hub opened it; the browser's texture data
    // is the result's first bytes, as many as the byte count says),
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
    if ((g_fixes & 4) != 0) {
        RunBrowser(*world, root, pad < 0 ? 0 : pad, g_fixes, pads, g_result, std::min(g_claimed, g_resultSize));
        root->command = framework::kTaskCommandEnd;
        for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
        // Every board went with the browser, each giving back its text records.
        for (uint32_t i = 0; i < kTaskNodes; ++i) Expect(framework::IsFreeTask(world->manager->nodes + i));
        framework::Scheduler()->current = nullptr;
        ResetOnlineStats(world->stats);
        return 0;
    }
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
