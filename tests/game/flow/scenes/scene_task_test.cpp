// The scene task: its gates, the pad words handed to the network pads (in
// lock step over the in-memory pair online), the match-mode steps, the debug
// pad and the attract timeline; the online tear-down and the attract screen.
#include <string>
#include <vector>

#include "../flow_fixture.h"
#include "game/camera/directed_works.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/flow/match/mode_rules.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/platform/threads.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "support/net_pair.h"
#include "support/online_world.h"
#include "game/progress/unlocks/unlock_scene.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace scene_task_testing {

// The state handler: counts its runs; the state frame count shows whether the
// machine ran.
int32_t g_handlerRuns = 0;
int32_t CountingHandler() {
    ++g_handlerRuns;
    return 0;
}
GUEST_ROUTINE(CountingHandler);

}  // namespace scene_task_testing

namespace {

using namespace scene_task_testing;
using fight::FighterRecord;
using fight::GetFighterRecord;

constexpr GuestAddress kPadRecords = input::kPadTimeStateAddress;
// Code words of a test class.
constexpr GuestAddress kSlotZero = 0x92FF0000;
constexpr GuestAddress kDeletingSlot = 0x92FF0004;

GuestPtr<input::PadInputRecord> Pad(int p) { return GuestPtr<input::PadInputRecord>(kPadRecords) + p; }

class SceneTaskTest : public FlowTest {
protected:
    SceneTaskTest() {
        g_handlerRuns = 0;
        for (int i = 0; i < flow::kSceneStateCount; ++i)
            Store32(flow::kSceneStateHandlerTableAddress + 4 * i, GUEST_ADDRESS_OF(CountingHandler));
        game().restartWord = 0;  // the restart sequence lets the frame through
        game().matchPhase = 1;   // the match phase runs: the machine may run
        flow::GetModeControl()->currentMode = 7;
        input::PadTime()->frameStepFactor = 1.0f;
        task_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        flow::GetNamedArena(14)->base = 0x20800000;
    }
    void Run() {
        AsRunning(task_, [] { flow::UpdateSceneTask(); });
    }
    flow::GameState& game() { return *flow::GetGameState(); }

