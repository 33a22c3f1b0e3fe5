// The scenes between bouts: the fighter change (12), the special bout (13),
// the character scene (10) and the preset entrance.
#include <functional>

#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/fighter_pair.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/change_scenes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_task.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/framework/fade.h"
#include "game/render/lights/light_records.h"
#include "game/framework/random.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class ChangeScenesTest : public FlowTest {
protected:
    ChangeScenesTest() {
        input::PadTime()->frameStepFactor = 1.0f;
        game().controllingPlayer = fight::kFighterRecord0Address;
        game().opponentFighter = fight::kFighterRecord1Address;
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
            GetFighterRecord(i)->padNumber = static_cast<int8_t>(i);
            GetFighterRecord(i)->controlKind = 1;
        }
        light_ = GuestPtr<render::LightEnvironment>(Alloc(sizeof(render::LightEnvironment)));
        Store32(render::kLightEnvironmentPointerAddress, light_.Address());
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    flow::SceneStepWords& steps() { return *flow::GetSceneStepWords(); }

    // Runs `handler` frame by frame as the machine does until the state
    // changes or `limit` frames; answers the frame count of the last call, -1
    // at the limit.
    int Run(int32_t (*handler)(), int limit, const std::function<void(int)>& each = {}) {
        const int32_t state = game().sceneState;
        game().stateFrames = -1;
        for (int f = 0; f < limit; ++f) {
            if (game().stateFrames < 9999999) game().stateFrames = game().stateFrames + 1;
            const int32_t n = game().stateFrames;
            if (each) each(n);
            handler();
            if (game().sceneState != state) return n;
        }
        return -1;
    }
    void PressStart(int pad) { input::BlockPadRecord(pad)->pressed = 0x8000; }

    GuestPtr<render::LightEnvironment> light_;
};

// ---- the fighter change (12) -------------------------------------------------------

class FighterChangeTest : public ChangeScenesTest {
protected:
    FighterChangeTest() {
        game().sceneState = 12;
        StoreFloat(0x82003D0C, 300.0f);  // the state's length
        StoreFloat(0x82006CF4, 60.0f);   // each fighter's showing
        light_->fogEnable = 1;
    }
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void()> restart51_{&sound::RestartCategory3Sound51};
    FakeRoutine<void(int32_t)> round_{&flow::ResetRoundState};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> spawn_{&fight::SpawnModeObjectSet};
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress)> bank_{&sound::LoadSoundBank};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<uint32_t()> character19_{&flow::IsCharacter19Active};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestAddress)> banner_{&flow::DrawFighterNameBanner};
    FakeRoutine<void()> own_{&frontend::DrawOwnInfoPanel};
    FakeRoutine<void()> other_{&frontend::DrawOpponentInfoPanel};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> command_{&camera::RunCameraCommand};
    FakeRoutine<int32_t(camera::ControllerPtr, int32_t, int32_t, GuestAddress, float, float)> setup_{
        &camera::SetupCameraFromDefaults};
    FakeRoutine<camera::NodePtr(camera::ControllerPtr, int32_t)> switch_{&camera::SwitchCameraChild};
};

TEST_F(FighterChangeTest, WithoutARequestTheStateEndsOnItsFirstFrameAndPutsTheFogBack) {
    EXPECT_EQ(Run(&flow::SceneStateFighterChange, 10), 0);
    EXPECT_EQ(game().sceneState, 1);
    EXPECT_EQ(steps().step, 2);
    EXPECT_EQ(options_.callCount(), 0u);
    EXPECT_EQ(round_.callCount(), 1u) << "the first-frame steps ran";
    EXPECT_EQ(light_->fogEnable, 1u);
}

