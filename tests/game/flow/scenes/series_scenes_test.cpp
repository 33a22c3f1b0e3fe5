// The beaten-opponent series: the wait (16), the next opponent's presentation
// (18) and its set-up (17), each on its own and run through as 16 -> 18 -> 17 -> 2.
#include <functional>

#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_spawns.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/fight/tasks/scene_data.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/series_scenes.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/framework/fade.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/results/list_result_screen.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class SeriesScenesTest : public FlowTest {
protected:
    SeriesScenesTest() {
        game().controllingPlayer = fight::kFighterRecord0Address;
        game().opponentFighter = fight::kFighterRecord1Address;
        StoreFloat(0x82003D0C, 90.0f);  // the intro's length in game time
        input::PadTime()->frameStepFactor = 1.0f;
        GetFighterRecord(1)->loadState3 = 5;
        GetFighterRecord(1)->knockOutState = 7;
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->controlKind = 1;
            GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
        }
    }
    flow::GameState& game() { return *flow::GetGameState(); }

    // Runs the current state's handler frame by frame as the machine does
    // (the count rises before each call) until the state changes or `limit`
    // frames; answers the frame count of the last call, -1 at the limit.
    int Run(int limit, const std::function<void(int)>& each = {}) {
        const int32_t state = game().sceneState;
        game().stateFrames = -1;
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = game().stateFrames + 1;
            if (each) each(game().stateFrames);
            const int32_t n = game().stateFrames;
            Handler(state)();
            if (game().sceneState != state) return n;
        }
        return -1;
    }
    static int32_t (*Handler(int32_t state))() {
        switch (state) {
            case 16:
                return &flow::SceneStateOpponentWait;
            case 18:
                return &flow::SceneStateOpponentIntro;
            case 17:
                return &flow::SceneStateOpponentSetup;
            default:
                return nullptr;
        }
    }

    FakeRoutine<void()> bars_{&frontend::DrawLetterboxBars};
    FakeRoutine<void()> histories_{&flow::ClearFighterHistoriesForMode};
    FakeRoutine<void(GuestAddress)> gauge_{&fight::MarkFighterLifeGaugeOut};
    FakeRoutine<void(float, float, float)> cameraTask_{&camera::StartCameraTask};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> close_{&frontend::CloseTopScreenAlt};
    FakeRoutine<void(GuestAddress)> offset19_{&flow::UpdateCharacter19Offset};
    FakeRoutine<void(GuestAddress, float)> transition_{&render::StartScreenEffectTask};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestPtr<FighterRecord>)> round_{&fight::ResetFighterForRound};
    FakeRoutine<void(GuestAddress)> all_{&fight::ResetFighterAll};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestAddress)> part_{&fight::InitFighterPartBlock};
    FakeRoutine<void(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float)>
        slot_{&fight::ResetMotionSlot};
    FakeRoutine<void(GuestPtr<fight::MotionSlot>)> slots_{&fight::ResetFighterMotionSlots};
    FakeRoutine<void(GuestAddress)> commit_{&fight::CommitFighterLook};
    FakeRoutine<int32_t(camera::ControllerPtr, int32_t, int32_t, GuestAddress, float, float)> setup_{
        &camera::SetupCameraFromDefaults};
    FakeRoutine<void(camera::ControllerPtr, int32_t)> select_{&camera::SelectCameraChild};
    FakeRoutine<void(camera::ControllerPtr, int32_t, float)> weight_{&camera::SetCameraChildWeight};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void(GuestAddress, int32_t)> object_{&fight::SetModeObjectRequest};
    FakeRoutine<void()> cpus_{&flow::StartComputerOpponents};
    FakeRoutine<void(GuestAddress)> clearWord_{&fight::ClearFighterWordAndReset};
    FakeRoutine<void()> tasks_{&fight::StartMatchTasks};
    FakeRoutine<int32_t(int32_t, int32_t)> sound_{&sound::PlayCategory3Sound};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> command_{&camera::RunCameraCommand};
    FakeRoutine<camera::NodePtr(camera::ControllerPtr, int32_t)> switch_{&camera::SwitchCameraChild};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> spawn_{&fight::SpawnModeObjectSet};
    FakeRoutine<void(GuestAddress, int32_t)> level_{&opponent::SetCpuModeLevelOffset};
};

