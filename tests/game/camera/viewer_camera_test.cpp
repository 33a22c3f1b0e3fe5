// The viewer and tracking camera tasks frame by frame under their camera
// commands, their shots' picks and easing, and the pad nudge.
#include "game/camera/viewer_cameras.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/camera/mounted_cameras.h"
#include "game/flow/match_records.h"
#include "game/input/pad_state.h"
#include "game/camera/view_sides.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "viewer_camera_fixture.h"
#include "game/opponent/cpu_session.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

class ViewerCameraTest : public ViewerCameraWorld {
protected:
    ViewerCameraTest() { random_.Returns(0); }
    void Command(int32_t id) { RunCameraCommand(f0_.Address(), id, 0, 0, 0); }
    void Hold(uint32_t on) { Store32(flow::kSceneKindWordAddress + 32, on); }
    // Starts the tracking task in phase 2 and empties the set's slots whose
    // children neither ignore the bind call nor are pad cameras: the
    // unbinding pass then binds none through its table, so that the frames
    // after the first may do as the last one did. Answers the set.
    BlendSetPtr StartPhaseTwoWithUsualChildren() {
        Command(16);
        AsParent([&] { StartTrackingCameraTask(f0_.Address()); });
        Tracking().requestedPhase = 2;
        Frame();
        EXPECT_EQ(Tracking().appliedPhase, 2);
        const BlendSetPtr set = controller_->blendSet;
        for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
            const NodePtr child = set->children[slot];
            if (!child) continue;
            const GuestAddress bind = VirtualSlotTarget(child.Address(), kSlotBindInput);
            if (bind != GUEST_ADDRESS_OF(CameraIgnoreInput) && bind != GUEST_ADDRESS_OF(PadCameraBindInput))
                set->children[slot] = NodePtr();
        }
        return set;
    }
    // A change to what phase 2's unbinding reads; `unbound`: whether a pad
    // camera's input is still unbound in the frame it is made.
    struct UnbindChange {
        const char* change;
        std::function<void()> make, undo;
        bool unbound;
    };
    // For each change: `settled` frames that unbind `input`, a frame with the
    // change made, and a frame after it is undone, which unbinds it again.
    void ExpectUnbindingFollows(be<uint32_t>& input, const std::vector<UnbindChange>& changes, int settled) {
        for (const UnbindChange& c : changes) {
            SCOPED_TRACE(c.change);
            for (int i = 0; i < settled; ++i) {
                input = 0x1234u;
                Frame();
                ASSERT_EQ(input, 0u);
            }
            input = 0x1234u;
            c.make();
            Frame();
            EXPECT_EQ(input, c.unbound ? 0u : 0x1234u);
            c.undo();
            Frame();
            EXPECT_EQ(input, 0u) << "unbound again once the change is undone";
        }
    }
    FakeRoutine<decltype(opponent::RandomIntRoundRobin)> random_{&opponent::RandomIntRoundRobin};
};

TEST_F(ViewerCameraTest, OneViewerTaskAtATimeAndIdleUnderAnotherCommand) {
    Command(17);
    AsParent([&] { StartViewerCameraTask(f0_.Address()); });
    Frame();
    ASSERT_TRUE(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask)));
    const uint32_t live = LiveTasks();
    AsParent([&] { StartViewerCameraTask(f1_.Address()); });
    EXPECT_EQ(LiveTasks(), live);
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask)));
    EXPECT_EQ(w->pad, 1) << "the first fighter's pad";
    const int32_t age = w->age;
    Command(4);
    Frame();
    EXPECT_EQ(w->age, age) << "nothing changes under another command";
    ASSERT_TRUE(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask))) << "and the task stays";
}