    FakeRoutine<void()> rules_{GUEST_ADDRESS_OF(flow::UpdateGameModeRules)};
    // What the restart sequence's last frame, the fighters' restart and the
    // match mode's round reset hand on.
    FakeRoutine<void(int32_t, int32_t)> startFighters_{&flow::StartFightersForMatch};
    FakeRoutine<void()> sides_{&flow::AssignPlayerSides};
    FakeRoutine<void(GuestAddress, GuestAddress)> progressB_{&progress::StepFighterProgressB};
    FakeRoutine<void(int32_t)> roundReset_{&flow::ResetRoundState};
    FakeRoutine<GuestAddress(GuestPtr<fight::PackedBoneRecord>, GuestPtr<framework::Matrix44>)> pose_{
        &fight::EncodeReplayPose};
    FakeRoutine<void(GuestAddress)> progressA_{GUEST_ADDRESS_OF(progress::StepFighterProgressA)};
    GuestPtr<framework::TaskNode> task_;
};

struct GateCase {
    const char* name;
    uint8_t invitation;
    int32_t restart;
    int32_t phase;
    int16_t mode;
    uint8_t onlineEnd;
    int32_t state;
    bool machineRuns;
    bool tearsDown;
};

TEST_F(SceneTaskTest, GatesDecideWhetherTheMachineRuns) {
    const GateCase cases[] = {
        {"normal", 0, 1, 1, 1, 0, 3, true, false},
        {"invitation", 1, 1, 1, 1, 0, 3, false, false},
        {"restart holds", 0, 0, 1, 1, 0, 3, false, false},
        {"match phase holds", 0, 1, 0, 1, 0, 3, false, false},
        {"online end", 0, 1, 1, 17, 1, 3, false, true},
        {"online end in state 20", 0, 1, 1, 17, 1, 20, true, false},
        {"end byte outside mode 17", 0, 1, 1, 2, 1, 3, true, false},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoutine sixteen(&progress::RequestModeSixteen);
        FakeRoutine stepA(&progress::ProgressStepA);
        Store32(online::kOnlineManagerWord, 0);  // before the boot makes the manager: the stop does nothing
        g_handlerRuns = 0;
        input::PadTime()->invitationPending = c.invitation;
        // A sequence on its last frame holds the frame; one in its middle lets it through.
        game().restartWord = c.restart == 0 ? 1 : 0;
        game().restartFrames = flow::kRestartSequenceFrames;
        game().matchPhase = static_cast<int16_t>(c.phase);  // 0 idle holds the frame, 1 running lets it through
        game().gameMode = c.mode;
        Store8(::game::flow::kOnlineSessionEndedAddress, c.onlineEnd);
        game().sceneState = c.state;
        flow::GetModeControl()->systemSubState = 0;
        flow::GetModeFlowEvents()->resetRequest = 0;
        Run();
        EXPECT_EQ(g_handlerRuns, c.machineRuns ? 1 : 0);
        EXPECT_EQ(sixteen.callCount(), c.tearsDown ? 1u : 0u);
        if (c.tearsDown) {
            EXPECT_EQ(std::get<0>(sixteen.calls()[0]), 6) << "mode 17 enters the front end with code 6";
        }
        EXPECT_EQ(flow::GetModeControl()->systemSubState, c.invitation ? 1 : 0);
        EXPECT_EQ(flow::GetModeFlowEvents()->resetRequest, c.invitation ? 1 : 0);
    }
}

TEST_F(SceneTaskTest, OutsideTheMatchModeNoMatchStepRuns) {
    // A one-slot ring that records: the recorder counts its slots.
    game().replaySlots = Alloc(sizeof(flow::ReplaySlot), 16);
    game().replaySlotCount = 1;
    game().eventStreamMode = flow::kReplayRecording;
    flow::GetModeWorkBlock()->fighterRestart = 1;
    flow::GetModeControl()->currentMode = 5;
    Run();
    EXPECT_EQ(g_handlerRuns, 1);
    EXPECT_EQ(rules_.callCount(), 1u);
    EXPECT_EQ(game().replayRecorded, 0);
    EXPECT_EQ(progressA_.callCount(), 0u);
    EXPECT_EQ(task_->word44, 0u);
    flow::GetModeControl()->currentMode = 7;
    Run();
    EXPECT_EQ(game().replayRecorded, 1) << "the recorder runs even when nothing changed";
    ASSERT_EQ(progressA_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(progressA_.calls()[0]), fight::kFighterRecord0Address);
    EXPECT_EQ(std::get<0>(progressA_.calls()[1]), fight::kFighterRecord1Address);
    EXPECT_EQ(startFighters_.callCount(), 1u) << "the fighters' restart on request";
    EXPECT_EQ(task_->word44, 1u) << "the task's frame counter";
}

TEST_F(SceneTaskTest, AHeldFighterSkipsOnlyItsLastStep) {
    // Byte variable 33 is cleared by the action-window step when variable 27 is set.
    for (int i = 0; i < 2; ++i) {
        GetFighterRecord(i)->byteVariables[27] = 1;
        GetFighterRecord(i)->byteVariables[33] = 5;
        GetFighterRecord(i)->actionEndRequest = 3;
    }
    GetFighterRecord(1)->holdRequest = 1;
    Run();
    EXPECT_EQ(GetFighterRecord(0)->byteVariables[33], 0) << "stepped";
    EXPECT_EQ(GetFighterRecord(1)->byteVariables[33], 5) << "held";
    EXPECT_EQ(GetFighterRecord(1)->actionEndRequest, 0) << "the action end still runs for a held fighter";
}

TEST_F(SceneTaskTest, TheHudMirrorsTheFightLiveFlag) {
    GuestAddress hud = Alloc(sizeof(framework::TaskNode));
    Store32(frontend::kHudTaskPointerAddress, hud);
    game().short134 = 1;
    Run();
    EXPECT_EQ(GuestPtr<frontend::HudTask>(hud)->shown, 1);
    game().short134 = 0;
    Run();
    EXPECT_EQ(GuestPtr<frontend::HudTask>(hud)->shown, 0);
    // Mode 14 draws the result panel while the fight is live, except in state 5 with a front end.
    FakeRoutine panel(&frontend::DrawResultInfoPanel);
    game().gameMode = 14;
    game().short134 = 1;
    game().sceneState = 4;
    Run();
    EXPECT_EQ(panel.callCount(), 1u);
    game().sceneState = 5;
    frontend::FrontEndStateBlock()->gridSource = 0x20001000;
    Run();
    EXPECT_EQ(panel.callCount(), 1u);
}

TEST_F(SceneTaskTest, OfflineThePadWordsReachTheNetworkPads) {
    GuestAddress block = Alloc(8 + 4 * sizeof(input::NetPad));
    Store32(block, 4);
    GuestAddress first = block + 8;
    for (int p = 0; p < 4; ++p) {
        GuestPtr<input::NetPad> pad(first + sizeof(input::NetPad) * p);
        online::InitNetPad(pad);
        pad->delay = 0;
        Pad(p)->held = 0x100u + p;
    }
    Store32(input::kNetPadArray, first);
    Run();
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(GuestPtr<input::NetPad>(first + sizeof(input::NetPad) * p)->base.currentMask, 0x100u + p) << p;
}

struct DebugCase {
    const char* name;
    uint32_t held;
    uint32_t pressed;
    int16_t roundResult;
    int32_t state;
    int32_t expectState;
    int32_t expectPrevious;
    bool copies;
    bool swaps;
};

TEST_F(SceneTaskTest, DebugPadFunctions) {
    const DebugCase cases[] = {
        {"both buttons to state 7", 0x09, 0x01, 0, 3, 7, 99, false, false},
        {"both buttons with 0x20 to state 6", 0x29, 0x08, 0, 3, 6, 99, false, false},
        {"copy", 0x01, 0x01, 0, 3, 3, 99, true, false},
        {"swap", 0x08, 0x08, 0, 3, 3, 99, false, true},
        {"held without a press", 0x09, 0x00, 0, 3, 3, 99, false, false},
        {"re-enter state 5 after the round", 0x01, 0x01, 2, 5, 5, 5, false, false},
        {"after the round outside state 5", 0x01, 0x01, 2, 4, 4, 99, false, false},
    };
    for (const DebugCase& c : cases) {
        SCOPED_TRACE(c.name);
        game().profileGroupSelect = 1;
        game().roundResult = c.roundResult;
        game().sceneState = c.state;
        game().previousState = 99;
        game().stateFrames = 10;
        for (int i = 0; i < 4; ++i) {
            game().pairMidpoint[i] = 1.5f + i;
            game().savedCentre[i] = 0.0f;
        }
        GetFighterRecord(0)->bodyX = 1.0f;
        GetFighterRecord(1)->bodyX = 2.0f;
        GetFighterRecord(0)->yaw = 0.25f;
        GetFighterRecord(1)->yaw = 0.75f;
        Store32(fight::kFighterRecord0Address + 84, 0);
        Pad(8)->held = c.held;
        Pad(8)->pressed = c.pressed;
        uint32_t hooks = roundReset_.callCount();
        Run();
        EXPECT_EQ(game().sceneState, c.expectState);
        EXPECT_EQ(game().previousState, c.expectPrevious);
        EXPECT_EQ(static_cast<float>(game().savedCentre[2]), c.copies ? 3.5f : 0.0f);
        EXPECT_EQ(roundReset_.callCount() - hooks, c.copies ? 1u : 0u) << "the match mode's round reset";
        EXPECT_EQ(static_cast<float>(GetFighterRecord(0)->bodyX), c.swaps ? 2.0f : 1.0f);
        EXPECT_EQ(static_cast<float>(GetFighterRecord(0)->yaw), c.swaps ? 0.75f : 0.25f);
        bool toFight = c.expectState != c.state;
        EXPECT_EQ(Load32(fight::kFighterRecord0Address + 84), toFight ? 1u : 0u);
        EXPECT_EQ(game().sceneKind, toFight ? 6 : 0);
        game().sceneKind = 0;
    }
    // States 10, 22 and 23 have no debug pad.
    game().roundResult = 0;
    game().sceneState = 10;
    Pad(8)->held = 0x09;
    Pad(8)->pressed = 0x09;
    Run();
    EXPECT_EQ(game().sceneState, 10);
}

TEST_F(SceneTaskTest, AttractTimeline) {
    auto cpu = [](int side) { return opponent::CpuRecordOf(side); };
    FakeRoutine progressC(&progress::StepFighterProgressC);
    auto requested = [] { return static_cast<int32_t>(flow::GetModeControl()->requestedMode); };
    flow::GetModeControl()->requestedMode = -1;
    // Times in game time at a frame-step factor of 2: frame = time / 2.
    input::PadTime()->frameStepFactor = 2.0f;
    StoreFloat(flow::kAttractTimeCpuA, 20.0f);             // frame 10
    StoreFloat(flow::kAttractTimeCpuB, 40.0f);             // frame 20
    StoreFloat(flow::kAttractTimeStage4, 60.0f);           // frame 30
    StoreFloat(::game::image::kAttractTimeStage5, 80.0f);  // frame 40
    StoreFloat(flow::kAttractTimeEndFloat, 100.0f);        // frame 50
    StoreFloat(flow::kAttractTimeFirstFighter, 30.0f);
    StoreFloat(::game::image::kAttractTimeJump, 200.0f);     // frame 100
    StoreFloat(::game::image::kAttractTimeLimit, 10000.0f);  // frame 5000
    game().attractFlag = 1;
    auto runAt = [&](int32_t state, int32_t frame) {
        game().sceneState = state;
        game().stateFrames = frame - 1;  // the machine counts up by one
        Run();
    };
    runAt(1, 0);
    EXPECT_EQ(Load32(camera::kAttractStageWordAddress), 3u);
    runAt(2, 10);
    EXPECT_EQ(static_cast<int32_t>(Load32(camera::kAttractStageWordAddress)), -1);
    EXPECT_EQ(cpu(0)->level, 12);
    runAt(2, 20);
    EXPECT_EQ(cpu(0)->level, 10);
    EXPECT_EQ(cpu(0)->behaviourSet, 7);
    runAt(2, 30);
    EXPECT_EQ(Load32(camera::kAttractStageWordAddress), 4u);
    ASSERT_EQ(progressC.callCount(), 1u);
    EXPECT_EQ(progressC.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 240));
    runAt(2, 40);
    EXPECT_EQ(Load32(camera::kAttractStageWordAddress), 5u);
    EXPECT_EQ(cpu(1)->level, 8);
    EXPECT_EQ(cpu(1)->behaviourSet, 8);
    runAt(2, 50);
    EXPECT_EQ(LoadFloat(flow::kAttractEndFloatAddress), 1.0f);
    runAt(5, 0);
    EXPECT_EQ(progressC.calls()[1], std::make_tuple(fight::kFighterRecord0Address, 15));
    EXPECT_EQ(requested(), -1);
    runAt(5, 100);
    EXPECT_EQ(game().stateFrames, 2400) << "the jump";
    // The end of the demo: at the limit in any state, or once the first fighter's end byte is set.
    runAt(3, 4999);
    EXPECT_EQ(requested(), -1);
    runAt(3, 5000);
    EXPECT_EQ(requested(), 9) << "the attract screens come next";
    EXPECT_EQ(game().attractScreen[1], 0);
    flow::GetModeControl()->requestedMode = -1;
    runAt(7, 4);
    EXPECT_EQ(requested(), -1);
    Store8(flow::kAttractEndByteAddress, 1);
    runAt(7, 4);
    EXPECT_EQ(requested(), 9);
}

