// The scene flow's online hooks (the listener, the scene synchronisation
// messages, the session's end, the release of the online objects) and the
// online wrap-up state.
#include "game/flow/match/online_hooks.h"

#include <cstring>
#include <vector>

#include "../flow_fixture.h"
#include "game/camera/camera_work.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/screens.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "support/fake_routine.h"
#include "support/online_world.h"

namespace flow_testing {
namespace {

using guest::testing::FakeRoutine;
using namespace game::flow;

class OnlineHooksTest : public FlowTest {
protected:
    OnlineHooksTest() {
        world = guest::testing::PlaceOnlineWorld(2, true);
        const GuestAddress t = ::game::image::kSceneSyncListenerTable;
        std::memset(HostPtr(t), 0, 40);
        Store32(t + 0, GUEST_ADDRESS_OF(DeleteSceneSyncListener));
        Store32(t + 4, GUEST_ADDRESS_OF(HandleOnlineSessionEnd));
        Store32(t + 28, GUEST_ADDRESS_OF(OnSceneSyncPeerLost));
        Store32(t + 36, GUEST_ADDRESS_OF(HandleSceneSyncMessage));
        Store32(kSceneSyncListenerWord, 0);
        Store8(kSceneSyncFlagsAddress, 0);
        Store8(kOnlineSessionEndedAddress, 0);
        game::frontend::ClearRecentIds();
        send.Invokes(
            [this](GuestAddress, GuestAddress d, uint32_t n) { sent.emplace_back(HostPtr(d), HostPtr(d) + n); });
        GetGameState()->gameMode = 17;
    }
    GuestAddress Message(std::vector<uint8_t> bytes) {
        GuestAddress m = Alloc(16);
        std::memcpy(HostPtr(m), bytes.data(), bytes.size());
        return m;
    }
    GuestAddress Listener() {
        ReplaceSceneSyncListener();
        return Load32(kSceneSyncListenerWord);
    }

    guest::testing::OnlineWorld world;
    std::vector<std::vector<uint8_t>> sent;
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> send{&game::online::SendToOnlinePeer};
    FakeRoutine<uint32_t(GuestAddress)> stop{&game::online::RequestOnlineStop};
};

TEST_F(OnlineHooksTest, TheListenerIsReplacedAndReleased) {
    GuestPtr<game::online::OnlineManager> m(world.manager);
    const GuestAddress first = Listener();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Load32(first), ::game::image::kSceneSyncListenerTable);
    EXPECT_EQ(m->listenersEnd - m->listenersBegin, 4u);
    const GuestAddress second = Listener();
    EXPECT_EQ(m->listenersEnd - m->listenersBegin, 4u) << "the first left the list";
    EXPECT_EQ(Load32(m->listenersBegin), second);
    FakeRoutine cameras(&game::camera::ResetCameraWorkBlocks);
    FakeRoutine flags(&game::framework::SetModeFlagBits);
    Store32(game::frontend::kHudTaskPointerAddress, 0x82F00000);
    ReleaseOnlineSceneObjects();
    EXPECT_EQ(Load32(kSceneSyncListenerWord), 0u);
    EXPECT_EQ(m->listenersEnd, m->listenersBegin);
    EXPECT_EQ(Load32(game::frontend::kHudTaskPointerAddress), 0u);
    EXPECT_EQ(cameras.callCount(), 1u);
    EXPECT_EQ(stop.callCount(), 1u) << "game mode 17";
    EXPECT_EQ(flags.callCount(), 1u);
}

TEST_F(OnlineHooksTest, ThePadArrayIsReleasedPadByPadAndAnEmptyOneOnlyFreed) {
    FakeRoutine release(&game::online::ReleaseNetPad);
    FakeRoutine cameras(&game::camera::ResetCameraWorkBlocks);
    struct Case {
        uint32_t count;
        size_t released;
    };
    for (Case c : {Case{0, 0}, Case{4, 4}, Case{70000, 4}}) {
        const GuestAddress block = game::platform::OperatorNew(8 + 4 * sizeof(game::input::NetPad));
        Store32(block, c.count);
        Store32(game::input::kNetPadArray, block + 8);
        const size_t before = release.callCount();
        ReleaseOnlineSceneObjects();
        EXPECT_EQ(release.callCount() - before, c.released) << c.count;
        EXPECT_EQ(Load32(game::input::kNetPadArray), 0u);
    }
}

TEST_F(OnlineHooksTest, SyncMessagesByStateTypeLengthAndValue) {
    const GuestAddress listener = Listener();
    FakeRoutine<void(GuestAddress, GuestAddress)> lost(GUEST_ADDRESS_OF(OnSceneSyncPeerLost));
    GetGameState()->byte1A = 1;
    struct Case {
        int32_t state;
        std::vector<uint8_t> message;
        uint32_t length;
        std::vector<uint8_t> answer;  // empty: none
        uint8_t flags;
        size_t lost;
    };
    const std::vector<Case> cases = {
        {0, {0xC2, 1}, 10, {0xC3, 1}, 0, 0},
        {1, {0xC2, 0}, 10, {0xC3, 0}, 0, 0},
        {1, {0xC2, 2}, 10, {}, 0, 0},
        {2, {0xC2, 1}, 10, {}, 0, 0},
        {0, {0xC2, 1}, 9, {}, 0, 0},
        {5, {0xC4, 0, 1}, 3, {}, 0, 0},
        {20, {0xC4, 0, 1}, 3, {0xC5, 0}, 1, 0},
        {20, {0xC4, 1, 0}, 3, {0xC5, 1}, 1, 1},
        {20, {0xC4, 0, 0xFF}, 3, {0xC5, 0}, 1, 1},
        {20, {0xC4, 2, 1}, 3, {}, 0, 0},
        {20, {0xC4, 0, 7}, 3, {}, 0, 0},
        {20, {0xC4, 0, 1}, 4, {}, 0, 0},
        {20, {0xC5, 0}, 2, {}, 2, 0},
        {19, {0xC5, 0}, 2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        sent.clear();
        Store8(kSceneSyncFlagsAddress, 0);
        GetGameState()->sceneState = c.state;
        const size_t before = lost.callCount();
        HandleSceneSyncMessage(listener, 0, Message(c.message), c.length);
        if (c.answer.empty()) {
            EXPECT_TRUE(sent.empty()) << c.state << " " << int(c.message[0]) << " " << int(c.message[1]);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], c.answer);
        }
        EXPECT_EQ(Load8(kSceneSyncFlagsAddress), c.flags) << int(c.message[0]);
        EXPECT_EQ(lost.callCount() - before, c.lost) << "winner " << int(c.message.size() > 2 ? c.message[2] : 0);
    }
}

