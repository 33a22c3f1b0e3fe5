// The replay state: its end (by the playback, the skip, the end frame), the
// followed side, the free camera's weight and the restart word.
#include "../flow_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/fight/ground/ground.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/objects/object_control.h"
#include "game/flow/match/replay.h"
#include "game/flow/scenes/replay_state.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class ReplayStateTest : public FlowTest {
protected:
    ReplayStateTest() {
        game().sceneState = 4;
        game().byte1A = 1;
        game().eventStreamMode = flow::kReplayPlaying;
        StoreFloat(0x82006CC8, 0.5f);  // the blend rate
        more_.Returns(1);
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->controlKind = 1;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    // Runs frames from the state's start until it leaves or `limit` frames; the last frame run.
    int Run(int limit, const std::function<void(int)>& each = {}) {
        game().stateFrames = -1;
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = game().stateFrames + 1;
            if (each) each(f);
            flow::SceneStateReplay();
            if (game().sceneState != 4) return f;
        }
        return -1;
    }
    FakeRoutine<uint32_t()> more_{&flow::StepReplayPlayback};
    FakeRoutine<void(GuestPtr<FighterRecord>, int32_t)> pads_{&fight::ApplyPadAssignments};
    FakeRoutine<void()> bars_{&frontend::DrawLetterboxBars};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> spawn_{&fight::SpawnModeObjectSet};
    FakeRoutine<void(camera::ControllerPtr, int32_t, float)> weight_{&camera::SetCameraChildWeight};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
};

TEST_F(ReplayStateTest, APlaybackThatEndsAtOnceLeavesOnFrameZero) {
    more_.Returns(0);
    for (int i = 0; i < 2; ++i) {
        GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
        fight::FighterStageWord()[i] = 7;
    }
    EXPECT_EQ(Run(10), 0);
    // The first frame put both fighters back on the stage.
    EXPECT_EQ(fight::FighterStageWord()[0], 0);
    EXPECT_EQ(fight::FighterStageWord()[1], 0);
    EXPECT_EQ(game().sceneState, 5);
    EXPECT_EQ(game().eventStreamMode, 0);
    EXPECT_EQ(game().replayFollowSide, 1) << "the first-frame set-up ran";
    EXPECT_EQ(spawn_.callCount(), 3u);
    EXPECT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(game().sceneLength, flow::kReplayEndFrame);
}

TEST_F(ReplayStateTest, AHumanSkipsFromFrameTenUnlessTheRestartWordIsSet) {
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->padNumber = 0;
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = 0x8000;
    EXPECT_EQ(Run(100), 10);
    game().sceneState = 4;
    game().restartWord = 1;
    EXPECT_EQ(Run(100), -1) << "nobody can skip";
    EXPECT_EQ(music_.callCount(), 1u) << "and the music level is left alone";
}

TEST_F(ReplayStateTest, TheFollowToggleAlternatesEveryFrame) {
    pads_.Invokes([](GuestPtr<FighterRecord> f, int32_t) { f->buttonsB = 0x4; });
    std::vector<int32_t> sides;
    Run(4, [&](int f) {
        if (f > 0) sides.push_back(game().replayFollowSide);
    });
    sides.push_back(game().replayFollowSide);
    EXPECT_EQ(sides, (std::vector<int32_t>{0, 1, 0, 1}));
}

TEST_F(ReplayStateTest, TheFreeCameraFadesOutAfterSixtyIdleFramesAndBackWhenSteered) {
    std::vector<float> weights;
    bool steer = false;
    pads_.Invokes([&](GuestPtr<FighterRecord> f, int32_t) { f->buttonsA = steer ? 1u : 0u; });
    Run(80, [&](int f) {
        if (f > 0) weights.push_back(game().replayFreeWeight);
    });
    weights.push_back(game().replayFreeWeight);
    ASSERT_EQ(weights.size(), 80u);
    EXPECT_GT(weights[59], 0.99f) << "towards 1.0 while the idle count is below 60";
    EXPECT_LT(weights[79], 0.01f) << "towards 0.0 from 60 on";
    EXPECT_LT(weights[61], weights[60]);
    steer = true;
    game().stateFrames = 80;
    flow::SceneStateReplay();
    EXPECT_EQ(game().replayIdleFrames, 0);
    EXPECT_GT(static_cast<float>(game().replayFreeWeight), weights[79]);
}

}  // namespace
