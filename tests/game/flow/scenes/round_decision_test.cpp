// The decision after a round: the winner's pose and the scene's length, the
// result menu's choice, the skip, and every outcome's next step by mode.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/directed_works.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/results/grid_result.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class RoundDecisionTest : public FlowTest {
protected:
    RoundDecisionTest() {
        game().sceneState = 5;
        game().gameMode = 3;
        input::PadTime()->frameStepFactor = 1.0f;
        StoreFloat(0x82008A28, 90.0f);
        StoreFloat(0x8200A194, 150.0f);
        StoreFloat(0x82007034, 100.0f);
        StoreFloat(0x82006CF4, 60.0f);
        StoreFloat(0x82005004, 20.0f);
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
            GetFighterRecord(i)->controlKind = 1;
        }
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    void CurrentStageKind(int32_t kind) { flow::CurrentStage()->stageKind = kind; }
    // The first frame, then the frame at the end frame.
    void FirstThenEnd() {
        game().stateFrames = 0;
        flow::SceneStateRoundDecision();
        game().stateFrames = game().sceneLength;
        flow::SceneStateRoundDecision();
    }
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(GuestAddress)> kindClear_{&flow::ClearSceneKindFields};
    FakeRoutine<void(int32_t)> popUp_{&text::SpawnIntroCaption};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(GuestAddress)> objects_{&fight::ClearSpawnedObjects};
    FakeRoutine<void()> workFlags_{&camera::ClearCameraWorkFlags};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera_{&camera::RunCameraCommand};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(GuestAddress)> opponentReset_{&fight::ResetFighterMotionNoStartPose};
    FakeRoutine<int32_t()> subSeven_{&fight::IsModeOneSubSeven};
    FakeRoutine<void(GuestAddress)> matchMusic_{&flow::PlayMatchMusic};
    FakeRoutine<void(int32_t)> setup_{&flow::RestoreMatchSelections};
    FakeRoutine<void()> nextBout_{&flow::ResetForNextBout};
    FakeRoutine<void()> startNext_{&flow::StartNextBout};
    FakeRoutine<void(int32_t, int32_t)> startFighters_{&flow::StartFightersForMatch};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestPtr<FighterRecord>)> round_{&fight::ResetFighterForRound};
    FakeRoutine<void(int32_t)> stopAll_{&sound::StopAllPlayerSounds};
    FakeRoutine<void(int32_t)> sixteen_{&progress::RequestModeSixteen};
    FakeRoutine<void(int32_t)> subMode_{&framework::SetGameSubMode};
    FakeRoutine<int32_t(int32_t)> stage_{&flow::ChooseMatchStage};
    FakeRoutine<void()> carry_{&flow::CarryOverBothFightersLife};
    FakeRoutine<int32_t()> phaseFour_{&frontend::IsMenuPhaseFour};
};

