// The beaten-opponent series: the wait (16), the next opponent's presentation
// (18) and its set-up (17), each on its own and run through as 16 -> 18 -> 17 -> 2.
#include <functional>

#include "flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/match_screens.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/character_scene.h"
#include "game/flow/match_flow.h"
#include "game/flow/scene_kind.h"
#include "game/flow/staged_scenes.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_session.h"
#include "game/render/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"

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
            case 16: return &flow::SceneStateOpponentWait;
            case 18: return &flow::SceneStateOpponentIntro;
            case 17: return &flow::SceneStateOpponentSetup;
            default: return nullptr;
        }
    }

    FakeRoutine<void()> bars_{&fight::DrawLetterboxBars};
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
        EXPECT_EQ(level_.calls().back(),
                  std::make_tuple(opponent::kCpuOpponentRecordsAddress + opponent::kCpuOpponentRecordSize, c.progress));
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

}  // namespace