TEST_F(FighterChangeTest, OnlyFighterOneChangesAndFighterZeroIsNeverExamined) {
    GetFighterRecord(1)->lookApplied = 1;
    std::vector<int32_t> fogDuring;
    EXPECT_EQ(Run(&flow::SceneStateFighterChange, 1000,
                  [&](int n) {
                      if (n == 30) {
                          fogDuring.push_back(static_cast<int32_t>(light_->fogEnable));
                          GetFighterRecord(0)->lookApplied = 1;  // set late: never looked at
                      }
                  }),
              60);
    EXPECT_EQ(fogDuring, (std::vector<int32_t>{0}));
    EXPECT_EQ(light_->fogEnable, 1u);
    ASSERT_EQ(bank_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(bank_.calls()[0]), fight::kFighterRecord1Address);
    ASSERT_EQ(options_.callCount(), 2u);
    EXPECT_EQ(options_.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 1, -1, -1));
    EXPECT_EQ(options_.calls()[1], std::make_tuple(fight::kFighterRecord0Address, 0, -1, -1));
    EXPECT_EQ(GetFighterRecord(1)->lookApplied, 0);
    ASSERT_EQ(command_.callCount(), 1u) << "the close camera on the second frame of the showing";
    EXPECT_EQ(std::get<0>(command_.calls()[0]), fight::kFighterRecord1Address);
}

TEST_F(FighterChangeTest, BothFightersChangeInTurnAndGameModeFourteenShowsTheInfoPanels) {
    game().gameMode = 14;
    GetFighterRecord(0)->lookApplied = -1;
    GetFighterRecord(1)->lookApplied = 1;
    EXPECT_EQ(Run(&flow::SceneStateFighterChange, 1000), 120);
    EXPECT_EQ(own_.callCount(), 60u);
    EXPECT_EQ(other_.callCount(), 60u);
    EXPECT_EQ(banner_.callCount(), 0u);
    EXPECT_EQ(bank_.callCount(), 1u) << "only the request whose bank is still to load";
    EXPECT_EQ(motion_.callCount(), 2u);
}

TEST_F(FighterChangeTest, ASkipClearsBothRequestsAndEndsTheState) {
    GetFighterRecord(0)->lookApplied = 1;
    GetFighterRecord(1)->lookApplied = 1;
    GetFighterRecord(1)->controlKind = 0;
    EXPECT_EQ(Run(&flow::SceneStateFighterChange, 1000,
                  [&](int n) {
                      if (n == 12) PressStart(1);
                  }),
              12);
    EXPECT_EQ(game().sceneState, 1);
    EXPECT_EQ(GetFighterRecord(0)->lookApplied, 0);
    EXPECT_EQ(GetFighterRecord(1)->lookApplied, 0);
    EXPECT_EQ(light_->fogEnable, 1u);
}

TEST_F(FighterChangeTest, CharacterNineteenRenewsBothFightersAndSweepsTheCameraEveryFrame) {
    character19_.Returns(1);
    GetFighterRecord(0)->lookApplied = 1;
    StoreFloat(0x820127BC, 1.0f);  // the sweep's target
    StoreFloat(0x82003FB4, 0.5f);  // its rate
    StoreFloat(0x820127B8, 10.0f);
    std::vector<float> sweeps;
    Run(&flow::SceneStateFighterChange, 4, [&](int n) {
        if (n > 0) sweeps.push_back(steps().sweep);
    });
    ASSERT_GE(options_.callCount(), 2u);
    EXPECT_EQ(options_.calls()[1], std::make_tuple(fight::kFighterRecord1Address, 1, -1, -1));
    EXPECT_EQ(spawn_.callCount(), 2u);
    EXPECT_EQ(setup_.callCount(), 1u) << "the character-19 camera instead of the command";
    EXPECT_EQ(command_.callCount(), 0u);
    // With no camera child the sweep value is left as the set-up put it.
    EXPECT_EQ(sweeps, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(FighterChangeTest, TheCharacterNineteenSweepEasesTowardItsTargetAndAimsAtTheFighter) {
    character19_.Returns(1);
    GetFighterRecord(0)->lookApplied = 1;
    StoreFloat(0x820127BC, 1.0f);   // the sweep's target
    StoreFloat(0x82003FB4, 0.5f);   // its rate (and the aim's lift)
    StoreFloat(0x820127B8, 0.3f);   // the largest step
    StoreFloat(0x820127B4, 2.0f);   // side 0: the focus height from this, less the sweep
    StoreFloat(0x820127B0, 8.0f);   // the focus x the sweep heads for
    StoreFloat(0x82000950, 0.25f);  // at this rate
    StoreFloat(0x820127AC, 1.5f);   // at most this a frame
    // Camera child 5 of the camera record, and its aim (slot 17).
    const GuestAddress aimSlot = 0x90FF0000;
    FakeRoutine<void(GuestAddress, float, float, float)> aim(aimSlot);
    const GuestAddress node = PlaceObject(
        PlaceVtable(std::initializer_list<GuestAddress>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, aimSlot})),
        0x200);
    const GuestAddress childSlot = 0x90FF0010;
    FakeRoutine<GuestAddress(GuestAddress, int32_t)> child(childSlot);
    child.Returns(node);
    Store32(camera::kCameraControllersAddress, PlaceVtable({0, 0, 0, 0, 0, childSlot}));
    GetFighterRecord(0)->position[0] = 3.0f;
    GetFighterRecord(0)->position[1] = 4.0f;
    GetFighterRecord(0)->position[2] = 5.0f;
    Run(&flow::SceneStateFighterChange, 3);
    // Frame 0: 0 + min((1 - 0) * 0.5, 0.3) = 0.3; frame 1 the set-up puts it
    // back to 0 and the sweep makes it 0.3 again; frame 2: 0.3 + 0.3 = 0.6.
    EXPECT_FLOAT_EQ(steps().sweep, 0.6f);
    const camera::CameraNode& n = *GuestPtr<camera::CameraNode>(node);
    EXPECT_FLOAT_EQ(n.targetYaw, 2.0f - 0.6f);
    ASSERT_EQ(aim.callCount(), 3u);
    EXPECT_EQ(aim.calls().back(), std::make_tuple(node, 3.0f, 4.5f, 5.0f));
}

