// The stage-edge awareness: the ring of probe points around the fighter, the
// mask of free directions, the sidestep side and the two position tests.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cpu_fixture.h"
#include "edge_query.h"
#include "game/camera/camera_controller.h"
#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_stage_edge.h"
#include "game/opponent/cpu_step.h"

namespace game::opponent {
namespace {

using testing::CpuTest;
using testing::EdgeQuery;

class StageEdgeTest : public CpuTest {
protected:
    StageEdgeTest() { g_cpuImageData.edgeThreshold = 1.0f; }
    GuestAddress Rec() const { return r0.Address(); }
    // The view sees the line from fighter 0 to fighter 1 with fighter 0 on
    // its left (1) or not (0).
    void ViewSide(int32_t left) {
        f0->position[0] = 2.0f;
        f0->position[2] = 0.0f;
        f1->position[0] = 0.0f;
        f1->position[2] = 0.0f;
        camera::ControllerPtr controller = camera::CameraControllerAt(2);
        controller->blendSet = GuestPtr<camera::CameraBlendSet>(Alloc(sizeof(camera::CameraBlendSet)));
        controller->blendSet->eyePosition.x = 1.0f;
        controller->blendSet->eyePosition.z = left ? 5.0f : -5.0f;
        Store32(camera::kActiveCameraControllerAddress, controller.Address());
    }
    // Starts a new think step for the probe.
    void NextStep() { r0->edgeProbeDone = 0; }