TEST_F(ViewerCameraTest, PhaseOneRunsTheShotTwiceInItsApplyFrame) {
    Command(17);
    AsParent([&] { StartViewerCameraTask(f0_.Address()); });
    Frame();
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask)));
    w->look[0] = 0.0f, w->look[2] = 0.0f, w->pitchTimer = 0;
    Viewer().requestedPhase = 1;
    Frame();
    EXPECT_EQ(Viewer().appliedPhase, 1);
    const float k = g_viewerCameraImageData.follow;
    // The midpoint's x is 0: the look point eases toward 0 from where it
    // started; from 0 it stays (within the dead zone), its z moves twice.
    const float z1 = std::fma(4.0f, k, 0.0f), z2 = std::fma(4.0f - z1, k, z1);
    EXPECT_FLOAT_EQ(w->look[2], z2);
    EXPECT_EQ(w->pitchTimer, 1) << "the timers once";
}

TEST_F(ViewerCameraTest, PhaseTwoDrivesTheFreeCameraWithinItsLimits) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    Command(17);
    AsParent([&] { StartViewerCameraTask(f0_.Address()); });
    NodePtr c0 = CameraGetChild(controller_, 0);
    CameraSetTargetDistance(c0, 6.0f);
    Viewer().requestedPhase = 2;
    Frame();
    NodePtr n7 = Node(7);
    ASSERT_TRUE(n7);
    EXPECT_EQ(Viewer().rates, 1.0f);
    EXPECT_FLOAT_EQ(n7->distanceLimits.max, 6.0f + k.distanceMargin);
    EXPECT_FLOAT_EQ(n7->distanceLimits.min, 5.5f);
    EXPECT_FLOAT_EQ(n7->pitchLimits.max, k.pitchMax);
    EXPECT_FLOAT_EQ(n7->pitchLimits.min, k.pitchMin);
    EXPECT_GE(float(n7->targetLookAt.y), 1.0f);
    // The nudge from the fighter's pad: yaw speed up.
    input::BlockPadRecord(1)->held = 0x400;
    Frame();
    EXPECT_GT(float(n7->yawLimits.speed), 0.0f);
    // Held: only node 7's angle speeds are zeroed; the age runs on, the timers stand.
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask)));
    const int32_t age = w->age, timer = w->pitchTimer;
    Hold(1);
    Frame();
    EXPECT_EQ(float(n7->yawLimits.speed), 0.0f);
    EXPECT_EQ(w->age, age + 1);
    EXPECT_EQ(w->pitchTimer, timer);
    Hold(0);
    // Past the 60-frame window the rates climb from a restart's 0.0 in steps.
    w->age = 60;
    Viewer().rates = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(Viewer().rates, k.rateStep);
}

TEST_F(ViewerCameraTest, TheNudgeBitsAndTheirLimits) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    Command(17);
    NodePtr n = Node(7);
    ASSERT_TRUE(n);
    const GuestAddress bits = Alloc(4);
    const struct {
        uint32_t bits;
        float yawBefore, pitchBefore, yawAfter, pitchAfter;
    } cases[] = {
        {0, 0.004f, 0.004f, 0.0f, 0.002f},
        {0x400, -0.004f, 0.0f, k.yaw1, 0.0f},
        {0x400 | 0x800, 0.004f, 0.0f, std::max(-k.yaw1, k.speedMin), 0.0f},
        {0x1000 | 0x2000, 0.0f, -0.004f, 0.0f, std::min(k.yaw1, k.speedMax)},
        {0x400, 0.0099f, 0.0f, k.speedMax, 0.0f},
    };
    for (const auto& c : cases) {
        Store32(bits, c.bits);
        CameraSetYawSpeed(n, c.yawBefore);
        CameraSetPitchSpeed(n, c.pitchBefore);
        CameraSetDistanceSpeed(n, 2.0f);
        ApplyCameraNudgeInput(n, bits);
        EXPECT_FLOAT_EQ(CameraGetYawSpeed(n), c.yawAfter) << c.bits;
        EXPECT_FLOAT_EQ(CameraGetPitchSpeed(n), c.pitchAfter) << c.bits;
        EXPECT_FLOAT_EQ(CameraGetDistanceSpeed(n), float(2.0 * k.decay));
    }
    // No pad record: no bits.
    CameraSetYawSpeed(n, 0.004f);
    ApplyCameraNudgeInput(n, 0);
    EXPECT_EQ(CameraGetYawSpeed(n), 0.0f);
}