TEST_F(OnlineHooksTest, TheSessionsEndOnlyInTheOnlineModeAndNotForEvent20) {
    FakeRoutine dismiss(&game::frontend::DismissNamePlate);
    Store32(kPeerDisplayAddress[0], 0x82F10000);
    Store32(kPeerDisplayAddress[1], 0x82F20000);
    HandleOnlineSessionEnd(0, 20);
    GetGameState()->gameMode = 16;
    HandleOnlineSessionEnd(0, 13);
    EXPECT_EQ(dismiss.callCount(), 0u);
    EXPECT_EQ(Load8(kOnlineSessionEndedAddress), 0u);
    GetGameState()->gameMode = 17;
    const GuestAddress record = Alloc(8);
    Store8(record + 2, 3);
    GetGameState()->controllingPlayer = record;
    HandleOnlineSessionEnd(0, 13);
    EXPECT_EQ(dismiss.callCount(), 2u);
    EXPECT_EQ(Load32(kPeerDisplayAddress[0]), 0u);
    EXPECT_EQ(Load8(kOnlineSessionEndedAddress), 1u);
    EXPECT_EQ(Load8(kOnlineSessionEndPadAddress), 3u);
    EXPECT_EQ(game::frontend::PeekRecentId(), 13);
}

TEST_F(OnlineHooksTest, ALostPeerEndsTheSessionAsALostConnectionDoes) {
    FakeRoutine dismiss(&game::frontend::DismissNamePlate);
    Store32(kPeerDisplayAddress[0], 0x82F10000);
    Store32(kPeerDisplayAddress[1], 0x82F20000);
    const GuestAddress record = Alloc(8);
    Store8(record + 2, 1);
    GetGameState()->controllingPlayer = record;
    const GuestAddress listener = Listener();
    // The online layer reaches the listener's slot 7 with the lost entry.
    CallVirtual<void>(listener, game::online::kListenerOnPeerLost, GuestAddress{0x82F30000});
    EXPECT_EQ(Load8(kOnlineSessionEndedAddress), 1u) << "the scene tears the match down at its next frame";
    EXPECT_EQ(Load8(kOnlineSessionEndPadAddress), 1u);
    EXPECT_EQ(dismiss.callCount(), 2u);
    EXPECT_EQ(Load32(kPeerDisplayAddress[1]), 0u);
    EXPECT_EQ(stop.callCount(), 1u);
    EXPECT_EQ(game::frontend::PeekRecentId(), 13);
    game::frontend::PopRecentId();
    EXPECT_EQ(game::frontend::IsRecentIdQueueEmpty(), 1u) << "notice 13 queued once";
}

