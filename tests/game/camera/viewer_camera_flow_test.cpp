// The viewer and tracking cameras reached the scene flow's way: game mode
// 10's round start ending into the fight (command 17, the viewer task and its
// restart), a phase 2 request and 120 frames; the character scene's placement
// in game mode 9 (command 16 and the tracking pair); and 600 frames of either
// task allocating nothing.
#include <atomic>

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/camera/viewer_cameras.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/progress/match_clock.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"
#include "viewer_camera_fixture.h"
#include "game/sound/music.h"

namespace viewer_camera_flow_testing {

std::atomic<long> g_guestAllocations{0};

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingViewerCameraAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingViewerCameraAllocationHook);

}  // namespace viewer_camera_flow_testing

namespace game::camera::testing {
namespace {

class ViewerCameraFlowTest : public ViewerCameraWorld {
protected:
    ViewerCameraFlowTest() {
        flow::GameState& game = *flow::GetGameState();
        game.attractFlag = 0;
        game.restartWord = 0;
    }
    // Game mode 10's round start on the frame it ends, run by the parent task.
    void EndModeTenRoundStart() {
        flow::GameState& game = *flow::GetGameState();
        game.gameMode = 10;
        game.sceneState = 1;
        game.sceneLength = 120;
        game.stateFrames = 120;
        AsParent([] { flow::SceneStateRoundStart(); });
    }
    // One frame of the fight state, which in game mode 10 asks the viewer
    // camera to apply its phase again on its first frame; the music, the
    // clocks and the referee are not the cameras' and only answer.
    void FightFrame(int32_t frame) {
        using guest::testing::FakeRoutine;
        FakeRoutine<decltype(sound::SetMusicVolume)> music(&sound::SetMusicVolume);
        FakeRoutine<decltype(flow::SetSceneKindForMode)> kind(&flow::SetSceneKindForMode);
        FakeRoutine<decltype(fight::SetUpMode14Opponent)> opponent(&fight::SetUpMode14Opponent);
        FakeRoutine<decltype(progress::AddClockFrames)> add(&progress::AddClockFrames);
        FakeRoutine<decltype(progress::CountDownClock)> count(&progress::CountDownClock);
        FakeRoutine<decltype(flow::CheckRoundEnd)> referee(&flow::CheckRoundEnd);
        flow::GetGameState()->stateFrames = frame;
        flow::SceneStateFight();
    }
    // The character scene's placement of its fighter in game mode 9.
    void PlaceForCharacterScene() {
        flow::GetGameState()->gameMode = 9;
        AsParent([this] { flow::PlaceFighterForCharacterScene(f0_.Address()); });
    }
    // Counts allocations of `frames` task-list frames, guest and host.
    std::pair<long, long> CountFrames(int frames, uint32_t held) {
        Store32(platform::kAllocationHook,
                GUEST_ADDRESS_OF(viewer_camera_flow_testing::CountingViewerCameraAllocationHook));
        viewer_camera_flow_testing::g_guestAllocations = 0;
        guest::testing::StartCountingHostAllocations();
        for (int i = 0; i < frames; ++i) {
            input::BlockPadRecord(1)->held = (i / 50) % 2 ? held : 0u;
            Frame();
        }
        const long host = guest::testing::StopCountingHostAllocations();
        Store32(platform::kAllocationHook, 0);
        return {viewer_camera_flow_testing::g_guestAllocations.load(), host};
    }
};

TEST_F(ViewerCameraFlowTest, GameModeTenRunsTheViewerCameraFromTheRoundStartThroughAPhaseTwoRequest) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    EndModeTenRoundStart();
    EXPECT_EQ(flow::GetGameState()->sceneState, 2);
    EXPECT_EQ(*CameraCommandId(), kViewerCameraCommand);
    const GuestPtr<framework::TaskNode> task = Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask));
    ASSERT_TRUE(task);
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(task);
    EXPECT_EQ(w->pad, 1);
    EXPECT_EQ(Viewer().restart, 1);  // RestartViewerCamera
    Frame();
    EXPECT_EQ(Viewer().restart, 0);
    EXPECT_EQ(Viewer().appliedPhase, Viewer().requestedPhase);
    // The fight's first frame asks again.
    FightFrame(0);
    EXPECT_EQ(Viewer().restart, 1);
    Frame();
    EXPECT_EQ(Viewer().restart, 0);

    NodePtr c0 = CameraGetChild(controller_, 0);
    CameraSetTargetDistance(c0, 6.0f);
    Viewer().requestedPhase = 2;
    NodePtr n7 = Node(7);
    ASSERT_TRUE(n7);
    const int32_t age = w->age;
    for (int i = 0; i < 120; ++i) {
        input::BlockPadRecord(1)->held = i >= 30 && i < 40 ? 0x400u : 0u;
        FightFrame(i + 1);
        Frame();
        SCOPED_TRACE(i);
        ASSERT_EQ(Viewer().appliedPhase, 2);
        EXPECT_EQ(Shown(), 7);
        EXPECT_GE(float(n7->targetLookAt.y), 1.0f);
        EXPECT_FLOAT_EQ(n7->distanceLimits.max, 6.0f + k.distanceMargin);
        EXPECT_FLOAT_EQ(n7->distanceLimits.min, 5.5f);
        EXPECT_FLOAT_EQ(n7->pitchLimits.max, k.pitchMax);
        EXPECT_FLOAT_EQ(n7->pitchLimits.min, k.pitchMin);
        if (i >= 30 && i < 40) {
            EXPECT_GT(float(n7->yawLimits.speed), 0.0f);
        } else if (i >= 41) {
            EXPECT_EQ(float(n7->yawLimits.speed), 0.0f);
        }
    }
    EXPECT_EQ(w->age, age + 120);
    EXPECT_EQ(Viewer().rates, 1.0f);  // the apply's 1.0, never above
    // The next round's fight asks for the phase again: the apply sets the
    // rates to 1.0; from 0.0, past the first 60 frames, they climb by their step.
    FightFrame(0);
    Frame();
    EXPECT_FLOAT_EQ(Viewer().rates, 1.0f);  // the apply itself sets 1.0
    Viewer().rates = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(Viewer().rates, k.rateStep);
}

