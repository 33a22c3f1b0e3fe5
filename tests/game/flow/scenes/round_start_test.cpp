// The match phase (idle, running, preparing with its timeline and first
// state, waiting for the peer) and the round start state.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/directed_works.h"
#include "game/camera/viewer_cameras.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/text_popup.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class MatchPhaseTest : public FlowTest {
protected:
    MatchPhaseTest() {
        game().gameMode = 3;
        Store32(progress::kProgressReadyAddress, 1);
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->active = 1;
        rule_.Returns(1);
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    void Prepare() {
        game().matchPhase = 2;
        game().word04 = -1;
    }
    FakeRoutine<int32_t(GuestPtr<FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<void()> caption_{&frontend::DrawMatchCaption};
    FakeRoutine<void(GuestAddress)> place_{&flow::PlaceFighterAtStartLine};
    FakeRoutine<void(int32_t)> modeParams_{&fight::ApplyModeParameters};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void()> count_{&flow::CountMatchForPlayers};
    FakeRoutine<void()> fields_{&effects::StartForceFieldManager};
    FakeRoutine<void(GuestPtr<effects::ForceFieldManager>, int32_t)> restart_{&effects::RequestForceFieldRestart};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera_{&camera::RunCameraCommand};
    FakeRoutine<int32_t(camera::ControllerPtr, int32_t, int32_t, GuestAddress, float, float)> setup_{
        &camera::SetupCameraFromDefaults};
    FakeRoutine<camera::NodePtr(camera::ControllerPtr, int32_t)> child_{&camera::SwitchCameraChild};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<int32_t(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t)> shorts_{&fight::SetFighterShortVariable};
    FakeRoutine<void(GuestAddress)> clearWord_{&fight::ClearFighterWordAndReset};
    FakeRoutine<void(int32_t, int32_t, int32_t)> stopPlayer_{&sound::StopPlayerSounds};
    FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float)>
        slot_{&fight::ResetMotionSlot};
    FakeRoutine<int32_t(int32_t, int32_t)> announcer_{&sound::PlayCategory3Sound};
    FakeRoutine<int32_t(GuestAddress, int32_t)> playerSound_{&sound::PlayPlayerCategorySound};
    FakeRoutine<void(GuestPtr<FighterRecord>, int32_t)> aux_{&fight::SetFighterAuxPattern};
    FakeRoutine<void(int32_t)> channels_{&sound::SetSoundChannelParams};
    FakeRoutine<void()> prepare_{&flow::PrepareNextMatch};
    FakeRoutine<void(int32_t, int32_t, int32_t)> music_{&sound::PlayMusicForMode};
    FakeRoutine<int32_t()> subSeven_{&fight::IsModeOneSubSeven};
    FakeRoutine<uint32_t()> c19_{&flow::IsCharacter19Active};
    FakeRoutine<void()> hudFlag_{&text::SetHudObjectFlag};
    FakeRoutine<void(int32_t)> sceneSix_{&flow::EnterSceneKindSix};
    FakeRoutine<void()> online_{&flow::CreateOnlineMatchObjects};
};

TEST_F(MatchPhaseTest, IdleHoldsRunningAndLaterPhasesLetTheFrameThrough) {
    struct Case {
        int16_t phase;
        int32_t result;
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {7, 1}};
    for (const Case& c : cases) {
        game().matchPhase = c.phase;
        game().word04 = 5;
        EXPECT_EQ(flow::RunMatchPhase(), c.result);
        EXPECT_EQ(game().word04, 6) << "the phase's frame count rises at every call";
    }
}

TEST_F(MatchPhaseTest, RunningPhaseCountsFrameStepsAndTheDebugHalfRate) {
    game().matchPhase = 1;
    game().word04 = -1;
    GetFighterRecord(1)->word4350 = 9;
    Store32(flow::kFrameStepCounterAddress, 10);
    flow::RunMatchPhase();
    EXPECT_EQ(GetFighterRecord(1)->word4350, 0u) << "cleared on the phase's first frame";
    EXPECT_EQ(Load32(flow::kFrameStepCounterAddress), 12u) << "+1, and +1 more while the toggle is 0";
    (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + 8)->pressed = 0x04;
    flow::RunMatchPhase();
    EXPECT_EQ(game().halfRateToggle, 1);
    EXPECT_EQ(Load32(flow::kFrameStepCounterAddress), 1u);
    game().profileGroupSelect = 14;  // this selector keeps the toggle
    flow::RunMatchPhase();
    EXPECT_EQ(game().halfRateToggle, 1);
    EXPECT_EQ(Load32(flow::kFrameStepCounterAddress), 2u);
}