    EdgeQuery edge{f0};
};

TEST_F(StageEdgeTest, RingPointsLieAroundTheBodyTurnedByTheFacing) {
    f0->bodyX = 3.0f;
    f0->rootHeight = 1.5f;
    f0->bodyZ = -4.0f;
    f0->position[0] = 100.0f;  // the world position plays no part in the ring
    for (float yaw : {0.0f, 0.25f, -0.1f}) {
        SCOPED_TRACE(yaw);
        NextStep();
        edge.probes.clear();
        f0->yaw = yaw;
        ProbeStageEdgeRing(Rec());
        ASSERT_EQ(edge.probes.size(), 8u);
        for (int k = 0; k < 8; ++k) {
            // Direction k: 0.5 - k x step turns from the facing.
            const double a = 2.0 * M_PI * (0.5 - 0.125 * k + yaw);
            const EdgeQuery::Point& p = edge.probes[k];
            EXPECT_NEAR(p.x, 3.0 + 2.0 * std::sin(a), 1e-4) << k;
            EXPECT_FLOAT_EQ(p.y, 1.5f) << k;
            EXPECT_NEAR(p.z, -4.0 + 2.0 * std::cos(a), 1e-4) << k;
            EXPECT_FLOAT_EQ(p.w, 1.0f) << k;
        }
    }
}

TEST_F(StageEdgeTest, FreeDirectionsFromTheQuery) {
    struct Case {
        const char* name;
        uint32_t blocked;
        float value;
        uint32_t free;
    } cases[] = {
        {"the middle of a large stage", 0x00, 1.0f, 0xFF},
        {"the edge on side A", 0x0E, 1.0f, 0xF1},
        {"beyond the edge behind", 0x01, 7.5f, 0xFE},
        {"a negative value counts by its magnitude", 0x30, -0.25f, 0xCF},
        {"everything blocked", 0xFF, 0.5f, 0x00},
        {"exactly on the margin is free", 0xFF, 0.0f, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextStep();
        r0->freeDirections = 0x1234;
        edge.blocked = c.blocked;
        edge.blockedValue = c.value;
        ProbeStageEdgeRing(Rec());
        EXPECT_EQ(r0->freeDirections, c.free);
        EXPECT_EQ(r0->edgeProbeDone, 1);
    }
}

TEST_F(StageEdgeTest, SidestepTowardTheFreerSide) {
    struct Case {
        const char* name;
        uint32_t free;
        int32_t viewLeft, side;
    } cases[] = {
        {"only side B free", 0xF1, 0, 1},
        {"only side A free", 0x1F, 1, 2},
        {"a = 1, b = 3", 0xE2, 0, 1},
        {"a = 3, b = 1", 0x4E, 1, 2},
        {"all free, the view sees fighter 0 on the left", 0xFF, 1, 1},
        {"all free, the view sees it on the right", 0xFF, 0, 2},
        {"none free, left", 0x00, 1, 1},
        {"none free, right", 0x00, 0, 2},
        {"only the axis free: a = b = 0", 0x11, 1, 1},
        {"one each", 0x22, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextStep();
        edge.blocked = ~c.free & 0xFFu;
        ViewSide(c.viewLeft);
        EXPECT_EQ(ChooseCpuSidestepSide(Rec()), c.side);
        EXPECT_EQ(r0->freeDirections, c.free);
    }
}

TEST_F(StageEdgeTest, TheViewSideComesFromFighterZeroToFighterOneForEitherRecord) {
    // Fighter 1's controller asks the same question as fighter 0's (every
    // direction free).
    ViewSide(1);
    EXPECT_EQ(ChooseCpuSidestepSide(r1.Address()), 1);
    ViewSide(0);
    r1->edgeProbeDone = 0;
    EXPECT_EQ(ChooseCpuSidestepSide(r1.Address()), 2);
}

TEST_F(StageEdgeTest, TheRingIsProbedOncePerThinkStep) {
    edge.blocked = 0x0E;
    EXPECT_EQ(ChooseCpuSidestepSide(Rec()), 1);
    EXPECT_EQ(ChooseCpuSidestepSide(Rec()), 1);
    EXPECT_EQ(edge.probes.size(), 8u);
    // The stage changes within the step: the mask stays.
    edge.blocked = 0xE0;
    EXPECT_EQ(ChooseCpuSidestepSide(Rec()), 1);
    EXPECT_EQ(edge.probes.size(), 8u);
    // The next think step clears the mark (outside the fight its dispatcher
    // goes no further), and the next call probes again.
    game->sceneState = 5;
    RunCpuThink(f0.Address());
    EXPECT_EQ(r0->edgeProbeDone, 0);
    EXPECT_EQ(ChooseCpuSidestepSide(Rec()), 2);
    EXPECT_EQ(edge.probes.size(), 16u);
}

TEST_F(StageEdgeTest, WithoutAFighterTheProbeKeepsTheOldMask) {
    r0->ownFighter = 0;
    r0->freeDirections = 0x0F;  // a = 3, b = 0
    EXPECT_EQ(ChooseCpuSidestepSide(Rec()), 2);
    EXPECT_EQ(r0->edgeProbeDone, 1);
    EXPECT_EQ(r0->freeDirections, 0x0Fu);
    EXPECT_TRUE(edge.probes.empty());
    // Nor is the position asked for.
    EXPECT_EQ(IsCpuFighterNearStageEdge(Rec()), 0);
    EXPECT_EQ(IsCpuFighterAtStageEdge(Rec()), 0);
    EXPECT_EQ(edge.positionQueries, 0);
}

TEST_F(StageEdgeTest, NearAndAtTheEdgeFromThePositionsValue) {
    struct Case {
        float value;
        int32_t near, at;
    } cases[] = {
        {0.0f, 0, 0}, {0.25f, 1, 0}, {1.0f, 1, 0},  // the bar itself is not past it
        {1.5f, 1, 1}, {-0.5f, 1, 0}, {-3.0f, 1, 1}, {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        edge.positionValue = c.value;
        EXPECT_EQ(IsCpuFighterNearStageEdge(Rec()), c.near) << c.value;
        EXPECT_EQ(IsCpuFighterAtStageEdge(Rec()), c.at) << c.value;
    }
    EXPECT_EQ(edge.positionQueries, 14);
    EXPECT_TRUE(edge.probes.empty());
}

}  // namespace
}  // namespace game::opponent
