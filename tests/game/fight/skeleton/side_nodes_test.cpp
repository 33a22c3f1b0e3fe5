#include <cmath>

#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/render/collision/collision_geometry.h"
#include "pose_fixture.h"

using namespace pose_testing;
using game::framework::native::Load;
using game::framework::native::Store;
using guest::testing::MotionPlan;

namespace {

class SideNodeTest : public PoseTest {
protected:
    SideNodeTest() {
        ClearChannels(g_poseImageData.sideNodeChannels);
        for (int k = 0; k < 15; ++k) g_poseImageData.sideNodeChannels[k] = ChannelRotation;
        state_ = GuestPtr<FighterPoseState>(Alloc(sizeof(FighterPoseState) + 64) + 32);
        ConstructPoseState(state_);
        // Parents: every node of both sides on bone 1; offsets from the record.
        for (int k = 0; k < 15; ++k) {
            state_->parents[32 + k] = 1;  // +968 + 128 + 4k
            state_->parents[47 + k] = 1;  // +968 + 188 + 4k
        }
        bones_ = GuestPtr<Matrix44>(Alloc(64 * 64));
        for (int b = 0; b < 64; ++b) Store(bones_[b], Identity());
        Store(bones_[1], Translate(0, 1, 0));
    }

    // One frame: node 0 turned about X by `turns`.
    GuestAddress Bank(float turns) {
        MotionPlan plan;
        plan.rows = {{static_cast<int16_t>(turns * 65536.0f), 0, 0}};
        plan.presence = 1;
        return PlaceBank({plan});
    }

    GuestPtr<FighterPoseState> state_;
    GuestPtr<Matrix44> bones_;
};

float AngleX(const Mat44& m) { return std::atan2(m.m[1][2], m.m[1][1]) / 6.2831853f; }

TEST_F(SideNodeTest, LayersOffLeaveTheNodesOnTheirParents) {
    auto record = GuestPtr<SideNodeRecord>(state_.Address() + offsetof(FighterPoseState, side));
    BuildSideNodeMatrices(record, bones_);
    for (int b = 32; b < 62; ++b) ExpectMatNear(Load(bones_[b]), Translate(0, 1, 0), 0.0f, "node");
}

TEST_F(SideNodeTest, SideBMirrorsTheSameMotion) {
    auto record = GuestPtr<SideNodeRecord>(state_.Address() + offsetof(FighterPoseState, side));
    GuestAddress bank = Bank(0.1f);
    for (int l : {0, 2}) {  // side A layer 0, side B layer 0
        SideLayer& layer = state_->side.layers[l];
        layer.reference.motionBank = bank;
        layer.nodeMask = 1;
        layer.weights[0] = 1.0f;
    }
    BuildSideNodeMatrices(record, bones_);
    const float want = 6553.0f / 65536.0f;
    EXPECT_NEAR(AngleX(Load(bones_[32])), want, 1e-5f);
    // Mirrored: (-x, y, -z, w) turns the other way about X.
    EXPECT_NEAR(AngleX(Load(bones_[47])), -want, 1e-5f);
    // Node 0's default offset (the record's table +480, here zero) on bone 1.
    EXPECT_FLOAT_EQ(bones_[32].m[3][1], 1.0f);
}

TEST_F(SideNodeTest, FullHoldTakesTheReferenceRotation) {
    auto record = GuestPtr<SideNodeRecord>(state_.Address() + offsetof(FighterPoseState, side));
    GuestPtr<Matrix44> reference(Alloc(64 * 64));
    for (int b = 0; b < 64; ++b) Store(reference[b], RotZ(0.2f));
    state_->side.referenceSet = reference.Address();
    for (int k = 0; k < 15; ++k) {
        state_->side.holdWeightsA[k] = 1.0f;
        state_->side.holdWeightsB[k] = 0.0f;
    }
    BuildSideNodeMatrices(record, bones_);
    const Mat44 a = Load(bones_[32]);
    EXPECT_NEAR(std::atan2(a.m[0][1], a.m[0][0]) / 6.2831853f, 0.2f, 1e-5f);
    // Side B has no hold of its own, but its blending starts from side A's
    // result: the accumulator is not reset between the sides.
    ExpectMatNear(Load(bones_[47]), a, 1e-6f, "side B carries side A's result");
}

TEST_F(SideNodeTest, TheRootOffsetOfOneLayerOrOfAllOfThem) {
    ClearChannels(g_poseImageData.hierarchicalChannels);
    g_poseImageData.hierarchicalChannels[1] = ChannelTranslation;
    MotionPlan plan;
    plan.rows = {{1024, 2048, 0}};
    plan.presence = 2;
    GuestAddress bank = PlaceBank({plan});
    MotionLayer& layer = state_->layers[0];
    layer.reference.motionBank = bank;
    layer.weights[0] = 1.0f;
    state_->rootAngles.y = 0.25f;  // a quarter turn about Y
    state_->lowerBodyScale = 2.0f;
    Pose()->motionPhaseA = 0.125f;
    GuestPtr<Float4> out(Alloc(16));
    // One layer: its bone mask is not looked at, no scale.
    TransformOffsetByAngles(state_, out, 0);
    EXPECT_NEAR(out->x, 0.0f, 1e-6f);
    EXPECT_NEAR(out->y, 2.0f, 1e-6f);
    EXPECT_NEAR(out->z, -1.0f, 1e-6f);
    // All layers: only those with bone 1 in their mask, then the body scale.
    out->x = 5.0f;
    TransformOffsetByAngles(state_, out, -1);
    // (5, 2, -1) untouched by the layers, times 2, turned.
    EXPECT_NEAR(out->x, -2.0f, 1e-5f);
    EXPECT_NEAR(out->y, 4.0f, 1e-5f);
    EXPECT_NEAR(out->z, -10.0f, 1e-5f);
    layer.boneMask = 1;
    TransformOffsetByAngles(state_, out, -1);
    EXPECT_NEAR(out->x, 0.0f, 1e-5f);
    EXPECT_NEAR(out->y, 4.0f, 1e-5f);
    EXPECT_NEAR(out->z, -2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Pose()->motionPhaseA, 0.125f);
}

}  // namespace