// ---- the wait (16) --------------------------------------------------------------

TEST_F(SeriesScenesTest, TheWaitEndsAfterFrame150AndLowersTheRemainingCountOnceEvenFromZero) {
    struct Case {
        int16_t remaining;
        int holdUntil;  // byte variable 28 of fighter 1 set before this frame; 0 none
        int endFrame;
    };
    for (const Case c : {Case{3, 0, 151}, Case{0, 0, 151}, Case{1, 400, 400}}) {
        game().sceneState = 16;
        game().short102 = c.remaining;
        GetFighterRecord(1)->knockOutState = 7;
        EXPECT_EQ(Run(1000, [&](int n) { GetFighterRecord(1)->byteVariables[28] = n < c.holdUntil ? 1 : 0; }),
                  c.endFrame);
        EXPECT_EQ(game().sceneState, 18);
        EXPECT_EQ(game().short102, c.remaining - 1) << "lowered once, whatever its value";
        EXPECT_EQ(GetFighterRecord(1)->knockOutState, 0) << "the opponent's end code is cleared";
    }
    EXPECT_EQ(offset19_.callCount(), 3u);
}

TEST_F(SeriesScenesTest, TheWaitsFirstFrameSetsUpTheCameraAndClosesTheScreen) {
    game().sceneState = 16;
    game().short134 = 1;
    StoreFloat(0x8200DED4, 0.25f);
    StoreFloat(0x820070E4, 2.0f);
    game().stateFrames = 0;
    flow::SceneStateOpponentWait();
    EXPECT_EQ(game().short134, 0);
    ASSERT_EQ(cameraTask_.callCount(), 1u);
    EXPECT_EQ(cameraTask_.calls()[0], std::make_tuple(0.25f, 2.0f, 2.0f));
    ASSERT_EQ(gauge_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(gauge_.calls()[0]), fight::kFighterRecord1Address);
    EXPECT_EQ(kind_.callCount(), 1u);
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(histories_.callCount(), 1u);
}

TEST_F(SeriesScenesTest, ARestartWordOnFrameZeroSkipsTheSetUpForGood) {
    game().sceneState = 16;
    EXPECT_EQ(Run(300, [&](int n) { game().restartWord = n == 0 ? 1 : 0; }), 151);
    EXPECT_EQ(bars_.callCount(), 151u) << "nothing at all on the held frame";
    EXPECT_EQ(cameraTask_.callCount(), 0u);
    EXPECT_EQ(close_.callCount(), 0u);
}

// ---- the intro (18) ---------------------------------------------------------------

TEST_F(SeriesScenesTest, TheIntroLastsItsLengthAndStoresTheObjectWordOnFrame120) {
    game().sceneState = 18;
    EXPECT_EQ(Run(1000), 90);
    EXPECT_EQ(game().sceneState, 17);
    EXPECT_EQ(object_.callCount(), 0u) << "a state that ends before frame 120 never stores it";
    EXPECT_EQ(round_.callCount(), 1u);
    EXPECT_EQ(all_.callCount(), 2u);
    EXPECT_EQ(commit_.callCount(), 1u);
    ASSERT_EQ(slot_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(slot_.calls()[0]).Address(), fight::kFighterRecord1Address);

    StoreFloat(0x82003D0C, 200.0f);
    game().sceneState = 18;
    EXPECT_EQ(Run(1000), 200);
    ASSERT_EQ(object_.callCount(), 1u);
    EXPECT_EQ(object_.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 3));
}