TEST_F(SceneTaskTest, ModeTenStartsTheNextBoutOnThePlayersPress) {
    FakeRoutine next(&flow::StartNextBout);
    GuestAddress hud = Alloc(sizeof(framework::TaskNode));
    Store32(frontend::kHudTaskPointerAddress, hud);
    game().gameMode = 10;
    game().sceneState = 2;
    game().controllingPlayer = fight::kFighterRecord1Address;
    GetFighterRecord(1)->padNumber = 3;
    game().short134 = 1;
    Pad(3)->pressed = 0x0010;
    Run();
    EXPECT_EQ(next.callCount(), 0u);
    Pad(3)->pressed = 0x4000;
    Run();
    EXPECT_EQ(next.callCount(), 1u);
    EXPECT_EQ(game().sceneKind, 6);
    EXPECT_EQ(game().opener, -1) << "the scene kind's fields cleared";
    EXPECT_EQ(GuestPtr<frontend::HudTask>(hud)->shown, 0);
    game().sceneHold = 1;
    Run();
    EXPECT_EQ(next.callCount(), 1u) << "not while the scene is held";
}

// ---- online: the lock step over the in-memory pair ----

class SceneTaskOnlineTest : public SceneTaskTest {
protected:
    SceneTaskOnlineTest() {
        guest::testing::PlaceNetImageConstants();
        guest::testing::PlaceOnlineWorld(2, true);
    }
    // One frame: side 0 through the scene task, side 1 through the net
    // steps alone; then the clock and the channels move on.
    void Step(guest::testing::MatchPair& pair, bool remoteSends = true) {
        Run();
        if (remoteSends) {
            uint32_t out[2];
            int32_t frame = GuestPtr<online::NetMatch>(pair.match(1))->currentFrame;
            guest::testing::RunNetFrame(pair.match(1), 1, 0x7000u + static_cast<uint32_t>(frame), out);
        }
        guest::testing::AdvanceNetClock(1.0 / 60.0);
        ++step_;
        pair.channel(0).Pump(step_);
        pair.channel(1).Pump(step_);
    }
    GuestAddress MakePads(GuestAddress match) {
        GuestAddress block = Alloc(8 + 4 * sizeof(input::NetPad));
        Store32(block, 4);
        for (int p = 0; p < 4; ++p) {
            GuestPtr<input::NetPad> pad(block + 8 + sizeof(input::NetPad) * p);
            online::InitNetPad(pad);
            online::SetNetPadMatch(pad, GuestPtr<online::NetMatch>(match));
        }
        Store32(input::kNetPadArray, block + 8);
        return block + 8;
    }
    FakeRoutine<uint32_t(uint32_t)> sleep_{GUEST_ADDRESS_OF(platform::SleepMilliseconds)};
    uint64_t step_ = 0;
};

