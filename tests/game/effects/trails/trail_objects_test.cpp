// The fighter trail objects: the trail command's cases, re-arming and mode
// switches, growth, fading and the end of a trail with its ribbon and history,
// detaching, and the slot numbers the table does not have.
#include <gtest/gtest.h>

#include <vector>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/trails/trail_objects.h"
#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/framework/task_runner.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "trail_fixture.h"

namespace game::effects {
namespace {

using fight::ObjectControl;
using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

class TrailObjectTest : public fight::testing::ObjectTest {
protected:
    TrailObjectTest() {
        testing::InstallTrailImage([this](uint32_t size) { return Alloc(size, 16); });
        fight::BuildSplineBasisTables();
        SpawnedImageData& d = g_spawnedImageData;
        d.polarScaleU = 0.5f, d.polarScaleV = 0.25f, d.sideTurnAngle = 0.25f;
        StoreFloat(image::kRadiansToAngle, 0.159154943f);
        view_->viewMatrix = GuestPtr<framework::Matrix44>(Alloc(sizeof(framework::Matrix44), 16));
        framework::Mat44Identity(view_->viewMatrix);
        ObjectControl()->timeScale = 1.0f;
        for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
            std::memset(HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
            f->trailState = 0;
            f->colourB = 2;
        }
        // The current motion: frame 10 of 30.
        f0->currentSlot = fight::FighterSlot(f0, 0);
        fight::FighterSlot(f0, 0)->clock = 10.0f;
        fight::FighterSlot(f0, 0)->endFrame = 30.0f;
        // Its action window ends at frame 20; without an action record the
        // answer is the image's -1.0.
        action_ = GuestPtr<fight::ActionRecord>(Alloc(sizeof(fight::ActionRecord), 8));
        action_->windowEnd = 20;
        f0->action = action_;
        StoreFloat(fight::kNoValueFloatAddress, -1.0f);
        // The sampled points move along x one unit a frame.
        sample_.Invokes([this](GuestAddress, PointOut a, PointOut b, PointOut axis, GuestAddress) {
            const float x = static_cast<float>(samples_++);
            if (a) *a = Float4{x, 0, 0, 1};
            if (b) *b = Float4{x, 1, 0, 1};
            if (axis) *axis = Float4{0, 1, 0, 0};
        });
    }
    ~TrailObjectTest() override { g_trailImageData = {}; }

    void Frame() { framework::RunTaskList(manager_); }
    GuestPtr<TaskNode> Object(int32_t slot) { return f0->trailSlots[slot].object; }
    GuestPtr<TrailObject> Trail(int32_t slot) { return TrailObjectOf(Object(slot)); }
    static bool Ended(GuestPtr<TaskNode> n) { return framework::IsFreeTask(n); }