TEST_F(MatchPhaseTest, PreparationWaitsForProgressFadeAndFighters) {
    Prepare();
    game().sceneState = 5;
    Store32(progress::kProgressReadyAddress, 0);
    EXPECT_EQ(flow::RunMatchPhase(), 0);
    EXPECT_EQ(game().sceneState, 0) << "the state machine stays at state 0";
    EXPECT_EQ(game().word04, -1);
    EXPECT_EQ(caption_.callCount(), 0u);
    Store32(progress::kProgressReadyAddress, 1);
    dim_.Returns(1);
    flow::RunMatchPhase();
    EXPECT_EQ(game().word04, -1) << "the fade-out is running";
    dim_.Returns(0);
    rule_.Returns(0);
    flow::RunMatchPhase();
    EXPECT_EQ(game().word04, -1) << "a fighter fails its rule";
    EXPECT_EQ(place_.callCount(), 2u);
    rule_.Returns(1);
    Store32(flow::kStageLoadStateAddress, 2);  // the stage still loads: the preparation goes on
    flow::RunMatchPhase();
    EXPECT_EQ(game().word04, 0) << "the timeline starts";
    flow::RunMatchPhase();
    EXPECT_EQ(game().word04, 1);
}

TEST_F(MatchPhaseTest, PreparationTimelineAndItsSounds) {
    struct Case {
        const char* name;
        int16_t attract;
        int32_t restart;
        bool announces;
    } cases[] = {{"play", 0, 0, true}, {"attract", 1, 0, false}, {"restart", 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoutine<int32_t(int32_t, int32_t)> announcer(&sound::PlayCategory3Sound);
        FakeRoutine<int32_t(GuestAddress, int32_t)> playerSound(&sound::PlayPlayerCategorySound);
        FakeRoutine<void(GuestPtr<FighterRecord>, int32_t)> aux(&fight::SetFighterAuxPattern);
        FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera(&camera::RunCameraCommand);
        Prepare();
        game().attractFlag = c.attract;
        game().restartWord = c.restart;
        game().opponentFighter = fight::kFighterRecord1Address;
        Store32(flow::kStageLoadStateAddress, 1);  // the stage still loads: the timeline runs on
        for (int f = 0; f <= 80; ++f) EXPECT_EQ(flow::RunMatchPhase(), 0);
        EXPECT_EQ(game().matchPhase, 2);
        ASSERT_EQ(camera.callCount(), 1u) << "the entrance camera on frame 0";
        EXPECT_EQ(std::get<1>(camera.calls()[0]), 4);
        ASSERT_EQ(announcer.callCount(), c.announces ? 1u : 0u);
        if (c.announces) {
            EXPECT_EQ(std::get<0>(announcer.calls()[0]), 28) << "frame 10";
            ASSERT_EQ(playerSound.callCount(), 1u) << "frame 58";
            EXPECT_EQ(playerSound.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 1));
        } else {
            EXPECT_EQ(playerSound.callCount(), 0u);
        }
        EXPECT_EQ(aux.callCount(), 2u) << "frame 78 with the characters reloaded";
        game().attractFlag = 0;
        game().restartWord = 0;
        Store32(flow::kStageLoadStateAddress, 0);
    }
    EXPECT_EQ(slot_.callCount(), 12u) << "both slots of both fighters at every frame 0";
}

