#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/node_transform.h"
#include "game/render/model/scene_node.h"
#include "game/render/render_math.h"

namespace game::render::testing {
namespace {

using device_testing::ExpectMatNear;
using device_testing::kIdentity;
using device_testing::Mat;
using framework::Float4;
using framework::Matrix44;

constexpr float kPi = std::numbers::pi_v<float>;

// Row-major product a x b (a applied first).
Mat Mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}
Mat Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
Mat Scale(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }
Mat RotZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

class NodeTransformTest : public device_testing::DeviceTest {
protected:
    NodeTransformTest() {
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        resource_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        ModelResourceConstruct(resource_);
    }
    GuestPtr<SceneNode> NewNode() { return CreateResourceNode(resource_); }
    void Set(Float4& v, float x, float y, float z, float w) { v.x = x, v.y = y, v.z = z, v.w = w; }
    uint32_t Flags(GuestPtr<SceneNode> n) { return n->flags; }

    GuestPtr<ModelResource> resource_;
};

TEST_F(NodeTransformTest, EulerMatrixOfAQuarterTurnAboutY) {
    GuestPtr<Matrix44> m(Alloc(64));
    NodeMat44FromEuler(m, PlaceVec(0.0f, kPi / 2, 0.0f));
    ExpectMatNear(Read(m), {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, 1e-6f);
    // Rx x Ry x Rz: the rotation about x first.
    NodeMat44FromEuler(m, PlaceVec(0.3f, -0.7f, 1.1f));
    const Mat rx = {1, 0, 0, 0, 0, std::cos(0.3f), std::sin(0.3f), 0, 0, -std::sin(0.3f), std::cos(0.3f),
                    0, 0, 0, 0, 1};
    const Mat ry = {std::cos(-0.7f), 0, -std::sin(-0.7f), 0, 0, 1, 0, 0,
                    std::sin(-0.7f), 0, std::cos(-0.7f),  0, 0, 0, 0, 1};
    ExpectMatNear(Read(m), Mul(Mul(rx, ry), RotZ(1.1f)));
}

TEST_F(NodeTransformTest, QuaternionFromAnglesGivesTheSameMatrix) {
    GuestPtr<Float4> q(Alloc(16));
    GuestPtr<Matrix44> fromQuat(Alloc(64)), fromEuler(Alloc(64));
    for (const auto& a : std::vector<std::array<float, 3>>{{0, 0, 0}, {0.3f, -0.7f, 1.1f}, {kPi / 2, 0.2f, -2.0f}}) {
        GuestPtr<Float4> angles = PlaceVec(a[0], a[1], a[2]);
        NodeQuatFromEuler(q, angles);
        NodeMat44FromQuat(fromQuat, q);
        NodeMat44FromEuler(fromEuler, angles);
        ExpectMatNear(Read(fromQuat), Read(fromEuler));
    }
    // The zero quaternion gives the identity.
    NodeMat44FromQuat(fromQuat, PlaceVec(0, 0, 0, 0));
    ExpectMatNear(Read(fromQuat), kIdentity);
}

TEST_F(NodeTransformTest, NewNodeGetsIdentityMatricesOnItsFirstUpdateInEveryMode) {
    for (int32_t mode : {0, 2, 5, 10}) {
        GuestPtr<SceneNode> node = NewNode();
        node->transformMode = mode;
        EXPECT_EQ(Flags(node), kNodeInitialFlags);
        EXPECT_EQ(UpdateNodeWorldMatrix(node, 0), 1u) << mode;
        ExpectMatNear(Read(node->rotationMatrix), kIdentity);
        ExpectMatNear(Read(node->scaleMatrix), kIdentity);
        ExpectMatNear(Read(node->localMatrix), kIdentity);
        ExpectMatNear(Read(node->worldMatrix), kIdentity);
        EXPECT_EQ(Flags(node) & (kNodeComponentsDirty | kNodeLocalChanged), 0u);
        EXPECT_NE(Flags(node) & kNodeWorldChanged, 0u);
        // Nothing changed since: the next update rebuilds nothing.
        EXPECT_EQ(UpdateNodeWorldMatrix(node, 0), 0u);
    }
}

TEST_F(NodeTransformTest, ModesComposeTheirOwnFormulas) {
    struct Case {
        int32_t mode;
        Mat expected;
    };
    // Scale 2, a quarter turn about z, translation (1, 2, 3), pivots and pre-
    // and post-rotations that only some modes use.
    const Mat s = Scale(2, 2, 2), r = RotZ(kPi / 2), t = Translation(1, 2, 3);
    const Mat pre = RotZ(0.25f), post = RotZ(-0.5f);
    const Mat pivot =
        Mul(Mul(Mul(Mul(Mul(Mul(Mul(Mul(Translation(-4, 0, 0), s), Translation(4, 0, 0)), Translation(0, 1, 0)),
                            Translation(0, -5, 0)),
                        pre),
                    r),
                Translation(0, 5, 0)),
            Translation(0, 0, 6));
    const Case cases[] = {
        {10, Mul(Mul(s, r), t)},                      // pivots and extra rotations ignored
        {2, Mul(Mul(Mul(Mul(s, pre), r), post), t)},  // pivots ignored
        {0, Mul(pivot, t)},                           // pivot transform, post-rotation ignored
    };
    for (const Case& c : cases) {
        GuestPtr<SceneNode> node = NewNode();
        SetNodeTransformMode(node, c.mode);
        SetNodeScale(node, PlaceVec(2, 2, 2, 1));
        SetNodeRotation(node, PlaceVec(0, 0, kPi / 2), 1);
        SetNodeTranslation(node, PlaceVec(1, 2, 3, 1));
        SetNodePreRotation(node, PlaceVec(0, 0, 0.25f));
        SetNodePostRotation(node, PlaceVec(0, 0, -0.5f));
        Set(node->scalePivot, 4, 0, 0, 1);
        Set(node->scalePivotTranslation, 0, 1, 0, 1);
        Set(node->rotatePivot, 0, 5, 0, 1);
        Set(node->rotatePivotTranslation, 0, 0, 6, 1);
        UpdateNodeLocalMatrix(node, 0);
        ExpectMatNear(Read(node->localMatrix), c.expected, 1e-5f);
        EXPECT_NE(Flags(node) & kNodeLocalChanged, 0u) << c.mode;
    }
}

TEST_F(NodeTransformTest, ChildWorldIsLocalTimesParentWorldAndSkinFollows) {
    GuestPtr<SceneNode> root = resource_->root;
    GuestPtr<SceneNode> child = NewNode();
    EXPECT_EQ(child->parent, root);
    SetNodeTranslation(root, PlaceVec(10, 0, 0, 1));
    SetNodeScale(child, PlaceVec(3, 3, 3, 1));
    SetNodeSkinned(child, 1);
    SetNodeLocalMatrix(GuestPtr<SceneNode>(child), PlaceMat(Translation(0, 1, 0)), 1);
    const Mat offset = Translation(0, 0, -7);
    child->offsetMatrix = *PlaceMat(offset);
    UpdateNodeTree(resource_);
    ExpectMatNear(Read(root->worldMatrix), Translation(10, 0, 0));
    ExpectMatNear(Read(child->worldMatrix), Translation(10, 1, 0));
    ExpectMatNear(Read(child->skinMatrix), Mul(offset, Translation(10, 1, 0)));
}

TEST_F(NodeTransformTest, NegativeScaleInvertsTheMirrorBitOnce) {
    struct Case {
        float x, y, z;
        bool parentMirrored, expected;
    };
    const Case cases[] = {
        {-1, 1, 1, false, true}, {-1, -1, 1, false, true}, {-1, -1, -1, false, true},
        {1, 1, 1, true, true},   {-1, 1, 1, true, false},  {1, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        GuestPtr<SceneNode> child = NewNode();
        GuestPtr<SceneNode> root = resource_->root;
        root->flags = c.parentMirrored ? Flags(root) | kNodeMirrored : Flags(root) & ~kNodeMirrored;
        SetNodeScale(child, PlaceVec(c.x, c.y, c.z, 1));
        UpdateNodeWorldMatrix(child, 0);
        EXPECT_EQ((Flags(child) & kNodeMirrored) != 0, c.expected) << c.x << c.y << c.z << c.parentMirrored;
    }
    // A root with a negative component flips its own bit at every rebuild.
    GuestPtr<SceneNode> root = resource_->root;
    SetNodeScale(root, PlaceVec(-1, 1, 1, 1));
    root->flags = Flags(root) & ~kNodeMirrored;
    UpdateNodeWorldMatrix(root, 1);
    EXPECT_NE(Flags(root) & kNodeMirrored, 0u);
    UpdateNodeWorldMatrix(root, 1);
    EXPECT_EQ(Flags(root) & kNodeMirrored, 0u);
}

TEST_F(NodeTransformTest, InactiveNodeKeepsItsMatricesAndItsChildrenLoseTheAncestorBits) {
    GuestPtr<SceneNode> parent = NewNode();
    GuestPtr<SceneNode> child = NewNode();
    SetNodeParent(child, parent);
    UpdateNodeTree(resource_);
    EXPECT_EQ(Flags(child) & (kNodeAncestorsShown | kNodeAncestorsActive), kNodeAncestorsShown | kNodeAncestorsActive);
    SetObjectFlagBit0(parent, 0);
    SetNodeTranslation(parent, PlaceVec(5, 5, 5, 1));
    EXPECT_EQ(UpdateNodeWorldMatrix(parent, 0), 0u);
    ExpectMatNear(Read(parent->worldMatrix), kIdentity);  // not rebuilt
    EXPECT_EQ(Flags(parent) & (kNodeAncestorsShown | kNodeAncestorsActive), 0u);
    UpdateNodeWorldMatrix(child, 0);
    EXPECT_EQ(Flags(child) & (kNodeAncestorsShown | kNodeAncestorsActive), 0u);
}

TEST_F(NodeTransformTest, FacingKindOneKeepsTheSkinAndAMissingScaleSourceOnlyClearsItsBit) {
    GuestPtr<SceneNode> node = NewNode();
    node->facingKind = 1;
    SetNodeSkinned(node, 1);
    const Mat kept = Translation(7, 7, 7);
    node->skinMatrix = *PlaceMat(kept);
    node->inverseSourceScale = *PlaceMat(Scale(9, 9, 9));
    SetNodeScaleSource(node, nullptr);
    SetNodeTranslation(node, PlaceVec(1, 0, 0, 1));
    UpdateNodeWorldMatrix(node, 0);
    ExpectMatNear(Read(node->skinMatrix), kept);
    ExpectMatNear(Read(node->inverseSourceScale), Scale(9, 9, 9));
    EXPECT_EQ(Flags(node) & kNodeScaleSourceDirty, 0u);

    // With a source, the inverse of its scale.
    GuestPtr<SceneNode> source = NewNode();
    SetNodeScale(source, PlaceVec(2, 4, 8, 1));
    SetNodeScaleSource(node, source);
    UpdateNodeLocalMatrix(node, 0);
    ExpectMatNear(Read(node->inverseSourceScale), Scale(0.5f, 0.25f, 0.125f));
}

TEST_F(NodeTransformTest, FacingMatrixPicksTheTransformStatesMatrixByModeAndKind) {
    struct Case {
        uint32_t renderMode;
        int32_t kind;
        Matrix44 TransformState::*facing;
    };
    const Case cases[] = {{1, 1, &TransformState::lightFacing},
                          {1, 0, &TransformState::lightYaw},
                          {0, 1, &TransformState::cameraFacing},
                          {0, 2, &TransformState::cameraYaw}};
    GuestPtr<SceneNode> parent = NewNode();
    SetNodeLocalMatrix(parent, PlaceMat(Translation(100, 0, 0)), 1);
    UpdateNodeWorldMatrix(parent, 0);
    GuestPtr<SceneNode> node = NewNode();
    SetNodeParent(node, parent);
    for (const Case& c : cases) {
        w()->renderMode = c.renderMode;
        ts().changeWord = 0;  // the facing matrices as placed
        for (auto field : {&TransformState::lightFacing, &TransformState::lightYaw, &TransformState::cameraFacing,
                           &TransformState::cameraYaw})
            ts().*field = *PlaceMat(Translation(0, 0, 0));
        ts().*c.facing = *PlaceMat(RotZ(kPi / 2));
        node->facingKind = c.kind;
        SetNodeTranslation(node, PlaceVec(1, 2, 3, 1));
        UpdateNodeLocalMatrix(node, 0);
        BuildFacingNodeMatrix(node);
        ExpectMatNear(Read(node->worldMatrix), Mul(RotZ(kPi / 2), Translation(101, 2, 3)));
    }
}

}  // namespace
}  // namespace game::render::testing