    int samples_ = 0;
    GuestPtr<fight::ActionRecord> action_;
    FakeRoutine<decltype(PointSourceOffsetPair)> sample_{&PointSourceOffsetPair};
};

TEST_F(TrailObjectTest, TheTwoWordCommandStartsAnEdgeTrailOrABandOnSlotsFourAndFive) {
    const GuestAddress edge = StartTrail(f0, 3, 0x7FFF, -1, 0, 255, 1, 1.0f);
    ASSERT_NE(edge, 0u);
    GuestPtr<TrailObject> t = Trail(3);
    EXPECT_EQ(t->edgeRibbon.Address(), edge);
    EXPECT_EQ(t->bandRibbon.Address(), 0u);
    EXPECT_EQ(t->flags, kTrailSmoothing | kTrailFollowsState);
    EXPECT_FLOAT_EQ(t->life, 20.0f);  // to the end of the motion
    EXPECT_EQ(t->targetPoints, 10);
    EXPECT_EQ(t->pointCount, 1);
    EXPECT_FLOAT_EQ(t->fadeStep, -0.25f);
    EXPECT_EQ(Object(3)->parent.Address(), f0->trailSlots[3].history.Address());
    EXPECT_EQ(GuestPtr<TaskNode>(edge)->parent.Address(), Object(3).Address());

    const GuestAddress band = StartTrail(f0, 4, 0x7FFF, -1, 0, 255, 1, 1.0f);
    ASSERT_NE(band, 0u);
    GuestPtr<TrailObject> b = Trail(4);
    EXPECT_EQ(b->bandRibbon.Address(), band);
    EXPECT_EQ(b->flags, 0xFu);
    EXPECT_FLOAT_EQ(b->life, 12.0f);  // the action window's end 20, plus 2, from frame 10
    EXPECT_FLOAT_EQ(b->fadeStep, -0.5f);
    EXPECT_FLOAT_EQ(TrailRibbonOf(GuestPtr<TaskNode>(band))->width, 3.0f);
    // Without an action record: the motion's end.
    f0->action = GuestPtr<fight::ActionRecord>();
    StartTrail(f0, 5, 0x7FFF, -1, 0, 255, 1, 1.0f);
    EXPECT_FLOAT_EQ(Trail(5)->life, 20.0f);
}

TEST_F(TrailObjectTest, LivesAndTargetsHaveTheirBounds) {
    struct Case {
        int32_t life, target;
        float expectedLife;
        int16_t expectedTarget;
    } cases[] = {{0, -1, 1.0f, 10}, {7, 20, 7.0f, 14}, {5, 0, 5.0f, 0}, {0x8003, 3, 3.0f, 3}};
    int32_t slot = 6;
    for (const Case& c : cases) {
        ASSERT_NE(StartTrail(f0, slot, c.life, c.target, 1, 255, 0, 1.0f), 0u);
        EXPECT_FLOAT_EQ(Trail(slot)->life, c.expectedLife) << c.life;
        EXPECT_EQ(Trail(slot)->targetPoints, c.expectedTarget) << c.target;
        ++slot;
    }
}

TEST_F(TrailObjectTest, ModeSwitchesKeepTheObjectAndChangeItsRibbon) {
    const GuestAddress edge = StartTrail(f0, 3, 40, 5, 1, 255, 0, 1.0f);
    const GuestPtr<TaskNode> obj = Object(3);
    const GuestAddress band = StartTrail(f0, 3, 40, 5, 2, 255, 0, 1.0f);
    EXPECT_EQ(Object(3).Address(), obj.Address());  // re-armed
    EXPECT_NE(band, 0u);
    EXPECT_EQ(Trail(3)->edgeRibbon.Address(), 0u);
    EXPECT_EQ(GuestPtr<TaskNode>(edge)->state, framework::kTaskStateFinish);  // the edge ribbon ends
    // Mode 3 on a band keeps the band and its width.
    EXPECT_EQ(StartTrail(f0, 3, 40, 5, 3, 255, 0, 1.0f), band);
    EXPECT_FLOAT_EQ(TrailRibbonOf(GuestPtr<TaskNode>(band))->width, 3.0f);
    EXPECT_FLOAT_EQ(Trail(3)->intensity, 1.0f);
}

TEST_F(TrailObjectTest, ModesFromEightMakeOnlyATimedObject) {
    const size_t before = Objects().size();
    EXPECT_EQ(StartTrail(f0, 3, 40, 5, 8, 255, 0, 1.0f), 0u);
    EXPECT_EQ(Object(3).Address(), 0u);
    EXPECT_EQ(f0->trailSlots[3].history.Address(), 0u);
    EXPECT_GT(Objects().size(), before);
}

TEST_F(TrailObjectTest, SlotsOutsideTheTableAreRefused) {
    const uint32_t before = spawned_.UsedUnits();
    for (int32_t slot : {15, 65535, -1, 0x7FFF}) {
        EXPECT_EQ(StartTrail(f0, slot, 40, 5, 1, 255, 0, 1.0f), 0u) << slot;
        EXPECT_FALSE(StartEdgeRibbonTrail(f0, slot, 40, 5, 0, 255, 0, 1.0f)) << slot;
        EXPECT_FALSE(StartBandRibbonTrail(f0, slot, 40, 5, 1, 255, 0, 1.0f, 2.0f)) << slot;
        DetachTrail(f0, slot);
    }
    EXPECT_EQ(spawned_.UsedUnits(), before);
    // Slot 1 opens only for a colour number whose gate is 2 or more.
    EXPECT_EQ(StartTrail(f0, 1, 40, 5, 1, 255, 0, 1.0f), 0u);
    f0->colourB = 5;
    EXPECT_NE(StartTrail(f0, 1, 40, 5, 1, 255, 0, 1.0f), 0u);
}

TEST_F(TrailObjectTest, ATrailGrowsFadesAndEndsWithItsRibbonAndHistory) {
    const uint32_t before = spawned_.UsedUnits();
    const GuestAddress edge = StartTrail(f0, 3, 6, 4, 1, 255, 0, 1.0f);
    ASSERT_NE(edge, 0u);
    GuestPtr<TaskNode> obj = Object(3), history = f0->trailSlots[3].history;
    GuestPtr<TrailObject> t = TrailObjectOf(obj);
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        Frame();
        counts.push_back(t->pointCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 4, 4}));
    EXPECT_GT(TrailRibbonOf(GuestPtr<TaskNode>(edge))->entryCount, 0);
    Frame();  // life 6 runs out: the slot lets go, the fade starts
    EXPECT_EQ(f0->trailSlots[3].object.Address(), 0u);
    EXPECT_FLOAT_EQ(t->intensity, 0.75f);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_TRUE(Ended(obj));
    EXPECT_TRUE(Ended(GuestPtr<TaskNode>(edge)));
    Frame();
    EXPECT_TRUE(Ended(history));
    EXPECT_EQ(f0->trailSlots[3].history.Address(), 0u);
    EXPECT_EQ(spawned_.UsedUnits(), before);
}