TEST_F(SeriesScenesTest, TheIntroWaitsForTheOpponentsDataPastItsEnd) {
    game().sceneState = 18;
    EXPECT_EQ(Run(1000, [&](int n) { GetFighterRecord(1)->loadState3 = n < 300 ? 2 : 5; }), 300);
    EXPECT_EQ(cpus_.callCount(), 1u) << "the computer opponents start only once the data is ready";
    EXPECT_EQ(weight_.callCount(), 301u) << "the camera follows all the while";
}

TEST_F(SeriesScenesTest, AHumanPressFromFrameTenEndsTheIntro) {
    game().sceneState = 18;
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->padNumber = 0;
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = 0x8000;
    EXPECT_EQ(Run(1000), 10);
    EXPECT_EQ(game().sceneState, 17);
}

// ---- the set-up (17) --------------------------------------------------------------

TEST_F(SeriesScenesTest, TheSetUpHandsTheComputerItsProgressAndEntersTheFightOnFrame50) {
    struct Case {
        int16_t counting, remaining, total;
        int32_t progress;
    };
    size_t calls = 0;
    for (const Case c : {Case{1, 2, 5, 3}, Case{0, 2, 5, 2}, Case{1, -1, 4, 5}}) {
        game().sceneState = 17;
        game().short100 = c.counting;
        game().short102 = c.remaining;
        game().short104 = c.total;
        EXPECT_EQ(Run(100), 50);
        EXPECT_EQ(game().sceneState, 2);
        ASSERT_EQ(level_.callCount(), ++calls);
        EXPECT_EQ(
            level_.calls().back(),
            std::make_tuple(::game::opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize, c.progress));
    }
    EXPECT_EQ(game().short134, 1);
    EXPECT_EQ(tasks_.callCount(), 3u);
}

// ---- the whole series --------------------------------------------------------------

TEST_F(SeriesScenesTest, TheSeriesRunsFromTheWaitBackToTheFight) {
    game().sceneState = 16;
    game().short100 = 1;
    game().short102 = 3;
    game().short104 = 5;
    std::vector<int32_t> trail{game().sceneState};
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(Run(1000), 0);
        trail.push_back(game().sceneState);
    }
    EXPECT_EQ(trail, (std::vector<int32_t>{16, 18, 17, 2}));
    EXPECT_EQ(game().short102, 2);
    ASSERT_EQ(level_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(level_.calls()[0]), 3);
}

// ---- the finale --------------------------------------------------------------------

class FinaleTest : public SeriesScenesTest {
protected:
    FinaleTest() {
        game().sceneState = 19;  // whichever id the table gives it
        game().gameMode = 1;
        Marks(100.0f, 200.0f, 500.0f);
        StoreFloat(0x82004130, 0.5f);  // the fade level the skip needs
        modes().fade.fadeLevel = 0.8f;
        GetFighterRecord(0)->controlKind = 0;
        GetFighterRecord(0)->padNumber = 0;
        // The fade to white covers the screen 120 frames after it starts.
        fade_.Invokes([this](int32_t mode, int32_t, float, float, float) {
            if (mode == 1) {
                modes().fade.fadeMode = 1;
                coverAt_ = current_ + 120;
            }
        });
    }
    void Marks(float t1, float t2, float t3) {
        StoreFloat(0x820126E8, t1);
        StoreFloat(0x8200A088, t2);
        StoreFloat(0x8200BAF0, t3);
    }
    flow::ModeControl& modes() { return *flow::GetModeControl(); }
    int Finale(int limit, const std::function<void(int)>& each = {}) {
        return Run2(limit, [&](int n) {
            if (coverAt_ >= 0 && n >= coverAt_) modes().fade.fadeLevel = 1.0f;
            if (each) each(n);
        });
    }
    int Run2(int limit, const std::function<void(int)>& each) {
        game().stateFrames = -1;
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = game().stateFrames + 1;
            const int32_t n = game().stateFrames;
            current_ = n;
            each(n);
            const size_t before = mode_.callCount();
            flow::SceneStateFinale();
            if (game().sceneState != 19 || mode_.callCount() != before) return n;
        }
        return -1;
    }
    int coverAt_ = -1;
    int current_ = 0;
    FakeRoutine<int32_t(GuestPtr<FighterRecord>, int32_t, int32_t, int32_t)> variable_{&fight::SetFighterByteVariable};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void(int32_t)> parameters_{&fight::ApplyModeParameters};
    FakeRoutine<void(GuestAddress, float, float, float, float)> roundParams_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(int32_t, int32_t, int32_t)> stopPlayer_{&sound::StopPlayerSounds};
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress)> bank_{&sound::LoadSoundBank};
    FakeRoutine<GuestAddress()> release_{&flow::SetInputReleaseFlag};
    FakeRoutine<void()> forward_{&fight::ForwardToParamReset};
    FakeRoutine<void(GuestAddress)> nameEntry_{&frontend::StartNameEntry};
    FakeRoutine<int32_t(GuestAddress, GuestAddress)> award_{&progress::TryAwardAchievement};
    FakeRoutine<void(int32_t, int32_t)> mode_{&flow::RequestModeChange};
};

