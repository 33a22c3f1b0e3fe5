// Six hundred frames of an open message dialog, a wait caption and two name
// plates through the task runner allocate nothing, neither in the guest nor
// on the host.
// The printers and the window element are replaced by routines that record
// nothing (a recording fake would allocate).
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "player_cards_fixture.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"
#include "support/online_world.h"

#include <algorithm>
#include <functional>
#include "game/sound/sound_requests.h"

namespace game::frontend::lobby_testing {

namespace screen_frames_testing {
uint32_t g_guestAllocations = 0;
GuestAddress CountingAllocationHook(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountingAllocationHook);
}  // namespace screen_frames_testing

namespace {

constexpr GuestAddress kText = 0x20F30000;
constexpr GuestAddress kFramesWindow = 0x20F30100;

void Ignore(GuestContext&, uint8_t*) {}
void AnswerText(GuestContext& context, uint8_t*) { context.r3 = kText; }
void AnswerWindow(GuestContext& context, uint8_t*) { context.r3 = kFramesWindow; }

class ScreenFramesTest : public PlayerCardsTest {
protected:
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    };
    void Replace(GuestAddress at, guest::GuestRoutine with) {
        swaps_.push_back({at, zuk::runtime::ReplaceRoutine(at, with)});
    }
    ~ScreenFramesTest() override {
        for (const Swap& s : swaps_) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    }
    std::vector<Swap> swaps_;
};

TEST_F(ScreenFramesTest, SixHundredFramesOfADialogAWaitCaptionAndTwoNamePlatesAllocateNothing) {
    using namespace game::framework;
    Store32(kText, 0x57414954);  // "WAIT"
    Store32(kText + 4, 0);
    Replace(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
    Replace(GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::SetDebugItemDepth), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::ResetDebugText), &Ignore);
    Replace(GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask), &AnswerWindow);
    PlaceDescriptor(image::kMessageDialogDescriptor, GUEST_ADDRESS_OF(StartMessageDialog),
                    GUEST_ADDRESS_OF(UpdateMessageDialog), 0);
    PlaceDescriptor(image::kWaitCaptionDescriptor, 0, GUEST_ADDRESS_OF(UpdateWaitCaption), 0);
    std::memcpy(HostPtr(0x820111F0), "%s.", 4);
    std::memcpy(HostPtr(0x820111E0), "%s..", 5);
    std::memcpy(HostPtr(0x820111E8), "%s...", 6);
    const GuestAddress pad = Alloc(136);
    const GuestAddress dialog = InitMessageDialog(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(), pad, 16, 1);
    const GuestAddress caption = CreateWaitCaptionC(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address());
    GuestAddress plates[2];
    for (uint32_t side = 0; side < 2; ++side) {
        plates[side] = InitNamePlate(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(), textureData_, position_, info_, side,
                                     0, textureBytes_);
        SetNamePlateShown(GuestPtr<NamePlate>(plates[side]), 1);
    }
    Store32(dialog + offsetof(MessageDialogTask, windowState), 3);
    Store32(caption + offsetof(WaitPanel, frameState), 3);
    Frame();  // the dialog's start
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(screen_frames_testing::CountingAllocationHook));
    screen_frames_testing::g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Frame();
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(screen_frames_testing::g_guestAllocations, 0u);
    EXPECT_TRUE(IsLive(dialog));
    EXPECT_TRUE(IsLive(caption));
    for (GuestAddress plate : plates) {
        EXPECT_TRUE(IsLive(plate));
        EXPECT_NE(GuestPtr<NamePlate>(plate)->icon, 0u);
        EXPECT_TRUE(IsLive(GuestPtr<NamePlate>(plate)->icon));
    }
    EXPECT_EQ(GuestPtr<WaitPanel>(caption)->counter, 601u);  // it drew in every frame
}

// Counts the frames that ran with allocations counted on both sides.
void ExpectNoAllocations(const std::function<void()>& frame, int frames) {
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(screen_frames_testing::CountingAllocationHook));
    screen_frames_testing::g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < frames; ++n) frame();
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(screen_frames_testing::g_guestAllocations, 0u);
}

TEST_F(ScreenFramesTest, SixHundredFramesOfAWaitingOperationAllocateNothing) {
    guest::testing::PlaceOnlineWorld(2, true);
    Replace(GUEST_ADDRESS_OF(DrawScreenHeaderAndPrompts), &Ignore);
    Replace(GUEST_ADDRESS_OF(RefreshLobbyListCursors), &Ignore);
    constexpr GuestAddress kTable = 0x82010DC0;
    std::memset(HostPtr(kTable), 0, 32);
    Store32(kTable + 4, GUEST_ADDRESS_OF(UpdateOperationTask));
    Store32(kTable + 24, GUEST_ADDRESS_OF(PollCancel));
    const GuestAddress task = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    InitOnlineOperationTask(task, 0, 31, textureData_, textureBytes_);
    Store32(task, kTable);
    ResetOnlineOperation(task);
    GuestPtr<OnlineOperationTask> t(task);
    *OperationStepResult() = 0;
    t->outcome = 0;
    t->phase = kPhaseWaiting;
    t->timedWait = 1;
    Frame();
    ExpectNoAllocations([&] { Frame(); }, 600);
    EXPECT_EQ(t->phase, kPhaseWaiting);
    EXPECT_EQ(Load32(task + 0x44), 601u) << "it counted every frame";
}