TEST_F(TrailObjectTest, ATargetOfZeroShrinksAwayAndShortTrailsDrawNothing) {
    const GuestAddress edge = StartTrail(f0, 3, 3, 0, 1, 255, 0, 1.0f);
    GuestPtr<TaskNode> obj = Object(3);
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(TrailRibbonOf(GuestPtr<TaskNode>(edge))->entryCount, 0);
    }
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(Ended(obj));
}

TEST_F(TrailObjectTest, DetachingLetsTrailsFadeAndTheResetLetsThemEndOnTheirOwn) {
    DetachAllTrails(f0);  // no trails: nothing changes
    StartTrail(f0, 3, 50, 4, 1, 255, 0, 1.0f);
    StartTrail(f0, 9, 50, 4, 1, 255, 0, 1.0f);
    GuestPtr<TaskNode> a = Object(3), b = Object(9);
    Frame();
    DetachTrail(f0, 3);
    EXPECT_EQ(Object(3).Address(), 0u);
    EXPECT_FLOAT_EQ(TrailObjectOf(a)->life, 0.0f);
    EXPECT_EQ(Object(9).Address(), b.Address());
    ResetScriptVariables();
    EXPECT_EQ(Object(9).Address(), 0u);
    Frame();
    EXPECT_FALSE(Ended(b));  // the reset ends no task
    EXPECT_TRUE(Ended(a));   // two samples lost a frame: its length is gone
    // A new command on slot 3 makes a new object.
    StartTrail(f0, 3, 50, 4, 1, 255, 0, 1.0f);
    EXPECT_TRUE(Object(3));
    // Slot 9's trail, no longer in the table, runs out on its own.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(Ended(b));  // nothing was created meanwhile: its node is still free
    DetachAllTrails(f0);
    EXPECT_EQ(Object(3).Address(), 0u);
}

}  // namespace
}  // namespace game::effects