TEST_F(FighterChangeTest, TheFogComesBackWhenTheRestartSequenceLeavesTheState) {
    GetFighterRecord(0)->lookApplied = 1;
    Run(&flow::SceneStateFighterChange, 5);
    ASSERT_EQ(game().sceneState, 12);
    ASSERT_EQ(light_->fogEnable, 0u);
    // The restart sequence's last frame restarts the fighters, which sets
    // state 0 through the match restart.
    ReadyFightersForReset();
    Store32(camera::kActiveCameraControllerAddress, Alloc(0x400));
    FakeRoutine<void(int32_t)> stopAll{&sound::StopAllPlayerSounds};
    FakeRoutine<void()> sides{&flow::AssignPlayerSides};
    game().restartWord = 1;
    game().restartFrames = flow::kRestartSequenceFrames;
    EXPECT_EQ(flow::RunRestartSequence(), 0);
    EXPECT_EQ(game().sceneState, 0);
    EXPECT_EQ(light_->fogEnable, 1u);
    light_->fogEnable = 0;
    game().sceneState = 3;
    flow::SetSceneState(5, -1);
    EXPECT_EQ(light_->fogEnable, 0u) << "put back once only";
}

TEST_F(FighterChangeTest, AFogSavedOffStaysOff) {
    light_->fogEnable = 0;
    GetFighterRecord(0)->lookApplied = 1;
    Run(&flow::SceneStateFighterChange, 5);
    flow::SetMatchPhase(2);
    EXPECT_EQ(light_->fogEnable, 0u);
}

// ---- the special bout (13) ----------------------------------------------------------

class SpecialBoutTest : public ChangeScenesTest {
protected:
    SpecialBoutTest() {
        game().sceneState = 13;
        StoreFloat(0x8200B80C, 400.0f);  // the state's length
        sound_.Returns(1);
        rule_.Returns(1);
        stage_.Returns(1);
        popUp_.Invokes([](uint32_t, GuestAddress watched) { Store32(watched, 0xFFFFFFFFu); });
    }
    flow::ModeControl& modes() { return *flow::GetModeControl(); }
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(int32_t)> stopAll_{&sound::StopAllPlayerSounds};
    FakeRoutine<void()> short10_{&fight::ClearGameStateShort10};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void(uint32_t, GuestAddress)> popUp_{&text::StartHudObject};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestPtr<FighterRecord>)> round_{&fight::ResetFighterForRound};
    FakeRoutine<int32_t(int32_t)> resources_{&fight::LoadModeResources};
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> look_{&fight::SetFighterLookAndCommit};
    FakeRoutine<int32_t()> sound_{&fight::IsModeSceneReady};
    FakeRoutine<int32_t(GuestPtr<FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(int32_t)> parameters_{&fight::ApplyModeParameters};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestAddress, float, float, float, float)> roundParams_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> spawn_{&fight::SpawnModeObjectSet};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void(int32_t, int32_t)> select_{&progress::SelectStage};
    FakeRoutine<int32_t()> stage_{&progress::IsStageReady};
    FakeRoutine<void(float)> level_{&sound::SetEffectLevelClamped};
    FakeRoutine<void(int32_t, int32_t, int32_t)> music_{&sound::PlayMusicForMode};
    FakeRoutine<void()> defaults_{&fight::LoadModeDefaultsFromTable};
    FakeRoutine<void()> forward_{&fight::ForwardToParamReset};
    FakeRoutine<void()> nextBout_{&flow::ResetForNextBout};
};