TEST_F(ViewerCameraFlowTest, TheCharacterScenePlacementStartsTheTrackingPairUnderCommandSixteen) {
    PlaceForCharacterScene();
    EXPECT_EQ(*CameraCommandId(), kTrackingCameraCommand);
    const GuestPtr<framework::TaskNode> task = Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask));
    ASSERT_TRUE(task);
    EXPECT_EQ(Tracking().restart, 1);  // AimTrackingCamerasAtFighter
    NodePtr n5 = Node(5), n7 = Node(7);
    ASSERT_TRUE(n5);
    ASSERT_TRUE(n7);
    const Float4 focus = CameraFocusPoint(f0_.Address());
    EXPECT_FLOAT_EQ(n7->targetLookAt.x, focus.x);
    EXPECT_FLOAT_EQ(n5->targetLookAt.z, focus.z);
    Tracking().requestedPhase = 2;
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(Tracking().appliedPhase, 2);
    EXPECT_EQ(Shown(), 7);
    EXPECT_FLOAT_EQ(n7->distanceLimits.max, g_viewerCameraImageData.freeFar);
    // Another command ends the task.
    RunCameraCommand(f0_.Address(), 4, 0, 0, 0);
    Frame();
    Frame();
    EXPECT_FALSE(Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask)));
}

TEST_F(ViewerCameraFlowTest, SixHundredFramesOfEitherTaskAllocateNothing) {
    EndModeTenRoundStart();
    Viewer().requestedPhase = 2;
    Frame();  // neighbours not built yet are reported on the first call
    auto viewer = CountFrames(600, 0x400 | 0x1000);
    EXPECT_EQ(viewer.first, 0);
    EXPECT_EQ(viewer.second, 0);
    Viewer().requestedPhase = 1;
    Frame();
    viewer = CountFrames(600, 0);
    EXPECT_EQ(viewer.first, 0);
    EXPECT_EQ(viewer.second, 0);

    PlaceForCharacterScene();
    Frame();
    Frame();
    ASSERT_TRUE(Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask)));
    for (int32_t phase : {2, 1}) {
        SCOPED_TRACE(phase);
        Tracking().requestedPhase = phase;
        Frame();
        const auto tracking = CountFrames(600, 0x800 | 0x2000);
        EXPECT_EQ(tracking.first, 0);
        EXPECT_EQ(tracking.second, 0);
    }
    EXPECT_TRUE(Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask)));
}

}  // namespace
}  // namespace game::camera::testing