TEST_F(SceneTaskOnlineTest, AFrameWaitsForThePeerAndHoldsBothFighters) {
    guest::testing::MatchPair pair({}, {});
    Store32(input::kNetMatchInstance, pair.match(0));
    GuestAddress pads = MakePads(pair.match(0));
    game().soloFighter = 0;
    GetFighterRecord(0)->padNumber = 2;
    Pad(2)->held = 0x0040;
    // Before the handshake no frame goes on: the state machine rests and both fighters stay held.
    Step(pair, false);
    EXPECT_EQ(g_handlerRuns, 0);
    EXPECT_EQ(GetFighterRecord(0)->holdFlag, 1);
    EXPECT_EQ(GetFighterRecord(1)->holdFlag, 1);
    int stalled = 1;
    for (; stalled < 200 && g_handlerRuns == 0; ++stalled) Step(pair);
    ASSERT_GT(g_handlerRuns, 0) << "the lock step got going";
    EXPECT_EQ(GetFighterRecord(0)->holdFlag, 0);
    EXPECT_EQ(Load32(flow::kStalledPeerFramesAddress), 0u);
    for (int i = 0; i < 120; ++i) Step(pair);
    // Every frame that ran handed both sides' words to pads 0 and 1.
    GuestPtr<input::NetPad> pad1(pads + sizeof(input::NetPad));
    EXPECT_EQ(pad1->base.currentMask & 0xFFFFF000u, 0x7000u);
    EXPECT_EQ(GuestPtr<input::NetPad>(pads)->base.currentMask, 0x0040u);
    EXPECT_EQ(GuestPtr<online::NetMatch>(pair.match(0))->currentFrame, g_handlerRuns);
}