TEST_F(FinaleTest, TheFadeAtT3EndsTheStateWhenItCoversAndOffersTheAchievement) {
    EXPECT_EQ(Finale(1000), 620);
    EXPECT_EQ(GetFighterRecord(1)->health, 0.0f);
    ASSERT_EQ(mode_.callCount(), 1u);
    EXPECT_EQ(mode_.calls()[0], std::make_tuple(13, 0));
    EXPECT_EQ(award_.callCount(), 1u);
    EXPECT_EQ(nameEntry_.callCount(), 1u);
    EXPECT_EQ(roundParams_.callCount(), 2u) << "both fighters staged at the centre at t2";
}

TEST_F(FinaleTest, WithT3At756OrAboveTheStateEndsOnFrame756WithoutTheFinalFade) {
    Marks(100.0f, 200.0f, 800.0f);
    EXPECT_EQ(Finale(1000), 756);
    for (const auto& call : fade_.calls()) EXPECT_NE(std::get<0>(call), 1);
}

TEST_F(FinaleTest, APressBeforeFrame10OrAfter635OrDuringAFadeDoesNothing) {
    Marks(100.0f, 200.0f, 800.0f);
    struct Case {
        int pressAt;
        int expectedEnd;
    };
    for (const Case c : {Case{9, 756}, Case{636, 756}, Case{20, 140}, Case{635, 755}}) {
        coverAt_ = -1;
        modes().fade.fadeMode = 0;
        modes().fade.fadeLevel = 0.8f;
        game().sceneState = 19;
        EXPECT_EQ(Finale(1000, [&](int n) { input::BlockPadRecord(0)->pressed = n == c.pressAt ? 0x8000u : 0u; }),
                  c.expectedEnd)
            << c.pressAt;
    }
    // A fade to white already running: the press is not even looked at, and
    // the fade ends the state once it covers the screen.
    coverAt_ = -1;
    modes().fade.fadeMode = 1;
    modes().fade.fadeLevel = 0.8f;
    game().sceneState = 19;
    const size_t fades = fade_.callCount();
    EXPECT_EQ(Finale(1000,
                     [&](int n) {
                         input::BlockPadRecord(0)->pressed = n == 20 ? 0x8000u : 0u;
                         if (n == 300) modes().fade.fadeLevel = 1.0f;
                     }),
              300);
    EXPECT_EQ(fade_.callCount() - fades, 1u) << "only the first frame's fade in";
}

TEST_F(FinaleTest, WhenT1EqualsT2OnlyTheEffectOfT1Happens) {
    Marks(150.0f, 150.0f, 800.0f);
    Finale(1000);
    EXPECT_EQ(roundParams_.callCount(), 0u);
}