TEST_F(MatchPhaseTest, TheFirstStateByModeAndAttractFlag) {
    struct Case {
        const char* name;
        int16_t mode, attract;
        int32_t subSeven;
        int32_t state;
        bool prepared, music;
    } cases[] = {
        {"mode 7", 7, 0, 0, 1, true, true},      {"mode 9", 9, 0, 0, 22, false, false},
        {"mode 15", 15, 4, 0, 23, false, false}, {"mode 1 bout 7", 1, 0, 1, 10, false, false},
        {"mode 3", 3, 0, 0, 6, false, true},     {"attract 1", 3, 1, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t prepared = prepare_.callCount(), music = music_.callCount();
        Prepare();
        game().gameMode = c.mode;
        game().attractFlag = c.attract;
        game().word204 = 0x10005;
        subSeven_.Returns(c.subSeven);
        EXPECT_EQ(flow::RunMatchPhase(), 0);
        EXPECT_EQ(game().sceneState, c.state);
        EXPECT_EQ(game().matchPhase, 1);
        EXPECT_EQ(game().previousPhase, 2);
        EXPECT_EQ(game().word04, -1);
        EXPECT_EQ(prepare_.callCount() - prepared, c.prepared ? 1u : 0u);
        if (c.prepared) {
            EXPECT_EQ(game().boutNumber, 5);
        }
        EXPECT_EQ(music_.callCount() - music, c.music ? 1u : 0u);
        // New link objects: four, with the count word before them.
        const GuestAddress pads = Load32(input::kNetPadArray);
        ASSERT_NE(pads, 0u);
        EXPECT_EQ(Load32(pads - 8), 4u);
        EXPECT_EQ(GuestPtr<input::NetPad>(pads + 3 * sizeof(input::NetPad))->base.classWord,
                  ::game::image::kNetPadClass);
    }
}

// The course's character scene plays once: the seventh step's preparation
// shows it while the scene has not played, opens the bout once it has (its
// end came back through the selection with the same bout number), and a bout
// of another step forgets it; a step before the last also forgets that the
// special bout was set up, the last step's bout keeps it.
TEST_F(MatchPhaseTest, TheCoursesCharacterSceneAndSpecialBoutPlayOnceACourse) {
    struct Case {
        const char* name;
        int32_t subSeven, shownBefore, bout;
        int32_t state;
        uint32_t shownAfter, specialAfter;
    } cases[] = {
        {"step 7, the scene not yet played", 1, 0, 7, 10, 0, 0},
        {"step 7 again, the scene played", 1, 1, 7, 6, 1, 0},
        {"step 8, the last", 0, 1, 8, 6, 0, 1},
        {"a new course's first step", 0, 1, 1, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        game().gameMode = 1;
        game().attractFlag = 0;
        game().word204 = c.bout;
        game().boutCount = 8;
        Store32(flow::kCharacterSceneShownAddress, static_cast<uint32_t>(c.shownBefore));
        Store32(flow::kSpecialBoutSetUpAddress, 1);
        subSeven_.Returns(c.subSeven);
        const uint32_t params = modeParams_.callCount();
        EXPECT_EQ(flow::RunMatchPhase(), 0);
        EXPECT_EQ(game().sceneState, c.state);
        EXPECT_EQ(modeParams_.callCount() - params, c.state == 10 ? 1u : 0u);
        EXPECT_EQ(Load32(flow::kCharacterSceneShownAddress), c.shownAfter);
        EXPECT_EQ(Load32(flow::kSpecialBoutSetUpAddress), c.specialAfter);
    }
}

TEST_F(MatchPhaseTest, StageLoadAndRestartWordHoldTheEnd) {
    struct Case {
        uint32_t stageLoad;
        int32_t restart;
        bool ends;
    } cases[] = {{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}, {5, 0, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageLoad);
        Prepare();
        game().restartWord = c.restart;
        Store32(flow::kStageLoadStateAddress, c.stageLoad);
        flow::RunMatchPhase();
        EXPECT_EQ(game().matchPhase, c.ends ? 1 : 2);
    }
}

TEST_F(MatchPhaseTest, OnlineWaitsForThePeerAndGivesUpAfterTheLimit) {
    FakeRoutine<void(uint32_t)> seed(&platform::SeedMersenneTwister);
    Store32(progress::kTransitionReleaseAddress, 0);
    GuestAddress match = Alloc(sizeof(online::NetMatch));
    online_.Invokes([match] { Store32(input::kNetMatchInstance, match); });
    Prepare();
    game().gameMode = 17;
    online::MatchState()->seed = 0xC0FFEEu;
    flow::RunMatchPhase();
    EXPECT_EQ(game().matchPhase, 3);
    EXPECT_EQ(online_.callCount(), 1u);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(flow::RunMatchPhase(), 1) << "the machine runs while waiting";
    EXPECT_EQ(game().matchPhase, 3);
    Store8(match + flow::kPeerReadyByteOffset, 1);
    flow::RunMatchPhase();
    EXPECT_EQ(game().matchPhase, 1);
    EXPECT_EQ(game().previousPhase, 3);
    ASSERT_EQ(seed.callCount(), 1u);
    EXPECT_EQ(std::get<0>(seed.calls()[0]), 0xC0FFEEu) << "seeded from the match seed only";
    EXPECT_EQ(Load32(progress::kTransitionReleaseAddress), 1u) << "the transition is released";

    // A peer that never gets ready: after 600 frames the bout goes on without it.
    Store8(match + flow::kPeerReadyByteOffset, 0);
    Store32(input::kNetMatchInstance, match);
    Store32(match, 0);  // a class word the deletion's call reaches nothing through
    game().matchPhase = 3;
    guest::testing::LogCapture log("game");
    int frames = 0;
    while (game().matchPhase == 3 && frames < 1000) {
        flow::RunMatchPhase();
        ++frames;
    }
    EXPECT_EQ(frames, flow::kPeerReadyWaitLimit);
    EXPECT_EQ(Load32(input::kNetMatchInstance), 0u) << "the scene task's lost-peer path";
    bool logged = false;
    for (const auto& line : log.CategoryLines())
        logged = logged || line.text.find("not ready after 600 frames") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(MatchPhaseTest, TheWaitEndsAfterTheExchangeOnceTheMatchHasStarted) {
    // The machine whose link completes in the frame's input exchange: the
    // phase step saw the peer not ready, the exchange started the match.
    FakeRoutine<void(uint32_t)> seed(&platform::SeedMersenneTwister);
    GuestAddress match = Alloc(sizeof(online::NetMatch));
    online::MatchState()->seed = 0xBEEFu;
    struct Case {
        const char* what;
        int16_t phase;
        bool matchObject, ready, ends;
    } cases[] = {
        {"waiting, the match started", 3, true, true, true},
        {"waiting, the peer not ready", 3, true, false, false},
        {"waiting, the match object gone", 3, false, false, true},
        {"running already", 1, true, true, false},
        {"preparing", 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t seeded = seed.callCount();
        Store32(progress::kTransitionReleaseAddress, 0);
        Store32(input::kNetMatchInstance, c.matchObject ? match : 0u);
        Store8(match + flow::kPeerReadyByteOffset, c.ready ? 1 : 0);
        game().matchPhase = c.phase;
        game().previousPhase = 0;
        game().word04 = 7;
        EXPECT_EQ(flow::EndPeerWaitOnceMatchStarted(), c.ends);
        if (c.ends) {
            EXPECT_EQ(game().matchPhase, 1);
            EXPECT_EQ(game().previousPhase, 3);
            EXPECT_EQ(game().word04, -1) << "the running phase counts from its next frame";
            ASSERT_EQ(seed.callCount(), seeded + 1);
            EXPECT_EQ(std::get<0>(seed.calls()[seeded]), 0xBEEFu);
            EXPECT_EQ(Load32(progress::kTransitionReleaseAddress), 1u);
        } else {
            EXPECT_EQ(game().matchPhase, c.phase);
            EXPECT_EQ(game().word04, 7);
            EXPECT_EQ(seed.callCount(), seeded);
            EXPECT_EQ(Load32(progress::kTransitionReleaseAddress), 0u);
        }
    }
    // The phase step's own end and this one leave the same state behind.
    Store32(input::kNetMatchInstance, match);
    Store8(match + flow::kPeerReadyByteOffset, 1);
    game().matchPhase = 3;
    flow::RunMatchPhase();
    EXPECT_EQ(game().matchPhase, 1);
    EXPECT_FALSE(flow::EndPeerWaitOnceMatchStarted()) << "a second end does nothing";
}

// ---- the round start ----

class RoundStartTest : public MatchPhaseTest {
protected:
    RoundStartTest() { game().sceneState = 1; }
    FakeRoutine<void(GuestAddress)> kindClear_{&flow::ClearSceneKindFields};
    FakeRoutine<void()> dimReset_{&framework::DimReset};
    FakeRoutine<void()> cpu_{&flow::StartComputerOpponents};
    FakeRoutine<void(GuestAddress)> objects_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(int32_t)> roundReset_{&flow::ResetRoundState};
    FakeRoutine<void()> hud_{&text::ShowMatchMessage};
    FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
    FakeRoutine<void()> workFlags_{&camera::ClearCameraWorkFlags};
    FakeRoutine<void(GuestAddress, int32_t)> counter_{&fight::AddFighterCounter};
    FakeRoutine<uint32_t()> record_{&flow::BeginReplayRecording};
    FakeRoutine<void(GuestAddress)> viewerTask_{&camera::StartViewerCameraTask};
    FakeRoutine<void()> viewer_{&camera::RestartViewerCamera};
    // Runs the state until it leaves (or `limit` frames); the frame it left on, or -1.
    int Run(int limit) {
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = f;
            flow::SceneStateRoundStart();
            if (game().sceneState != 1) return f;
        }
        return -1;
    }
};

TEST_F(RoundStartTest, ByAttractFlag) {
    struct Case {
        int16_t attract;
        int32_t restart;
        int32_t endFrame;  // before the state
        int leftOn;
        int32_t camera;  // -1 none
        bool hud;
    } cases[] = {
        {0, 0, 500, 120, 3, true}, {1, 0, 500, 155, 7, false}, {2, 0, 40, 40, -1, false}, {0, 1, 500, -1, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "attract " << c.attract << " restart " << c.restart);
        FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera(&camera::RunCameraCommand);
        const uint32_t huds = hud_.callCount();
        game().sceneState = 1;
        game().attractFlag = c.attract;
        game().restartWord = c.restart;
        game().sceneLength = c.endFrame;
        game().short134 = 0;
        EXPECT_EQ(Run(200), c.leftOn);
        if (c.leftOn >= 0) {
            EXPECT_EQ(game().sceneState, 2);
            EXPECT_EQ(game().previousState, 1);
            EXPECT_EQ(game().stateArgument, -1);
        }
        ASSERT_EQ(camera.callCount(), c.camera < 0 ? 0u : 1u);
        if (c.camera >= 0) {
            EXPECT_EQ(std::get<1>(camera.calls()[0]), c.camera);
        }
        EXPECT_EQ(hud_.callCount() - huds, c.hud ? 1u : 0u);
        EXPECT_EQ(game().short134, c.hud ? 1 : 0) << "the fight-live flag";
        game().restartWord = 0;
    }
    EXPECT_EQ(roundReset_.callCount(), 4u);
    EXPECT_EQ(std::get<0>(roundReset_.calls()[0]), 1);
    EXPECT_EQ(record_.callCount(), 4u) << "recording starts on frame 1, with the restart word too";
    EXPECT_EQ(counter_.callCount(), 0u);
}

TEST_F(RoundStartTest, FirstFrameResetsPosesAndTheExtraRoundGivesBackARound) {
    GetFighterRecord(0)->boneSets[2].bones[255].m[0][1] = 5.0f;
    GetFighterRecord(1)->boneSets[0].bones[0].m[3][3] = 0.0f;
    game().word21C = 1;
    game().word1F0 = 0x20003;
    game().stateFrames = 0;
    flow::SceneStateRoundStart();
    EXPECT_EQ(static_cast<float>(GetFighterRecord(0)->boneSets[2].bones[255].m[0][1]), 0.0f);
    EXPECT_EQ(static_cast<float>(GetFighterRecord(1)->boneSets[0].bones[0].m[3][3]), 1.0f);
    EXPECT_EQ(game().short22, 3);
    ASSERT_EQ(counter_.callCount(), 2u);
    EXPECT_EQ(counter_.calls()[0], std::make_tuple(fight::kFighterRecord0Address, -1));
    EXPECT_EQ(counter_.calls()[1], std::make_tuple(fight::kFighterRecord1Address, -1));
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 0u);
    game().stateFrames = 3;
    flow::SceneStateRoundStart();
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 1u) << "the input is released on frame 3";
}

TEST_F(RoundStartTest, ModeTenStartsTheViewerCameraAsItEnds) {
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera(&camera::RunCameraCommand);
    game().gameMode = 10;
    game().controllingPlayer = fight::kFighterRecord1Address;
    EXPECT_EQ(Run(200), 120);
    EXPECT_EQ(std::get<1>(camera.calls().back()), 17);
    ASSERT_EQ(viewerTask_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(viewerTask_.calls()[0]), fight::kFighterRecord1Address);
    EXPECT_EQ(viewer_.callCount(), 1u);
}

TEST_F(RoundStartTest, TheTimerPanelShowsTheSeconds) {
    GuestAddress hud = Alloc(sizeof(frontend::HudTask));
    GuestAddress timer = Alloc(0x100);
    GuestPtr<frontend::HudTask>(hud)->timer = GuestPtr<frontend::SpriteTask>(timer);
    Store32(frontend::kHudTaskPointerAddress, hud);
    game().timerSeconds = 99;
    game().stateFrames = 5;
    flow::SceneStateRoundStart();
    EXPECT_FLOAT_EQ(LoadFloat(timer + 0xC0), 99.0f);
}

}  // namespace