TEST_F(ScreenFramesTest, SixHundredFramesOfABrowsingLeaderboardAllocateNothing) {
    guest::testing::OnlineWorld world = guest::testing::PlaceOnlineWorld(2, true);
    const GuestAddress stats = guest::testing::ZeroedGuestBlock(online::kOnlineStatsBytes);
    online::ConstructOnlineStats(stats, world.manager, world.context);
    GuestPtr<online::OnlineManager>(world.manager)->stats = stats;
    Replace(GUEST_ADDRESS_OF(text::CreateTextSprite), &Ignore);
    Replace(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugPrintCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugPrintAtStyledText), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::ResetDebugText), &Ignore);
    Replace(GUEST_ADDRESS_OF(sound::PlaySoundEffect), &Ignore);
    std::memset(HostPtr(image::kDerivedLeaderboardDescriptor), 0, 24);
    Store32(image::kDerivedLeaderboardDescriptor + 4, GUEST_ADDRESS_OF(UpdateLeaderboardScreen));
    Store32(image::kDerivedLeaderboardDescriptor + 20, GUEST_ADDRESS_OF(DrawLeaderboardRow));
    std::memcpy(HostPtr(0x8200E2C0), "%d", 3);
    const GuestAddress anchor = Alloc(16);
    const GuestAddress node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
    CreateLeaderboardScreen(node, anchor, 0, 0, 0);
    GuestPtr<LeaderboardScreen> screen(node);
    screen->pad = 0;
    // 250 rows held: a result whose view says so, and the ring's rows.
    GuestPtr<online::LeaderboardSlot> slot(stats + offsetof(online::OnlineStats, slots));
    const GuestAddress result = platform::OperatorNew(24);
    std::memset(HostPtr(result), 0, 24);
    Store32(result, 1);
    Store32(result + 4, result + 8);
    Store32(result + 12, 250);
    slot->result = result;
    slot->resultBytes = 24;
    for (uint32_t i = 0; i < 300; ++i) {
        slot->rows[i].rank = i + 1;
        slot->rows[i].rating = 1000 + i;
        std::memcpy(slot->rows[i].name, "PLAYER NAME 16BY", 16);
    }
    screen->state = kBoardBrowsing;
    screen->firstLoad = 0;
    int n = 0;
    int32_t deepest = 0;
    ExpectNoAllocations(
        [&] {
            // Down for a while, then up: the cursor moves and the window scrolls.
            const uint32_t keys = (n / 100) % 2 == 0 ? 0x1000u : 0x2000u;
            Store32(0x825B3354, (n++ % 3) == 0 ? keys : 0u);
            Frame();
            deepest = std::max<int32_t>(deepest, screen->top);
        },
        600);
    EXPECT_EQ(screen->state, kBoardBrowsing);
    EXPECT_GT(deepest, 0) << "it scrolled";
}

TEST_F(ScreenFramesTest, SixHundredFramesOfABrowsingResultListAllocateNothing) {
    guest::testing::PlaceOnlineWorld(2, true);
    Store32(kText, 0x484F5354);  // "HOST"
    Store32(kText + 4, 0);
    Replace(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
    Replace(GUEST_ADDRESS_OF(DrawScreenHeaderAndPrompts), &Ignore);
    Replace(GUEST_ADDRESS_OF(text::CreateTextSprite), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &Ignore);
    PlaceDescriptor(image::kSearchResultListDescriptor, GUEST_ADDRESS_OF(StartSearchResultList),
                    GUEST_ADDRESS_OF(UpdateSearchResultList), GUEST_ADDRESS_OF(EndSearchResultList));
    PlaceDescriptor(image::kSearchResultRowDescriptor, GUEST_ADDRESS_OF(StartSearchResultRow),
                    GUEST_ADDRESS_OF(UpdateSearchResultRow), GUEST_ADDRESS_OF(EndSearchResultRow));
    std::memcpy(HostPtr(0x8200E2C0), "%d", 3);
    const GuestAddress vector = Alloc(12), entries = Alloc(4 * 7);
    for (uint32_t i = 0; i < 7; ++i) {
        GuestAddress r = Alloc(sizeof(online::SessionRecord));
        GuestPtr<online::SessionRecord>(r)->roundTrip = int32_t(40 * i);
        GuestPtr<online::SessionRecord>(r)->host = Alloc(sizeof(online::PeerEntry));
        Store32(entries + 4 * i, r);
    }
    Store32(vector, entries);
    Store32(vector + 4, entries + 28);
    const GuestAddress list = CreateSearchResultList(framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(), 0,
                                                     textureData_, vector, textureBytes_);
    for (int i = 0; i < 3; ++i) Frame();  // the list's start, then its rows' starts
    ExpectNoAllocations([&] { Frame(); }, 600);
    EXPECT_TRUE(IsLive(list));
    EXPECT_GE(GuestPtr<SearchResultList>(list)->blink, 600u) << "it browsed every frame";
    EXPECT_EQ(GuestPtr<SearchResultList>(list)->result, 2u);
}

}  // namespace
}  // namespace game::frontend::lobby_testing