TEST_F(SpecialBoutTest, ThePopUpThatNeverClosesHoldsPhaseZeroForSixHundredFramesThenTheStateGoesOn) {
    popUp_.Invokes([](uint32_t, GuestAddress) {});
    guest::testing::LogCapture log("game");
    std::vector<int32_t> counts;
    Run(&flow::SceneStateSpecialBout, 599, [&](int) { counts.push_back(steps().step); });
    EXPECT_EQ(steps().step, 0);
    EXPECT_EQ(game().stateFrames, 1) << "held at 1";
    EXPECT_EQ(resources_.callCount(), 0u);
    EXPECT_TRUE(log.CategoryLines().empty());
    game().stateFrames = game().stateFrames + 1;
    flow::SceneStateSpecialBout();
    EXPECT_EQ(steps().step, 1);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_NE(log.CategoryLines()[0].text.find("the pop-up to close"), std::string::npos);
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(look_.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 19, 0));
}

TEST_F(SpecialBoutTest, AnOpponentThatNeverPassesItsRuleHoldsPhaseOneForSixHundredFrames) {
    rule_.Returns(0);
    guest::testing::LogCapture log("game");
    Run(&flow::SceneStateSpecialBout, 600);
    EXPECT_EQ(steps().step, 1);
    EXPECT_EQ(parameters_.callCount(), 0u);
    game().stateFrames = game().stateFrames + 1;
    flow::SceneStateSpecialBout();
    EXPECT_EQ(steps().step, 2);
    EXPECT_EQ(parameters_.callCount(), 1u);
    EXPECT_EQ(modes().popupDone, 1);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(SpecialBoutTest, TheCounterWaitsAt181WhileStageElevenLoadsAndTheMusicFollows) {
    int loadingCalls = 0;  // the stage reports loading for five calls after its selection
    std::vector<int32_t> seen;
    stage_.Invokes([&]() {
        if (select_.callCount() == 1 && loadingCalls < 5) {
            ++loadingCalls;
            return 0;
        }
        return 1;
    });
    Run(&flow::SceneStateSpecialBout, 260, [&](int) {
        if (steps().step == 2) seen.push_back(steps().stepFrames);
    });
    ASSERT_EQ(select_.callCount(), 1u);
    EXPECT_EQ(select_.calls()[0], std::make_tuple(11, 0));
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(music_.calls()[0], std::make_tuple(0x8026, 0, 0));
    ASSERT_EQ(fade_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(fade_.calls()[0]), 1);
    EXPECT_EQ(std::get<0>(fade_.calls()[1]), 2);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 181), 5) << "four held frames and the one that raises it";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 180), 1);
    EXPECT_EQ(spawn_.callCount(), 3u) << "the opponent's objects on counters -1, 0 and 1";
}

TEST_F(SpecialBoutTest, ASkipEndsTheStateIntoTheNextBout) {
    nextBout_.Invokes([this]() { game().sceneState = 0; });
    GetFighterRecord(0)->controlKind = 0;
    Run(&flow::SceneStateSpecialBout, 40, [&](int n) {
        if (n == 20) PressStart(0);
    });
    EXPECT_EQ(nextBout_.callCount(), 1u);
    EXPECT_EQ(GetFighterRecord(1)->loadState3, 1);
    EXPECT_EQ(defaults_.callCount(), 1u);
    EXPECT_EQ(Load32(flow::kSpecialBoutSetUpAddress), 1u) << "the special bout's win closes the course";
}

// ---- the character scene (10) ---------------------------------------------------------