// The wrap-up state's world: its neighbours faked, the result screen real.
class WrapUpWorldTest : public OnlineHooksTest {
protected:
    WrapUpWorldTest() {
        GetGameState()->sceneState = 20;
        GetGameState()->soloFighter = 0;
        GetGameState()->byte1A = 1;
        Store8(game::frontend::kOnlineResultFinishedAddress, 0);
    }
    void Run(int32_t frame) {
        GetGameState()->stateFrames = frame;
        SceneStateOnlineWrapUp();
    }

    FakeRoutine<void(GuestAddress, int32_t)> kind{&SetSceneKindForMode};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade{&game::framework::FadeStart};
    FakeRoutine<void()> music{&StartModeMusicAtFrame240};
    FakeRoutine<int32_t(int32_t)> subState{&SetSystemSubState};
    FakeRoutine<void()> tearDown{&TearDownOnlineMatch};
    FakeRoutine<void(GuestPtr<game::frontend::NamePlate>, uint32_t)> plates{&game::frontend::SetNamePlateShown};
};

class WrapUpTest : public WrapUpWorldTest {
protected:
    WrapUpTest() { ready.Returns(0); }

    FakeRoutine<void(GuestAddress)> screen{&game::frontend::ConstructOnlineResultTask};
    FakeRoutine<uint32_t()> ready{&game::frontend::IsOnlineResultFinished};
};

TEST_F(WrapUpTest, TheExchangeReleasesTheObjectsSpawnsTheScreenAndEndsTheMatch) {
    const GuestAddress listener = Listener();
    Store32(kPeerDisplayAddress[0], 0x82F10000);
    Store8(kSceneSyncFlagsAddress, 3);  // before frame 0: cleared
    Run(0);
    EXPECT_EQ(kind.callCount(), 1u);
    EXPECT_EQ(fade.callCount(), 1u);
    EXPECT_EQ(GetGameState()->sceneLength, 10800);
    EXPECT_EQ(Load8(kSceneSyncFlagsAddress), 0u);
    EXPECT_TRUE(sent.empty()) << "frame 0 only moves the step";
    Run(1);
    Run(2);
    ASSERT_EQ(sent.size(), 2u) << "once a frame until the peer answers";
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xC4, 0, 1}));
    HandleSceneSyncMessage(listener, 0, Message({0xC4, 0, 1}), 3);
    HandleSceneSyncMessage(listener, 0, Message({0xC5, 0}), 2);
    Run(3);
    EXPECT_EQ(Load32(kWrapUpStepAddress), 2u);
    EXPECT_EQ(plates.callCount(), 1u);
    ASSERT_EQ(screen.callCount(), 1u);
    const GuestAddress task = Load32(::game::flow::kDecisionTaskWordAddress);
    EXPECT_NE(task, 0u);
    GuestPtr<game::online::OnlineManager> m(world.manager);
    EXPECT_EQ(m->listenersEnd, m->listenersBegin) << "the listener left the list";
    Run(4);
    EXPECT_EQ(tearDown.callCount(), 0u) << "the screen is not ready";
    ready.Returns(1);
    Run(10799);
    EXPECT_EQ(tearDown.callCount(), 0u);
    Run(10800);
    EXPECT_EQ(tearDown.callCount(), 1u);
    EXPECT_EQ(std::get<0>(subState.calls()[0]), 1);
    EXPECT_EQ(GuestPtr<game::framework::TaskNode>(task)->command, game::framework::kTaskCommandEnd);
    EXPECT_EQ(Load32(::game::flow::kDecisionTaskWordAddress), 0u);
}

TEST_F(WrapUpTest, AnEndedSessionReleasesNothingAndSpawnsNoScreen) {
    Listener();
    Store8(kOnlineSessionEndedAddress, 1);
    Run(0);
    Store8(kSceneSyncFlagsAddress, 3);
    Run(1);
    EXPECT_EQ(Load32(kWrapUpStepAddress), 3u);
    EXPECT_EQ(screen.callCount(), 0u);
    EXPECT_EQ(plates.callCount(), 0u);
    ready.Returns(1);
    Run(10800);
    EXPECT_EQ(tearDown.callCount(), 1u);
}