TEST_F(FinaleTest, GameModesTwoFourAndSixGoOnThroughTheTransition) {
    for (int16_t gm : {int16_t{2}, int16_t{4}, int16_t{6}}) {
        coverAt_ = -1;
        modes().fade.fadeMode = 0;
        modes().fade.fadeLevel = 0.8f;
        game().sceneState = 19;
        game().gameMode = gm;
        EXPECT_EQ(Finale(1000), 620);
        EXPECT_EQ(game().sceneState, 11);
        EXPECT_EQ(game().stateArgument, 19);
    }
    EXPECT_EQ(mode_.callCount(), 0u);
    EXPECT_EQ(award_.callCount(), 0u);
    EXPECT_EQ(nameEntry_.callCount(), 0u);
    EXPECT_EQ(bank_.callCount(), 3u) << "the sound-bank step at t3";
}

// ---- the player spotlight ---------------------------------------------------------

class SpotlightTest : public SeriesScenesTest {
protected:
    SpotlightTest() {
        game().sceneState = 20;  // whichever id the table gives it
        game().gameMode = 1;
    }
    int Spot(int limit, const std::function<void(int)>& each = {}) {
        game().stateFrames = -1;
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = game().stateFrames + 1;
            const int32_t n = game().stateFrames;
            if (each) each(n);
            const size_t before = fighters_.callCount();
            flow::SceneStatePlayerSpotlight();
            if (game().sceneState != 20 || fighters_.callCount() != before) return n;
        }
        return -1;
    }
    GuestAddress ScreenTask() { return Load32(flow::kDecisionTaskWordAddress); }
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void()> short10_{&fight::ClearGameStateShort10};
    FakeRoutine<void(GuestAddress)> prepare_{&fight::PrepareSpotlightOpponent};
    FakeRoutine<int32_t(int32_t)> variant_{&flow::MapCameraVariant};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(GuestAddress, float, float, float, float)> roundParams_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(uint32_t, GuestPtr<framework::TaskNode>)> endTask_{&fight::EndTaskIfSet};
    FakeRoutine<void(float)> level_{&sound::SetEffectLevelClamped};
    FakeRoutine<void(int32_t, int32_t, int32_t)> music_{&sound::PlayMusicForMode};
    FakeRoutine<void(int32_t)> channels_{&sound::SetSoundChannelParams};
    FakeRoutine<int32_t(GuestAddress)> flags120_{&framework::TestRecordFlags120};
    FakeRoutine<void(GuestAddress)> nameEntry_{&frontend::StartNameEntry};
    FakeRoutine<void(GuestAddress, int32_t)> copy_{&flow::CopyRecordBytesToTable};
    FakeRoutine<uint32_t()> four_{&frontend::IsListResultDone};
    FakeRoutine<uint32_t()> six_{&frontend::IsCharacterCountScreenFinished};
    FakeRoutine<void()> music240_{&flow::StartModeMusicAtFrame240};
    FakeRoutine<void()> course_{&flow::UpdateCourseRecord};
    FakeRoutine<void(int32_t, int32_t)> fighters_{&flow::StartFightersForMatch};
};

TEST_F(SpotlightTest, TheStateEndsAt10800InGameModesWithoutAScreen) {
    EXPECT_EQ(Spot(20000), 10800);
    EXPECT_EQ(game().sceneState, 9);
    EXPECT_EQ(ScreenTask(), 0u) << "no screen task in game mode 1";
    EXPECT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(endTask_.callCount(), 2u) << "the other fighter's two tasks end";
}