class CharacterSceneStateTest : public ChangeScenesTest {
protected:
    CharacterSceneStateTest() {
        game().sceneState = 10;
        game().previousState = 6;
        GetFighterRecord(0)->controlKind = 0;
        GetFighterRecord(0)->characterId = 4;
        GetFighterRecord(0)->appearanceSelector = 2;
        start_.Invokes([this](GuestAddress) { game().sceneLength = length_; });
        for (int id = 0; id < flow::kCharacterIdCount; ++id) flow::GetCharacterChoiceTable()->choices[id] = -1;
    }
    void PressSkip() { input::BlockPadRecord(0)->pressed = 0x20; }
    int32_t length_ = 400;
    FakeRoutine<GuestAddress()> release_{&flow::SetInputReleaseFlag};
    FakeRoutine<void()> tasks_{&fight::StartMatchTasks};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void(GuestAddress)> place_{&flow::PlaceFighterForCharacterScene};
    FakeRoutine<void(GuestAddress)> start_{&flow::StartCharacterScene};
    FakeRoutine<void()> sceneCamera_{&camera::SetupCharacterSceneCamera};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t, int32_t)> fighters_{&flow::StartFightersForMatch};
    FakeRoutine<void(int32_t, int32_t)> mode_{&flow::RequestModeChange};
    FakeRoutine<int32_t(GuestAddress, int32_t)> choice_{&flow::GetCharacterChoice};
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> commit_{&fight::SetFighterLookAndCommit};
    FakeRoutine<int32_t(int32_t, uint32_t, uint32_t)> status_{&flow::PickRandomByStatus};
    FakeRoutine<int32_t(int32_t)> entry_{&progress::GetCharacterEntryStatusA};
    FakeRoutine<float()> random_{&framework::RandomFloatA};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> next_{&fight::FindNextAvailableCharacter};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<void(int32_t, int32_t)> stage_{&progress::SelectStage};
    FakeRoutine<int32_t(int32_t)> musicId_{&flow::GetCharacterSceneMusicId};
    FakeRoutine<void(int32_t)> phase_{&flow::SetMatchPhase};
    FakeRoutine<void()> stopMusic_{&sound::StopMusic};
};

TEST_F(CharacterSceneStateTest, TheFirstFrameMarksTheLightsAndAdvancesTheCharactersChoice) {
    game().stateFrames = 0;
    flow::SceneStateCharacterScene();
    EXPECT_EQ(light_->characterSceneFlag, 1u);
    EXPECT_EQ(flow::GetCharacterChoiceTable()->choices[4], 3) << "from the look when no choice is stored";
    EXPECT_EQ(start_.callCount(), 1u);
    EXPECT_EQ(sceneCamera_.callCount(), 1u);
    game().stateFrames = 0;
    game().previousState = 22;
    flow::SceneStateCharacterScene();
    EXPECT_EQ(flow::GetCharacterChoiceTable()->choices[4], 4);
    EXPECT_EQ(place_.callCount(), 1u) << "after the transition the fighter is only placed";
    EXPECT_EQ(start_.callCount(), 1u);
}

TEST_F(CharacterSceneStateTest, ASkipJumpsToTheFadeAndAPressAfterTheFadeBeganChangesNothing) {
    struct Case {
        int pressAt;  // -1 none
        int fadeFrame;
        float colour;
    };
    for (const Case c : {Case{-1, 280, 1.0f}, Case{50, 50, 0.0f}, Case{300, 280, 1.0f}}) {
        fade_.Invokes([](int32_t, int32_t, float, float, float) {});
        std::vector<int> fades;
        fighters_.Invokes([this](int32_t, int32_t) { game().sceneState = 0; });
        int32_t fadeCalls = 0;
        fade_.Invokes([&](int32_t mode, int32_t frames, float r, float, float) {
            EXPECT_EQ(mode, 1);
            EXPECT_EQ(frames, 120);
            EXPECT_EQ(r, c.colour);
            ++fadeCalls;
        });
        int fadeSeen = -1;
        game().sceneState = 10;
        const int end = Run(&flow::SceneStateCharacterScene, 1000, [&](int n) {
            input::BlockPadRecord(0)->pressed = n == c.pressAt ? 0x20u : 0u;
            if (fadeCalls == 1 && fadeSeen < 0) fadeSeen = n - 1;
        });
        EXPECT_EQ(fadeCalls, 1) << c.pressAt;
        EXPECT_EQ(end, 400) << c.pressAt;
        EXPECT_EQ(fadeSeen, c.fadeFrame == 50 ? 280 : c.fadeFrame) << "the count jumps to the fade's start";
    }
}