TEST_F(WrapUpTest, APeerThatNeverAnswersIsGivenUpWithOrWithoutAListener) {
    for (bool withListener : {true, false}) {
        Store32(kSceneSyncListenerWord, 0);
        if (withListener) Listener();
        game::frontend::ClearRecentIds();
        sent.clear();
        const size_t stops = stop.callCount();
        Run(0);
        for (int32_t f = 1; f < 1801; ++f) Run(f);
        EXPECT_EQ(Load32(kWrapUpStepAddress), 1u) << withListener;
        Run(1801);
        EXPECT_EQ(Load32(kWrapUpStepAddress), 3u) << withListener << ": the wrap-up goes on";
        EXPECT_EQ(sent.size(), 1801u);
        EXPECT_EQ(stop.callCount() - stops, withListener ? 1u : 0u) << "the lost-peer path";
        if (withListener) {
            EXPECT_EQ(game::frontend::PeekRecentId(), 13);
        }
        Run(1802);
        EXPECT_EQ(sent.size(), 1801u) << "no more sends";
    }
}

// A wrap-up that spawned no screen (the peer lost before its answer, or the
// session already over) waits for no screen's ready flag: a skip or its end
// frame tears the match down.
TEST_F(WrapUpTest, WithoutAScreenTheWrapUpWaitsForNone) {
    for (const bool lost : {true, false}) {
        const size_t downs = tearDown.callCount();
        Store32(kSceneSyncListenerWord, 0);
        const GuestAddress listener = Listener();
        Store8(kOnlineSessionEndedAddress, 0);
        Run(0);
        Run(1);
        if (lost) {
            CallVirtual<void>(listener, game::online::kListenerOnPeerLost, GuestAddress{0});
        } else {
            Store8(kOnlineSessionEndedAddress, 1);
            Store8(kSceneSyncFlagsAddress, 3);
        }
        Run(2);
        ASSERT_EQ(Load32(kWrapUpStepAddress), 3u) << lost;
        Run(10799);
        EXPECT_EQ(tearDown.callCount(), downs) << lost;
        Run(10800);
        EXPECT_EQ(tearDown.callCount(), downs + 1) << lost << ": torn down with the ready test still 0";
        EXPECT_EQ(screen.callCount(), 0u);
    }
}

TEST_F(WrapUpTest, ADisputedWinnerEndsTheExchangeThroughTheLostPeerPath) {
    const GuestAddress listener = Listener();
    Run(0);
    Run(1);
    HandleSceneSyncMessage(listener, 0, Message({0xC4, 0, 0}), 3);  // the peer says side 0 won
    EXPECT_EQ(Load32(kWrapUpStepAddress), 3u);
    EXPECT_EQ(stop.callCount(), 1u);
    EXPECT_EQ(game::frontend::PeekRecentId(), 13);
    Run(2);
    EXPECT_EQ(screen.callCount(), 0u);
}

// The wrap-up state with the real online result task: the spawned node is
// made the result task and the state waits for its finished flag.
TEST_F(WrapUpWorldTest, TheSpawnedScreenIsTheOnlineResultTaskAndItsFlagEndsTheWrapUp) {
    const GuestAddress listener = Listener();
    Run(0);
    Run(1);
    HandleSceneSyncMessage(listener, 0, Message({0xC4, 0, 1}), 3);
    HandleSceneSyncMessage(listener, 0, Message({0xC5, 0}), 2);
    Run(2);
    ASSERT_EQ(Load32(kWrapUpStepAddress), 2u);
    const GuestAddress task = Load32(::game::flow::kDecisionTaskWordAddress);
    ASSERT_NE(task, 0u);
    EXPECT_EQ(Load32(task), ::game::image::kOnlineResultDescriptor);
    EXPECT_EQ(Load32(task + 80), ::game::image::kOnlineResultListenerVtable);
    Run(10800);
    EXPECT_EQ(tearDown.callCount(), 0u) << "the result task has not finished";
    Store8(game::frontend::kOnlineResultFinishedAddress, 1);  // as its state 3 does
    Run(10800);
    EXPECT_EQ(tearDown.callCount(), 1u);
    EXPECT_EQ(GuestPtr<game::framework::TaskNode>(task)->command, game::framework::kTaskCommandEnd);
}

}  // namespace
}  // namespace flow_testing
