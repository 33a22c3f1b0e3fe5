// The blend set: slots and weights, the dominant child, the position blend,
// the per-view update and the two evaluation passes.
#include <cmath>

#include "camera_fixture.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_quat.h"

namespace game::camera::testing {
namespace {

constexpr float kTol = 1e-5f;

using BlendSetTest = CameraTest;

TEST_F(BlendSetTest, SlotsAndWeights) {
    BlendSetPtr set = NewBlendSet();
    NodePtr child = Child(0, 0, 0, 0, 0, 0, 0.5f);
    BlendSetSetChild(set, 2, child);
    BlendSetSetChild(set, 8, child);
    BlendSetSetChild(set, -1, child);
    EXPECT_EQ(BlendSetGetChild(set, 2).Address(), child.Address());
    EXPECT_EQ(Load32(set.Address() + 244 + 8), child.Address());
    for (int32_t i : {-1, 8, 9, 0}) EXPECT_EQ(BlendSetGetChild(set, i).Address(), 0u) << i;
    struct Case {
        int32_t index;
        float weight, stored;
    } cases[] = {{2, 1.5f, 1.0f}, {2, -0.25f, -0.25f}, {2, 0.0f, 0.0f}, {9, 0.75f, 0.0f}, {0, 0.75f, 0.0f}};
    for (const Case& c : cases) {
        BlendSetSetChildWeight(set, c.index, c.weight);
        EXPECT_FLOAT_EQ(BlendSetGetChildWeight(set, c.index), c.stored) << c.index << " " << c.weight;
    }
    EXPECT_FLOAT_EQ(child->weight, 0.0f);  // index 9 wrote nothing
}

TEST_F(BlendSetTest, DominantChildAndItsClass) {
    BlendSetPtr set = NewBlendSet();
    EXPECT_EQ(BlendSetFindDominantChild(set), 0);
    EXPECT_EQ(BlendSetGetDominantChildClass(set), -1);
    struct Case {
        float weights[8];
        int32_t dominant;
    } cases[] = {
        {{0, 0, 0.5f, 0, 0, 0.5f, 0, 0}, 2},
        {{0, 0.3f, 0, 0, 0.7f, 0, 0, 0}, 4},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{-1.0f, -0.5f, 0, 0, 0, 0, 0, 0}, 0},
        {{0.25f, 0.25f, 0.25f, 0.25f, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 8; ++i) {
            NodePtr child = Child(0, 0, 0, 0, 0, 0, c.weights[i]);
            child->classId = 10 + i;
            BlendSetSetChild(set, i, child);
        }
        EXPECT_EQ(BlendSetFindDominantChild(set), c.dominant);
        EXPECT_EQ(BlendSetGetDominantChildClass(set), 10 + c.dominant);
    }
}

TEST_F(BlendSetTest, PositionBlendIsTheWeightedSum) {
    BlendSetPtr set = NewBlendSet();
    GuestPtr<Float4> out(Alloc(16));
    BlendCameraChildPositions(set, out);
    EXPECT_EQ(out->x, 0.0f);
    EXPECT_EQ(out->w, 1.0f);
    BlendSetSetChild(set, 1, Child(0, 0, 0, 2, 4, 6, 0.5f));
    BlendSetSetChild(set, 6, Child(0, 0, 0, 9, 9, 9, 0.0f));
    BlendCameraChildPositions(set, out);
    EXPECT_FLOAT_EQ(out->x, 1.0f);
    EXPECT_FLOAT_EQ(out->y, 2.0f);
    EXPECT_FLOAT_EQ(out->z, 3.0f);
    EXPECT_FLOAT_EQ(out->w, 1.0f);
}

TEST_F(BlendSetTest, ResetEmptiesTheSlotsAndKeepsTheRest) {
    BlendSetPtr set = NewBlendSet();
    BlendSetSetChild(set, 3, Child(0, 0, 0, 0, 0, 0, 1.0f));
    set->viewMatrixMark = 1;
    set->childUpdatesEnabled = 0;
    set->shiftEnabled = 1;
    set->fovScale = 2.0f;
    set->eyePosition.y = 3.0f;
    set->lookAt.x = 4.0f;
    BlendSetSetYawShift(set, 0.5f);
    ResetBlendSet(set);
    EXPECT_EQ(BlendSetGetChild(set, 3).Address(), 0u);
    EXPECT_EQ(set->viewMatrixMark, 0);
    EXPECT_EQ(set->childUpdatesEnabled, 1);
    EXPECT_EQ(set->shiftEnabled, 0);
    EXPECT_FLOAT_EQ(set->fovScale, 0.0f);
    EXPECT_FLOAT_EQ(set->eyePosition.y, 0.0f);
    EXPECT_FLOAT_EQ(set->lookAt.x, 4.0f);
    EXPECT_FLOAT_EQ(set->yawShift, 0.5f);
}

TEST_F(BlendSetTest, BindInputReachesEveryPresentChild) {
    BlendSetPtr set = NewBlendSet();
    NodePtr a = Child(0, 0, 0, 0, 0, 0, 0), b = Child(0, 0, 0, 0, 0, 0, 0);
    BlendSetSetChild(set, 1, a);
    BlendSetSetChild(set, 7, b);
    BlendSetBindInput(set, 0x1234);
    ASSERT_EQ(bindInput_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(bindInput_.calls()[0]), a.Address());
    EXPECT_EQ(std::get<1>(bindInput_.calls()[1]), 0x1234u);
}

TEST_F(BlendSetTest, UpdateTellsTheHeaviestChildAndStopsOnHold) {
    BlendSetPtr set = NewBlendSet();
    NodePtr light = Child(0, 0, 0, 0, 0, 0, 0.3f), heavy = Child(0, 0, 0, 0, 0, 0, 0.7f);
    BlendSetSetChild(set, 1, light);
    BlendSetSetChild(set, 4, heavy);
    set->childUpdatesEnabled = 5;
    UpdateBlendSet(set);
    ASSERT_EQ(frameUpdate_.callCount(), 2u);
    EXPECT_EQ(frameUpdate_.calls()[0], std::make_tuple(light.Address(), 0, 5));
    EXPECT_EQ(frameUpdate_.calls()[1], std::make_tuple(heavy.Address(), 1, 5));

    SetExtraHold(1);
    UpdateBlendSet(set);
    EXPECT_EQ(frameUpdate_.callCount(), 2u);
    // The evaluation still runs and still asks every child to prepare.
    GuestPtr<Matrix44> m(Alloc(64));
    EvaluateViewCamera(set, m);
    EXPECT_EQ(preBlend_.callCount(), 2u);
}

struct BlendCase {
    const char* name;
    float w0, w1;
    float t;  // the slerp fraction of the second child
};

TEST_F(BlendSetTest, EvaluationBlendsAnglesByFractionAndPositionsByWeight) {
    const BlendCase cases[] = {{"0.75 / 0.25", 0.75f, 0.25f, 0.25f},
                               {"0.5 / 0.5", 0.5f, 0.5f, 0.5f},
                               {"2.0 / -1.0", 2.0f, -1.0f, -1.0f},
                               {"0.3 / 0.3", 0.3f, 0.3f, 0.5f}};
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlendSetPtr set = NewBlendSet();
        NodePtr a = Child(0.0f, 0.1f, 0.0f, 1.0f, 2.0f, 3.0f, c.w0);
        NodePtr b = Child(0.0f, 0.2f, 0.0f, 5.0f, -2.0f, 7.0f, c.w1);
        a->fovScale = 1.0f;
        b->fovScale = 3.0f;
        a->targetDistance = 4.0f;
        b->targetDistance = 8.0f;
        a->lookAt[1] = 1.0f;
        b->lookAt[1] = 3.0f;
        BlendSetSetChild(set, 0, a);
        BlendSetSetChild(set, 1, b);
        GuestPtr<Matrix44> m(Alloc(64));
        size_t preBlendsBefore = preBlend_.callCount();
        EvaluateViewCamera(set, m);
        NodePtr acc = AccumulatorOf(set);
        // Same pitch and roll: the slerp of two yaws is the linear fraction.
        // The second child is folded in with the fraction t (-1.0 for the
        // 2.0 / -1.0 pair): whatever the shared slerp makes of it.
        GuestPtr<Float4> qa(Alloc(16)), qb(Alloc(16)), q(Alloc(16));
        GuestPtr<Matrix44> rotation(Alloc(64));
        FloatPtr angles(Alloc(16));
        framework::QuatFromEulerXYZ(qa, 0.0f, 0.1f, 0.0f);
        framework::QuatFromEulerXYZ(qb, 0.0f, 0.2f, 0.0f);
        framework::QuatSlerp(q, qa, qb, c.t);
        framework::QuatToMat44(rotation, q);
        framework::Mat44ToEulerXYZ(rotation, angles, angles + 1, angles + 2);
        EXPECT_TRUE(SameRotation(acc->pitch, acc->yaw, acc->roll, angles[0], angles[1], angles[2]));
        if (c.t > 0.0f) {
            EXPECT_TRUE(SameRotation(acc->pitch, acc->yaw, acc->roll, 0.0f, 0.1f + 0.1f * c.t, 0.0f));
        }
        EXPECT_NEAR(set->eyePosition.x, 1.0f * c.w0 + 5.0f * c.w1, kTol);
        EXPECT_NEAR(set->eyePosition.y, 2.0f * c.w0 - 2.0f * c.w1, kTol);
        EXPECT_NEAR(set->eyePosition.z, 3.0f * c.w0 + 7.0f * c.w1, kTol);
        EXPECT_NEAR(set->lookAt.y, 1.0f * c.w0 + 3.0f * c.w1, kTol);
        EXPECT_NEAR(set->fovScale, 1.0f * c.w0 + 3.0f * c.w1, kTol);
        EXPECT_NEAR(set->targetDistance, 4.0f * c.w0 + 8.0f * c.w1, kTol);
        EXPECT_EQ(preBlend_.callCount() - preBlendsBefore, 2u);
        // The first matrix is the accumulator's own view matrix.
        GuestPtr<Matrix44> own(Alloc(64));
        CameraGetViewMatrix(acc, own);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(m->m[r][col], own->m[r][col]);
    }
}

TEST_F(BlendSetTest, OnePointTwiceDoublesThePosition) {
    BlendSetPtr set = NewBlendSet();
    BlendSetSetChild(set, 2, Child(0.05f, 0.3f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f));
    BlendSetSetChild(set, 5, Child(0.05f, 0.3f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f));
    GuestPtr<Matrix44> m(Alloc(64));
    EvaluateViewCameraSecondary(set, m);
    EXPECT_FLOAT_EQ(set->eyePosition.x, 2.0f);
    EXPECT_FLOAT_EQ(set->eyePosition.z, 6.0f);
    NodePtr acc = AccumulatorOf(set);
    EXPECT_TRUE(SameRotation(acc->pitch, acc->yaw, acc->roll, 0.05f, 0.3f, 0.0f));
}

TEST_F(BlendSetTest, AZeroRunningSumLeavesTheAnglesFinite) {
    BlendSetPtr set = NewBlendSet();
    BlendSetSetChild(set, 0, Child(0.0f, 0.1f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f));
    BlendSetSetChild(set, 1, Child(0.0f, 0.4f, 0.0f, 3.0f, 0.0f, 0.0f, -1.0f));
    BlendSetSetChild(set, 2, Child(0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));  // skipped
    GuestPtr<Matrix44> m(Alloc(64));
    EvaluateViewCamera(set, m);
    NodePtr acc = AccumulatorOf(set);
    EXPECT_TRUE(std::isfinite(acc->yaw));
    // t = 0 for the child that brought the sum to 0.
    EXPECT_TRUE(SameRotation(acc->pitch, acc->yaw, acc->roll, 0.0f, 0.1f, 0.0f));
    EXPECT_FLOAT_EQ(set->eyePosition.x, -2.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(m->m[r][c]));
}

TEST_F(BlendSetTest, NoWeightedChildPublishesAFreshNode) {
    BlendSetPtr set = NewBlendSet();
    BlendSetSetChild(set, 0, Child(0.1f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f));
    set->fovScale = 5.0f;
    set->eyePosition.x = 5.0f;
    GuestPtr<Matrix44> m(Alloc(64));
    EvaluateViewCamera(set, m);
    EXPECT_FLOAT_EQ(set->fovScale, 0.0f);
    EXPECT_FLOAT_EQ(set->eyePosition.x, 0.0f);
    EXPECT_FLOAT_EQ(AccumulatorOf(set)->extraScalar, 1.0f);
    EXPECT_FLOAT_EQ(AccumulatorOf(set)->followRate, 0.0f);
}

TEST_F(BlendSetTest, ShiftsAndMarkOnlyInTheFirstPass) {
    g_cameraImageData.shiftThreshold = 0.01f;
    struct Case {
        const char* name;
        float yawShift, heightShift, crossShift;
        float dx, dy, dz;
    } cases[] = {
        {"height at the threshold", 0.0f, 0.01f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"height above it", 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f},
        {"along the yaw", 2.0f, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f},
        {"across the yaw", 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -2.0f},
        {"negative cross", 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendSetPtr set = NewBlendSet();
        NodePtr child = Child(0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f);
        child->lookAt[0] = 1.0f;
        BlendSetSetChild(set, 0, child);
        set->shiftEnabled = 1;
        set->viewMatrixMark = 1;
        BlendSetSetYawShift(set, c.yawShift);
        BlendSetSetHeightShift(set, c.heightShift);
        BlendSetSetCrossShift(set, c.crossShift);
        GuestPtr<Matrix44> first(Alloc(64)), second(Alloc(64));
        EvaluateViewCamera(set, first);
        EXPECT_NEAR(set->eyePosition.x, 1.0f + c.dx, kTol);
        EXPECT_NEAR(set->eyePosition.y, 2.0f + c.dy, kTol);
        EXPECT_NEAR(set->eyePosition.z, 3.0f + c.dz, kTol);
        EXPECT_NEAR(set->lookAt.x, 1.0f + c.dx, kTol);         // the look-at point moves with the eye
        EXPECT_EQ(Load32(first.Address() + 12), 0x80000000u);  // 0.0 became -0.0
        EvaluateViewCameraSecondary(set, second);
        EXPECT_NEAR(set->eyePosition.x, 1.0f, kTol);
        EXPECT_NEAR(set->eyePosition.y, 2.0f, kTol);
        EXPECT_EQ(Load32(second.Address() + 12), 0u);
    }
}

}  // namespace
}  // namespace game::camera::testing