TEST_F(CharacterSceneStateTest, AnEndFrameBelow120NeverReachesTheFadeStart) {
    length_ = 100;
    fighters_.Invokes([this](int32_t, int32_t) { game().sceneState = 0; });
    EXPECT_EQ(Run(&flow::SceneStateCharacterScene, 1000), 100);
    EXPECT_EQ(fade_.callCount(), 0u) << "the count is past e - 120 from the start: no fade";
    length_ = 100;
    game().sceneState = 10;
    EXPECT_EQ(Run(&flow::SceneStateCharacterScene, 1000,
                  [&](int n) { input::BlockPadRecord(0)->pressed = n == 0 ? 0x4000u : 0u; }),
              100);
    EXPECT_EQ(fade_.callCount(), 0u) << "nor on a skip";
}

TEST_F(CharacterSceneStateTest, TheContinuationKindDecidesTheEnd) {
    struct Case {
        int32_t kind;
        int32_t fighterRestarts, transitions, newGames;
        int32_t rule;  // FindNextAvailableCharacter's, -1 none
    };
    next_.Returns(7);
    random_.Returns(0.5f);
    StoreFloat(0x82006E84, 20.0f);
    entry_.Invokes([](int32_t id) { return id == 10 ? 2 : 0; });
    for (const Case c : {Case{0, 1, 0, 0, -1}, Case{1, 0, 1, 0, -1}, Case{2, 0, 0, 1, -1}, Case{3, 0, 0, 1, 0},
                         Case{4, 0, 0, 1, 2}, Case{5, 0, 0, 1, 1}, Case{6, 0, 0, 0, -1}}) {
        const size_t restarts = fighters_.callCount(), games = phase_.callCount(), nexts = next_.callCount();
        Store32(flow::kCharacterSceneShownAddress, 0);
        game().word2E0 = c.kind;
        game().sceneState = 10;
        game().sceneLength = 400;
        game().stateFrames = 399;
        flow::SceneStateCharacterScene();
        game().stateFrames = 400;
        flow::SceneStateCharacterScene();
        EXPECT_EQ(fighters_.callCount() - restarts, static_cast<size_t>(c.fighterRestarts)) << c.kind;
        // The fighters' restart comes back to the same step: its bout follows
        // the selection instead of the scene again.
        EXPECT_EQ(Load32(flow::kCharacterSceneShownAddress), c.fighterRestarts ? 1u : 0u) << c.kind;
        EXPECT_EQ(game().sceneState == 11 ? 1 : 0, c.transitions) << c.kind;
        if (c.transitions) {
            EXPECT_EQ(game().stateArgument, 22);
        }
        EXPECT_EQ(phase_.callCount() - games, static_cast<size_t>(c.newGames)) << c.kind;
        if (c.rule >= 0) {
            ASSERT_EQ(next_.callCount(), nexts + 1);
            EXPECT_EQ(next_.calls().back(), std::make_tuple(4, c.rule, 3));
        }
    }
    ASSERT_EQ(look_.callCount(), 4u);
    EXPECT_EQ(std::get<1>(look_.calls()[0]), 10) << "kind 2 draws a selectable character";
    EXPECT_EQ(std::get<1>(look_.calls()[1]), 7);
    EXPECT_EQ(GetFighterRecord(0)->word4BDC, 2);
}

TEST_F(CharacterSceneStateTest, KindTwoWithOneSelectableCharacterMayDrawTheCurrentOneAndWithNoneDrawsNothing) {
    GetFighterRecord(0)->characterId = 10;
    StoreFloat(0x82006E84, 20.0f);
    random_.Returns(0.5f);
    entry_.Invokes([](int32_t id) { return id == 10 ? 2 : 0; });
    game().word2E0 = 2;
    game().sceneLength = 400;
    game().stateFrames = 400;
    flow::SceneStateCharacterScene();
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(look_.calls()[0]), 10);
    entry_.Returns(0);
    entry_.Invokes({});
    flow::SceneStateCharacterScene();
    EXPECT_EQ(look_.callCount(), 1u) << "no selectable character: nothing";
}