TEST_F(RoundDecisionTest, EveryOutcomesNextStepByMode) {
    struct Case {
        const char* name;
        int16_t mode;
        uint8_t outcome;
        int32_t state, argument;  // -1: stays in state 5
        const char* call;         // the routine it hands on to, or ""
    } cases[] = {
        {"0, mode 3: next round", 3, 0, 11, 1, ""},
        {"mode 3 with an outcome waits for the long end frame", 3, 4, 5, -1, ""},
        {"10, mode 2", 2, 10, 11, 1, ""},
        {"0, mode 4: entrance", 4, 0, 11, 7, ""},
        {"0, mode 14", 14, 0, 11, 7, ""},
        {"0, mode 6, same stage", 6, 0, 11, 7, ""},
        {"0, mode 9", 9, 0, 11, 1, ""},
        {"1: bout set-up 0", 5, 1, 5, -1, "setup0"},
        {"2: bout set-up 1", 5, 2, 5, -1, "setup1"},
        {"3, mode 5: new bout", 5, 3, 5, -1, "next"},
        {"3, mode 1 bout 7: the fighter change", 1, 3, 12, -1, ""},
        {"4, mode 1: countdown", 1, 4, 8, -1, ""},
        {"4, mode 4: countdown", 4, 4, 8, -1, ""},
        {"4, mode 6", 6, 4, 11, 19, ""},
        {"4, mode 5: game over", 5, 4, 9, -1, ""},
        {"11: mode 16", 14, 11, 5, -1, "sixteen"},
        {"13: mode 16", 14, 13, 5, -1, "sixteen"},
        {"14: both restart", 5, 14, 5, -1, "restart"},
        {"15: state 19", 5, 15, 19, -1, ""},
        {"16: next bout", 10, 16, 5, -1, "startNext"},
        {"7: game over", 5, 7, 9, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t setups = setup_.callCount(), nexts = nextBout_.callCount(), sixteens = sixteen_.callCount(),
                       restarts = startFighters_.callCount(), starts = startNext_.callCount();
        game().sceneState = 5;
        game().gameMode = c.mode;
        game().outcomeCode = c.outcome;
        game().profileChanged = 1;
        game().boutNumber = c.mode == 1 && c.outcome == 3 ? 7 : 0;
        game().byte1A = 0;
        CurrentStageKind(4);
        stage_.Returns(4);
        phaseFour_.Returns(1);  // mode 14's result menu has reached its phase 4
        FirstThenEnd();
        if (c.mode == 14 && c.outcome != 0) {
            // With an outcome, mode 14 waits for the long end frame.
            EXPECT_EQ(game().sceneLength, 10800);
            game().stateFrames = 10800;
            flow::SceneStateRoundDecision();
        }
        EXPECT_EQ(game().sceneState, c.state);
        if (c.argument != -1) {
            EXPECT_EQ(game().stateArgument, c.argument);
        }
        const std::string call = c.call;
        EXPECT_EQ(setup_.callCount() - setups, call.rfind("setup", 0) == 0 ? 1u : 0u);
        if (call == "setup1") {
            EXPECT_EQ(std::get<0>(setup_.calls().back()), 1);
        }
        EXPECT_EQ(nextBout_.callCount() - nexts, call.rfind("setup", 0) == 0 || call == "next" ? 1u : 0u);
        EXPECT_EQ(sixteen_.callCount() - sixteens, call == "sixteen" ? 1u : 0u);
        // Leaving for mode 16 clears the profile-changed byte first.
        EXPECT_EQ(game().profileChanged, call == "sixteen" ? 0 : 1);
        EXPECT_EQ(startFighters_.callCount() - restarts, call == "restart" ? 1u : 0u);
        EXPECT_EQ(startNext_.callCount() - starts, call == "startNext" ? 1u : 0u);
        if (c.outcome == 3) {
            EXPECT_EQ(GetFighterRecord(1)->lookApplied, 1) << "the fighter-change requests";
        }
    }
}

TEST_F(RoundDecisionTest, ModeSixStartsANewBoutWhenTheStageChanges) {
    game().gameMode = 6;
    CurrentStageKind(4);
    stage_.ReturnsInOrder({9, 9});
    FirstThenEnd();
    EXPECT_EQ(nextBout_.callCount(), 1u);
    EXPECT_EQ(flow::CurrentStage()->stageKind, 9);
    EXPECT_EQ(game().sceneState, 5);
}

TEST_F(RoundDecisionTest, TheWinnerPoseAndTheLengthOfTheScene) {
    // No winner: camera command 11 on fighter 0 and the drawn length.
    game().byte1A = 0xFF;
    game().stateFrames = 0;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneLength, 90);
    EXPECT_EQ(std::get<1>(camera_.calls().back()), 11);
    EXPECT_EQ(motion_.callCount(), 0u);
    // Game mode 1 bout 7: the character's table entry with a floor of 355.
    subSeven_.Returns(1);
    game().byte1A = 1;
    GetFighterRecord(1)->characterId = 5;
    Store16(flow::kWinPoseLengthTableAddress + 10, 200);
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneLength, 355);
    Store16(flow::kWinPoseLengthTableAddress + 10, 400);
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneLength, 400);
    subSeven_.Returns(0);
    // Pose codes by outcome and health, through the camera motion they give.
    struct Case {
        uint8_t outcome;
        int16_t result;
        int16_t roundsWon;
        float health;
        int32_t q, motion;
    } cases[] = {
        {11, 0, 0, 0, 0, 5}, {13, 0, 0, 0, 4, 5},  {1, 0, 2, 0, 0, 5},  {4, 0, 0, 0, 0, 8},
        {4, 0, 1, 0, 0, 10}, {0, 1, 0, 100, 0, 7}, {0, 2, 0, 70, 0, 8}, {0, 1, 0, 10, 0, 10},
        {0, 1, 0, 30, 0, 9}, {0, 4, 0, 0, 0, 10},  {0, 9, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "outcome " << int(c.outcome) << " result " << c.result);
        game().outcomeCode = c.outcome;
        game().roundResult = c.result;
        GetFighterRecord(1)->progressIndex = c.roundsWon;
        GetFighterRecord(1)->health = c.health;
        flow::SceneStateRoundDecision();
        EXPECT_EQ(game().sceneLength, 150);
        EXPECT_EQ(std::get<0>(camera_.calls().back()), fight::kFighterRecord1Address);
        EXPECT_EQ(std::get<1>(camera_.calls().back()), 10);
        EXPECT_EQ(std::get<3>(camera_.calls().back()), c.motion);
        EXPECT_EQ(std::get<1>(motion_.calls().back()), c.q);
        EXPECT_EQ(std::get<0>(opponentReset_.calls().back()), fight::kFighterRecord0Address);
    }
}