TEST_F(SceneTaskOnlineTest, ALostPeerReleasesTheMatchAndPlayGoesOn) {
    // A match object of its own class: slot 1 is the deleting destructor.
    GuestAddress match = PlaceObject(PlaceVtable({kSlotZero, kDeletingSlot}), sizeof(online::NetMatch));
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> destructor(kDeletingSlot);
    Store32(input::kNetMatchInstance, match);
    GuestAddress pads = MakePads(match);
    guest::testing::PlaceOnlineWorld(1, true);  // the opponent is gone
    Run();
    ASSERT_EQ(destructor.callCount(), 1u);
    EXPECT_EQ(destructor.calls()[0], std::make_tuple(match, 1u));
    EXPECT_EQ(Load32(input::kNetMatchInstance), 0u);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(GuestPtr<input::NetPad>(pads + sizeof(input::NetPad) * p)->netMatch.Address(), 0u) << p;
    EXPECT_EQ(g_handlerRuns, 1) << "local play goes on in the same frame";
}

TEST_F(SceneTaskOnlineTest, APeerThatStopsSendingIsDroppedAfterTheLimit) {
    guest::testing::MatchPair pair({}, {});
    Store32(input::kNetMatchInstance, pair.match(0));
    GuestAddress pads = MakePads(pair.match(0));
    game().soloFighter = 0;
    // The match keeps its object: the pair releases it when the test ends.
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> release(Load32(Load32(pair.match(0)) + 4));
    for (int i = 0; i < 300; ++i) Step(pair);
    ASSERT_GT(g_handlerRuns, 60) << "connected and running";
    int32_t runs = g_handlerRuns;
    guest::testing::LogCapture log("game");
    // The peer stays in the session but sends nothing from now on.
    int frames = 0;
    int lastRun = 0;  // the frame of the last run while the match was held
    while (Load32(input::kNetMatchInstance) != 0 && frames < 3000) {
        int32_t before = g_handlerRuns;
        Step(pair, false);
        ++frames;
        if (g_handlerRuns != before && Load32(input::kNetMatchInstance) != 0) lastRun = frames;
    }
    ASSERT_EQ(Load32(input::kNetMatchInstance), 0u) << "dropped";
    ASSERT_EQ(release.callCount(), 1u);
    EXPECT_EQ(release.calls()[0], std::make_tuple(pair.match(0), 1u));
    // 600 stalled exchanges in a row: the last of them drops the peer and
    // plays on offline in the same frame.
    EXPECT_EQ(frames - lastRun, flow::kStalledPeerFrameLimit);
    EXPECT_GT(g_handlerRuns, runs);
    EXPECT_EQ(GuestPtr<input::NetPad>(pads)->netMatch.Address(), 0u);
    bool logged = false;
    for (const auto& line : log.CategoryLines())
        logged |= line.text.find("no input for 600 frames") != std::string::npos;
    EXPECT_TRUE(logged);
    int32_t before = g_handlerRuns;
    Step(pair, false);
    EXPECT_EQ(g_handlerRuns, before + 1) << "play goes on offline";
}