TEST_F(ViewerCameraTest, TheViewerShotsPicks) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    Command(17);
    GuestPtr<ViewerCameraWork> w(Alloc(sizeof(ViewerCameraWork)));
    NodePtr n5 = Node(5);
    ASSERT_TRUE(n5);
    // A pitch pick: the pick rates and the ramp restarted; then the ramp climbs.
    w->pitchTimer = 481, w->ramp = 0.03f;
    UpdateViewerCameraShot(w);
    EXPECT_EQ(w->pitchTimer, 0);
    EXPECT_EQ(w->ramp, 0.0f);
    EXPECT_FLOAT_EQ(n5->angleRate, k.pickRates);
    EXPECT_FLOAT_EQ(n5->targetPitch, k.pitch0);
    UpdateViewerCameraShot(w);
    EXPECT_FLOAT_EQ(w->ramp, k.rampStep);
    // A yaw pick of 0 waits 181 more steps.
    w->yawTimer = 421;
    UpdateViewerCameraShot(w);
    EXPECT_EQ(w->yawTimer, 240);
    // Fighter 1's byte variable 50 turns a follow of fighter 1 into holding still.
    f1_->byteVariables[50] = 1;
    w->followPick = 2;
    UpdateViewerCameraShot(w);
    EXPECT_EQ(w->followPick, 3);
    w->followPick = 1;
    UpdateViewerCameraShot(w);
    EXPECT_EQ(w->followPick, 1) << "only fighter 0's byte stops a follow of fighter 0";
}

// Whatever the follow pick, the child-5 node looks at the point the frame
// left in the work record: eased on some axes, within the dead zone on
// others, its height clamped, or held still.
TEST_F(ViewerCameraTest, TheShotsNodeLooksAtTheLookPointTheFrameStored) {
    Command(17);
    AsParent([&] { StartViewerCameraTask(f0_.Address()); });
    Viewer().requestedPhase = 2;
    Frame();
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(Task(GUEST_ADDRESS_OF(UpdateViewerCameraTask)));
    const NodePtr five = Node(5);
    ASSERT_TRUE(five);
    struct Case {
        int32_t follow;
        float look[3];
        bool moves[3];
    };
    // Fighter 0 at (4, 1, 2), fighter 1 at (-4, 1, 6), their midpoint (0, 1, 4).
    const Case cases[] = {
        {0, {0.01f, 30.0f, 1.0f}, {false, true, true}},    // x within the dead zone, y above the ceiling
        {1, {4.0f, 0.2f, -3.0f}, {false, true, true}},     // y below the floor
        {2, {-1.0f, 1.01f, 6.02f}, {true, false, false}},  // y and z within the dead zone
        {3, {7.0f, -2.0f, 9.0f}, {false, false, false}},   // held still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        w->followPick = c.follow;
        for (int a = 0; a < 3; ++a) w->look[a] = c.look[a];
        Frame();
        ASSERT_EQ(w->followPick, c.follow);
        EXPECT_EQ(float(five->targetLookAt.x), float(w->look[0]));
        EXPECT_EQ(float(five->targetLookAt.y), float(w->look[1]));
        EXPECT_EQ(float(five->targetLookAt.z), float(w->look[2]));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(float(w->look[a]) != c.look[a], c.moves[a]) << "axis " << a;
    }
}