TEST_F(SpotlightTest, AHumanSkipsFromFrame300OrFromFrame10WhenTheModeScreenIsReady) {
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->padNumber = 0;
    input::BlockPadRecord(0)->pressed = 0x8000;
    EXPECT_EQ(Spot(20000), 300);
    game().sceneState = 20;
    game().gameMode = 4;
    four_.Returns(0x101);
    EXPECT_EQ(Spot(20000), 10);
    EXPECT_EQ(nameEntry_.callCount(), 1u);
    game().sceneState = 20;
    game().gameMode = 6;
    six_.Returns(0x100);  // only the low byte counts
    EXPECT_EQ(Spot(400), -1);
}

TEST_F(SpotlightTest, GameModeFiveSetsUpOnlyItsScreenAndRestartsTheMatch) {
    game().gameMode = 5;
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->padNumber = 0;
    input::BlockPadRecord(0)->pressed = 0x8000;
    EXPECT_EQ(Spot(20000), 300);
    EXPECT_EQ(fade_.callCount(), 0u);
    EXPECT_EQ(roundParams_.callCount(), 0u);
    EXPECT_EQ(music_.callCount(), 0u);
    EXPECT_EQ(nameEntry_.callCount(), 0u);
    EXPECT_EQ(music240_.callCount(), 301u);
    EXPECT_EQ(fighters_.callCount(), 1u);
    EXPECT_EQ(GetFighterRecord(0)->word4BDC, 1);
    EXPECT_EQ(GetFighterRecord(1)->word4BDC, 1);
}

TEST_F(SpotlightTest, TheScreenTaskIsEndedAtTheEndAndAFailedSpawnLeavesTheWordZero) {
    game().gameMode = 2;
    GuestAddress task = 0;
    EXPECT_EQ(Spot(20000,
                   [&](int n) {
                       if (n == 1) task = ScreenTask();
                   }),
              10800);
    ASSERT_NE(task, 0u);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(task)->command, 1);
    EXPECT_EQ(ScreenTask(), 0u);
    EXPECT_EQ(course_.callCount(), 1u);
    ASSERT_EQ(copy_.callCount(), 1u);

    // A pool with no free node: no task, and the end touches none.
    game().sceneState = 20;
    game().gameMode = 6;
    six_.Returns(1);
    std::vector<GuestPtr<framework::TaskNode>> held;
    while (GuestPtr<framework::TaskNode> n = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0))
        held.push_back(n);
    EXPECT_EQ(Spot(20000), 10800);
    EXPECT_EQ(ScreenTask(), 0u);
}

TEST_F(SpotlightTest, WhileTheRecordFlagsHoldOnFrameOneTheWaitHasNotBegun) {
    flags120_.Returns(1);
    std::vector<int32_t> seen;
    Spot(5, [&](int) { seen.push_back(game().stateFrames); });
    EXPECT_EQ(game().stateFrames, 0) << "held back to 0 after every frame 1";
    flags120_.Returns(0);
    EXPECT_EQ(Spot(20000), 10800);
    EXPECT_EQ(fade_.callCount(), 2u) << "the first frame's set-up runs once per start, not on the held frames";
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 1, 1, 1}));
}

TEST_F(SpotlightTest, TheCharactersWithTheirOwnPlacement) {
    StoreFloat(0x8200ED90, 1.0f);
    StoreFloat(0x820069D8, 2.0f);
    StoreFloat(0x82012764, 3.0f);
    StoreFloat(0x82012768, 4.0f);
    struct Case {
        int16_t character;
        float u, v, w;
    };
    for (const Case c : {Case{3, 1, 0, 0}, Case{11, 0, 2, 3}, Case{23, 0, 0, 4}, Case{5, 0, 0, 0}}) {
        GetFighterRecord(0)->characterId = c.character;
        game().stateFrames = 0;
        flow::SceneStatePlayerSpotlight();
        const auto call = roundParams_.calls().back();
        EXPECT_EQ(std::get<1>(call), c.u);
        EXPECT_EQ(std::get<3>(call), c.v);
        EXPECT_EQ(std::get<4>(call), c.w);
    }
}

}  // namespace