// ---- the online tear-down and the attract screen ----

TEST_F(SceneTaskTest, TearDownReleasesTheMatchAndThePads) {
    FakeRoutine sixteen(&progress::RequestModeSixteen);
    FakeRoutine stepA(&progress::ProgressStepA);
    flow::CreateOnlineMatchObjects();
    GuestAddress match = PlaceObject(PlaceVtable({kSlotZero, kDeletingSlot}), sizeof(online::NetMatch));
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> destructor(kDeletingSlot);
    Store32(input::kNetMatchInstance, match);
    GuestAddress pads = Load32(input::kNetPadArray);
    ASSERT_NE(pads, 0u);
    game().gameMode = 2;
    flow::TearDownOnlineMatch();
    EXPECT_EQ(std::get<0>(sixteen.calls().at(0)), 9);
    EXPECT_EQ(stepA.callCount(), 1u);
    EXPECT_EQ(destructor.calls().at(0), std::make_tuple(match, 1u));
    EXPECT_EQ(Load32(input::kNetMatchInstance), 0u);
    EXPECT_EQ(Load32(input::kNetPadArray), 0u);
    EXPECT_EQ(Load32(pads), ::game::image::kPadDeviceClassTable) << "each pad released";
}

TEST_F(SceneTaskTest, AttractScreenPairs) {
    struct Case {
        int32_t cycle, counter, mode, result, setB;
        int32_t first, second, nextCounter;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 1},   {1, 1, 0, 0, 0, 1, 3, 2},   {1, 2, 0, 0, 0, 4, 4, 3},   {1, 3, 0, 0, 0, 14, 14, 0},
        {1, 7, 0, 0, 0, 0, 0, 0},   {0, 0, 1, 0, 1, 6, 6, 3},   {0, 0, 2, 5, 1, 8, 8, 3},   {0, 0, 2, 6, 1, 9, 9, 3},
        {0, 0, 2, 1, 1, 7, 7, 3},   {0, 0, 4, 0, 1, 13, 13, 3}, {0, 0, 6, 9, 1, 11, 11, 3}, {0, 0, 6, 10, 1, 12, 12, 3},
        {0, 0, 6, 0, 1, 10, 10, 3}, {0, 0, 3, 0, 1, 14, 14, 3}, {0, 0, 1, 0, 0, 0, 0, 3},   {0, 0, 2, 2, 0, 2, 2, 3},
        {0, 0, 2, 3, 0, 3, 3, 3},   {0, 0, 2, 7, 0, 1, 1, 3},   {0, 0, 4, 0, 0, 5, 5, 3},   {0, 0, 6, 0, 0, 4, 4, 3},
        {0, 0, 8, 0, 0, 14, 14, 3},
    };
    for (const auto& c : cases) {
        game().word1D0 = c.counter;
        game().gameMode = static_cast<int16_t>(c.mode);
        game().word24 = c.result;
        game().modeSetB = c.setB;
        flow::ChooseAttractScreen(45, c.cycle);
        EXPECT_EQ(game().attractScreen[0], c.first) << c.mode << "/" << c.counter;
        EXPECT_EQ(game().attractScreen[1], c.second);
        EXPECT_EQ(game().word1D0, c.nextCounter);
        EXPECT_EQ(flow::GetModeControl()->requestedMode, 9);
    }
}

}  // namespace