TEST_F(CharacterSceneStateTest, TheShowcaseDemoReturnsToTheTitle) {
    game().attractFlag = 4;
    game().stateFrames = 0;
    flow::SceneStateCharacterScene();
    game().stateFrames = 400;
    flow::SceneStateCharacterScene();
    ASSERT_EQ(mode_.callCount(), 1u);
    EXPECT_EQ(mode_.calls()[0], std::make_tuple(5, 0));
}

// ---- the preset entrance -----------------------------------------------------------

class PresetEntranceTest : public ChangeScenesTest {
protected:
    PresetEntranceTest() {
        game().sceneState = 21;  // whichever id the table gives it
        StoreFloat(0x820075A0, 100.0f);
        hud_.Returns(2);
        sound_.Returns(1);
        rule_.Returns(1);
        nextMatch_.Invokes([this]() { ++prepared_; });
    }
    int prepared_ = 0;
    FakeRoutine<int32_t()> hud_{&text::GetCurrentHudObjectState};
    FakeRoutine<void()> nextMatch_{&flow::PrepareNextMatch};
    FakeRoutine<void()> short10_{&fight::ClearGameStateShort10};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t)> stopAll_{&sound::StopAllPlayerSounds};
    FakeRoutine<int32_t(int32_t)> resources_{&fight::LoadModeResources};
    FakeRoutine<int32_t()> sound_{&fight::IsModeSceneReady};
    FakeRoutine<int32_t(GuestPtr<FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(GuestPtr<FighterRecord>)> adjust_{&fight::ResetFighterPartState};
    FakeRoutine<void(int32_t)> parameters_{&fight::ApplyModeParameters};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestAddress, float, float, float, float)> roundParams_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> spawn_{&fight::SpawnModeObjectSet};
};

TEST_F(PresetEntranceTest, WhileThePopUpOpensNothingOfTheFirstFrameRuns) {
    hud_.Returns(1);
    EXPECT_EQ(Run(&flow::SceneStatePresetEntrance, 20), -1);
    EXPECT_EQ(prepared_, 0);
    EXPECT_EQ(game().stateFrames, -1);
    hud_.Returns(2);
    Run(&flow::SceneStatePresetEntrance, 1);
    EXPECT_EQ(prepared_, 1);
    EXPECT_EQ(game().outcomeCode, 5);
}

TEST_F(PresetEntranceTest,
       TheOtherFightersObjectsAreRenewedInTheFirstThreeFramesOfStepTwoAndModeFourEndsInTheTransition) {
    struct Case {
        int16_t mode;
        int32_t state, argument;
    };
    for (const Case c : {Case{4, 11, 19}, Case{3, 14, -1}}) {
        const size_t spawned = spawn_.callCount();
        game().gameMode = c.mode;
        game().sceneState = 21;
        EXPECT_GE(Run(&flow::SceneStatePresetEntrance, 1000), 100);
        EXPECT_EQ(game().sceneState, c.state);
        EXPECT_EQ(game().stateArgument, c.argument);
        EXPECT_EQ(spawn_.callCount() - spawned, 3u);
    }
    EXPECT_EQ(GetFighterRecord(0)->holdFlag, 0);
    EXPECT_EQ(flow::GetModeControl()->popupDone, 1);
}

TEST_F(PresetEntranceTest, ThePopUpThatNeverOpensAndTheFighterThatNeverGetsReadyEachHoldSixHundredFrames) {
    hud_.Returns(0);
    rule_.Returns(0);
    guest::testing::LogCapture log("game");
    Run(&flow::SceneStatePresetEntrance, 600);
    EXPECT_EQ(steps().step, 1) << "the pop-up's wait gave up on its 600th frame";
    EXPECT_EQ(resources_.callCount(), 1u);
    // The other fighter's wait counted that frame too.
    for (int f = 0; f < 598 && steps().step == 1; ++f) flow::SceneStatePresetEntrance();
    EXPECT_EQ(steps().step, 1);
    flow::SceneStatePresetEntrance();
    EXPECT_EQ(steps().step, 2);
    EXPECT_EQ(log.CategoryLines().size(), 2u);
}

}  // namespace