TEST_F(ViewerCameraTest, TheTrackingTaskEasesTowardTheFocusAndEndsUnderAnotherCommand) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    Command(16);
    AsParent([&] { StartTrackingCameraTask(f0_.Address()); });
    AimTrackingCamerasAtFighter(0);
    EXPECT_EQ(Tracking().restart, 1);
    Frame();
    GuestPtr<framework::TaskNode> task = Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask));
    ASSERT_TRUE(task);
    GuestPtr<TrackingCameraWork> w = TrackingCameraWorkOf(task);
    EXPECT_EQ(Tracking().restart, 0);
    // From the origin by K_follow of the gap per frame (x: 4.0).
    EXPECT_FLOAT_EQ(w->look[0], std::fma(4.0f, k.follow, 0.0f));
    EXPECT_GE(float(w->look[1]), k.lookYMin);
    // Held frames still ease.
    Hold(1);
    const float x = w->look[0];
    Frame();
    EXPECT_GT(float(w->look[0]), x);
    Hold(0);
    // Character 24 has no ceiling on the look point's height.
    f0_->characterId = 24;
    w->look[1] = 50.0f;
    Frame();
    EXPECT_GT(float(w->look[1]), k.lookYMax);
    f0_->characterId = 0;
    // Another command: the task only ends.
    Command(4);
    const float before = w->look[0];
    Frame();
    EXPECT_EQ(float(w->look[0]), before);
    Frame();
    EXPECT_FALSE(Task(GUEST_ADDRESS_OF(UpdateTrackingCameraTask)));
    EXPECT_EQ(Tracking().running, 0);
}

// Phase 2 unbinds every child each frame: the pad cameras' own bind runs
// directly while their class table holds it, and a bind put in its place is
// called through the table with the same arguments instead.
TEST_F(ViewerCameraTest, PhaseTwoUnbindsThePadCamerasDirectlyOrThroughAReplacedBind) {
    Command(16);
    AsParent([&] { StartTrackingCameraTask(f0_.Address()); });
    Tracking().requestedPhase = 2;
    Frame();
    ASSERT_EQ(Tracking().appliedPhase, 2);
    // The set's children whose class binds through the pad cameras' bind.
    std::vector<GuestAddress> pads;
    for (int32_t slot = 0; slot < int32_t(kBlendSetChildCount); ++slot) {
        const NodePtr child = BlendSetGetChild(controller_->blendSet, slot);
        if (child && VirtualSlotTarget(child.Address(), kSlotBindInput) == GUEST_ADDRESS_OF(PadCameraBindInput))
            pads.push_back(child.Address());
    }
    ASSERT_GE(pads.size(), 2u);
    EXPECT_NE(std::find(pads.begin(), pads.end(), Node(5).Address()), pads.end());
    EXPECT_NE(std::find(pads.begin(), pads.end(), Node(7).Address()), pads.end());
    auto input = [](GuestAddress n) -> be<uint32_t>& { return GuestPtr<PadCamera>(n)->inputRecord; };
    for (GuestAddress n : pads) input(n) = 0x1234u;
    Frame();
    for (GuestAddress n : pads) EXPECT_EQ(input(n), 0u);
    FakeRoutine<decltype(PadCameraBindInput)> bind(&PadCameraBindInput);
    for (GuestAddress n : pads) input(n) = 0x1234u;
    Frame();
    ASSERT_EQ(bind.callCount(), pads.size());
    for (size_t i = 0; i < pads.size(); ++i) {
        EXPECT_EQ(input(pads[i]), 0x1234u) << "the replacement runs instead";
        EXPECT_EQ(std::get<0>(bind.calls()[i]).Address(), pads[i]);
        EXPECT_EQ(std::get<1>(bind.calls()[i]), 0u);
    }
}