TEST_F(RoundDecisionTest, ASkipFromFrameTenDecidesAtOnce) {
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->padNumber = 0;
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = 0x8000;
    game().stateFrames = 0;
    flow::SceneStateRoundDecision();
    game().stateFrames = 9;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 5);
    game().stateFrames = 10;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 11);
}

TEST_F(RoundDecisionTest, TheRestartWordHoldsTheStateAfterThePose) {
    game().restartWord = 1;
    game().outcomeCode = 3;
    game().stateFrames = 0;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(camera_.callCount(), 1u) << "the pose runs on the first frame";
    EXPECT_EQ(matchMusic_.callCount(), 0u);
    game().stateFrames = 5000;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 5);
}

TEST_F(RoundDecisionTest, TheResultMenuChoiceEndsTheWaitOrReopensTheMenu) {
    FakeRoutine<GuestAddress(GuestPtr<framework::TaskNode>, GuestAddress, float, int32_t)> menu(
        &frontend::ApplyGridMatchResult);
    menu.Returns(0x20004000);
    game().gameMode = 14;
    game().short0A = 1;
    game().controllingPlayer = fight::kFighterRecord0Address;
    game().opponentFighter = fight::kFighterRecord1Address;
    game::fight::GetPlayerSetupTable()->entries[0].mask = 1;
    *game::fight::PlayerItemWord(0, 11) = 1;
    game().byte1A = 1;
    game().soloFighter = 0;
    game().stateFrames = 0;
    fight::FighterShared()->resultChoice = 0;
    flow::SceneStateRoundDecision();
    game().stateFrames = 30;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 5) << "no choice yet: the frame returns";
    fight::FighterShared()->resultChoice = 2;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().outcomeCode, 11);
    EXPECT_EQ(game().stateFrames, 2);
    EXPECT_EQ(Load32(flow::kSceneMenuTaskAddress), 0x20004000u);
    ASSERT_EQ(menu.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<2>(menu.calls()[0]), 1.0f);
    EXPECT_EQ(matchMusic_.callCount(), 1u);
    // Choice 1 ends the wait in the same frame.
    game().outcomeCode = 0;
    fight::FighterShared()->resultChoice = 1;
    game().stateFrames = 3;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 11);
    EXPECT_EQ(game().stateArgument, 7);
}

TEST_F(RoundDecisionTest, OnlineOutcomeEntersStateTwentyAndUnbindsTheLinks) {
    game().gameMode = 17;
    game().outcomeCode = 17;
    game().byte1A = 0;
    game().soloFighter = 0;
    game().stateFrames = 0;
    flow::SceneStateRoundDecision();
    EXPECT_EQ(game().sceneState, 20);
    EXPECT_EQ(matchMusic_.callCount(), 1u);
}

}  // namespace