// Phase 2's unbinding follows the set and the class tables as they stand in
// each frame, whatever the frames before found there: a slot emptied, a child
// moved to another slot, a child given another class table, and a class
// table whose bind entry changed.
TEST_F(ViewerCameraTest, PhaseTwoUnbindsTheChildrenAsTheSetAndTheirTablesStandThatFrame) {
    const BlendSetPtr set = StartPhaseTwoWithUsualChildren();
    ASSERT_EQ(Tracking().appliedPhase, 2);
    // Child 5, a pad camera the frame itself leaves alone in phase 2 (child 7
    // must stay in its slot for the phase to run).
    const NodePtr five = Node(5);
    ASSERT_TRUE(five);
    ASSERT_EQ(set->children[5], five);
    int32_t empty = -1;
    for (int32_t slot = 0; slot < int32_t(kBlendSetChildCount) && empty < 0; ++slot)
        if (!set->children[slot]) empty = slot;
    ASSERT_GE(empty, 0);
    const GuestAddress padTable = Load32(five.Address());
    const GuestAddress bindEntry = padTable + 4 * kSlotBindInput;
    ASSERT_EQ(Load32(bindEntry), GUEST_ADDRESS_OF(PadCameraBindInput));
    be<uint32_t>& input = GuestPtr<PadCamera>(five.Address())->inputRecord;
    ExpectUnbindingFollows(
        input,
        {
            {"slot emptied", [&] { set->children[5] = NodePtr(); }, [&] { set->children[5] = five; }, false},
            {"moved to an empty slot", [&] { set->children[5] = NodePtr(), set->children[empty] = five; },
             [&] { set->children[empty] = NodePtr(), set->children[5] = five; }, true},
            {"another class table", [&] { Store32(five.Address(), CameraNodeClassTable()); },
             [&] { Store32(five.Address(), padTable); }, false},
            {"bind entry changed", [&] { Store32(bindEntry, GUEST_ADDRESS_OF(CameraIgnoreInput)); },
             [&] { Store32(bindEntry, GUEST_ADDRESS_OF(PadCameraBindInput)); }, false},
        },
        1);
}

// Held phase-2 frames unbind the children of the set of the controller
// active that frame, whatever controller and set the frames before it had.
TEST_F(ViewerCameraTest, HeldPhaseTwoUnbindsTheChildrenOfTheControllerActiveThatFrame) {
    const BlendSetPtr set = StartPhaseTwoWithUsualChildren();
    ASSERT_EQ(Tracking().appliedPhase, 2);
    Hold(1);
    const NodePtr five = Node(5);
    ASSERT_TRUE(five);
    be<uint32_t>& input = GuestPtr<PadCamera>(five.Address())->inputRecord;
    const ControllerPtr other = CameraControllerAt(1);
    ASSERT_NE(other, controller_);
    ExpectUnbindingFollows(
        input,
        {
            {"a controller without a set active",
             [&] { other->blendSet = BlendSetPtr(), Store32(kActiveCameraControllerAddress, other.Address()); },
             [&] { Store32(kActiveCameraControllerAddress, controller_.Address()); }, false},
            {"another controller with the same set active",
             [&] { other->blendSet = set, Store32(kActiveCameraControllerAddress, other.Address()); },
             [&] { Store32(kActiveCameraControllerAddress, controller_.Address()); }, true},
            {"the controller's set word emptied", [&] { controller_->blendSet = BlendSetPtr(); },
             [&] { controller_->blendSet = set; }, false},
        },
        2);
}

TEST_F(ViewerCameraTest, WithoutAControllingFighterTheTrackingNodesLookAtTheFallback) {
    Command(16);
    flow::GetGameState()->controllingPlayer = 0;
    AimTrackingCamerasAtFighter(0);
    for (int32_t slot : {5, 7}) {
        NodePtr n = Node(slot);
        ASSERT_TRUE(n);
        EXPECT_EQ(float(n->targetLookAt.x), 0.0f);
        EXPECT_FLOAT_EQ(n->targetLookAt.y, g_viewerCameraImageData.reach);
        EXPECT_FLOAT_EQ(n->targetPitch, g_viewerCameraImageData.trackPitch);
    }
    // A tracking yaw pick of 0 waits 121 more steps.
    GuestPtr<TrackingCameraWork> w(Alloc(sizeof(TrackingCameraWork)));
    w->yawTimer = 421;
    UpdateTrackingCameraShot(w);
    EXPECT_EQ(w->yawTimer, 300);
}

}  // namespace
}  // namespace game::camera::testing
