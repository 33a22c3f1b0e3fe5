#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/render/model/scene_node.h"
#include "support/guest_fixture.h"

namespace game::render::testing {
namespace {

using framework::Float4;
using framework::Matrix44;

class SceneNodeTest : public guest::testing::GuestTest {
protected:
    SceneNodeTest() : resource_(Alloc(sizeof(ModelResource))) {}

    // Nodes in the resource's list; node 0 is the root.
    void MakeNodes(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            GuestPtr<SceneNode> node(Alloc(sizeof(SceneNode)));
            node->owner = resource_;
            if (i == 0) resource_->nodes.first = node.Address();
            else nodes_.back()->member.next = node.Address();
            nodes_.push_back(node);
        }
        resource_->nodes.count = count;
        resource_->root = nodes_[0];
    }
    std::vector<GuestPtr<SceneNode>> Children(GuestPtr<SceneNode> parent) {
        std::vector<GuestPtr<SceneNode>> out;
        for (GuestPtr<SceneNode> c = parent->firstChild; c && out.size() < 64; c = c->nextSibling) out.push_back(c);
        return out;
    }
    GuestPtr<Float4> Vector(float x, float y, float z, float w) {
        GuestPtr<Float4> v(Alloc(16));
        v->x = x, v->y = y, v->z = z, v->w = w;
        return v;
    }

    GuestPtr<ModelResource> resource_;
    std::vector<GuestPtr<SceneNode>> nodes_;
};

TEST_F(SceneNodeTest, ParentingAppendsOnceAtTheEndAndDefaultsToTheRoot) {
    MakeNodes(4);
    SetNodeParent(nodes_[1], nullptr);
    SetNodeParent(nodes_[2], nodes_[0]);
    SetNodeParent(nodes_[3], nodes_[0]);
    SetNodeParent(nodes_[1], nodes_[0]);  // again: moves to the end, listed once
    EXPECT_EQ(Children(nodes_[0]), (std::vector<GuestPtr<SceneNode>>{nodes_[2], nodes_[3], nodes_[1]}));
    EXPECT_EQ(nodes_[1]->parent, nodes_[0]);
    EXPECT_EQ(uint32_t(nodes_[1]->flags) & kNodeLocalChanged, kNodeLocalChanged);
    // The root re-parented to "the root" stays a root.
    SetNodeParent(nodes_[0], nullptr);
    EXPECT_FALSE(nodes_[0]->parent);

    DetachNodeFromParent(nodes_[3]);
    EXPECT_EQ(Children(nodes_[0]), (std::vector<GuestPtr<SceneNode>>{nodes_[2], nodes_[1]}));
    EXPECT_FALSE(nodes_[3]->parent);
    EXPECT_FALSE(nodes_[3]->nextSibling);
}

TEST_F(SceneNodeTest, DetachEndsOnChainsThatLackTheNodeOrLoop) {
    MakeNodes(5);
    // Node 4 claims node 0 as parent, but the chain 1 -> 2 -> 3 lacks it.
    nodes_[0]->firstChild = nodes_[1];
    nodes_[1]->nextSibling = nodes_[2];
    nodes_[2]->nextSibling = nodes_[3];
    nodes_[4]->parent = nodes_[0];
    DetachNodeFromParent(nodes_[4]);
    EXPECT_EQ(Children(nodes_[0]).size(), 3u);
    EXPECT_FALSE(nodes_[4]->parent);
    // Now the chain loops: 3 -> 1.
    nodes_[3]->nextSibling = nodes_[1];
    nodes_[4]->parent = nodes_[0];
    DetachNodeFromParent(nodes_[4]);
    SetNodeParent(nodes_[4], nodes_[0]);  // the append walk ends too
    EXPECT_EQ(nodes_[4]->parent, nodes_[0]);
}

TEST_F(SceneNodeTest, GetNodeIndexCountsAlongTheList) {
    MakeNodes(3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetNodeIndex(nodes_[i]), i);
    GuestPtr<SceneNode> stranger(Alloc(sizeof(SceneNode)));
    EXPECT_EQ(GetNodeIndex(stranger), -1);
    stranger->owner = resource_;
    nodes_[2]->member.next = nodes_[0].Address();  // a cycle still ends
    EXPECT_EQ(GetNodeIndex(stranger), -1);
}

TEST_F(SceneNodeTest, FlagSettersMarkTheTreeOnlyWhereTheyShould) {
    MakeNodes(2);
    SetNodeParent(nodes_[1], nullptr);
    struct Case {
        void (*set)(GuestPtr<SceneNode>, uint32_t);
        uint32_t bit;
        bool marks;
    };
    for (const Case& c :
         {Case{&SetObjectFlagBit0, kNodeActive, true}, Case{&SetNodeShown, kNodeShown, true},
          Case{&SetNodeWorldChanged, kNodeWorldChanged, false},
          Case{&SetNodeInheritsTransform, kNodeInheritsTransform, false}, Case{&SetNodeSkinned, kNodeSkinned, false}}) {
        nodes_[1]->flags = 0;
        resource_->treeChanged = 0;
        c.set(nodes_[1], 0);  // unchanged: nothing marked
        EXPECT_EQ(resource_->treeChanged, 0) << c.bit;
        c.set(nodes_[1], 0x100);  // only the low byte counts
        EXPECT_EQ(uint32_t(nodes_[1]->flags), 0u) << c.bit;
        c.set(nodes_[1], 1);
        EXPECT_EQ(uint32_t(nodes_[1]->flags), c.bit);
        EXPECT_EQ(resource_->treeChanged, c.marks ? 1 : 0) << c.bit;
        c.set(nodes_[1], 0);
        EXPECT_EQ(uint32_t(nodes_[1]->flags), 0u);
    }
}

TEST_F(SceneNodeTest, PreAndPostRotationFlags) {
    MakeNodes(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, z, w;
        bool set;
    };
    for (const Case& c :
         {Case{0, 0, 0, 5, false}, Case{0, 0, -0.0f, 0, false}, Case{0, nan, 0, 0, true}, Case{0, 0, 0.5f, 0, true}}) {
        nodes_[0]->flags = kNodeHasPreRotation | kNodeHasPostRotation;
        SetNodePreRotation(nodes_[0], Vector(c.x, c.y, c.z, c.w));
        EXPECT_EQ((uint32_t(nodes_[0]->flags) & kNodeHasPreRotation) != 0, c.set) << c.x << c.y << c.z;
        nodes_[0]->flags = 0;
        SetNodePostRotation(nodes_[0], Vector(c.x, c.y, c.z, c.w));
        EXPECT_EQ(uint32_t(nodes_[0]->flags), c.set ? kNodeHasPostRotation : 0u);
        EXPECT_EQ(float(nodes_[0]->postRotation.w), c.w);
    }
}

TEST_F(SceneNodeTest, ScaleFlagsOnlyChildrenThatCancelIt) {
    MakeNodes(4);
    for (int i = 1; i < 4; ++i) SetNodeParent(nodes_[i], nodes_[0]);
    SetNodeScaleSource(nodes_[2], nodes_[0]);
    for (int i = 0; i < 4; ++i) nodes_[i]->flags = 0;
    resource_->treeChanged = 0;
    SetNodeScale(nodes_[0], Vector(2, 3, 4, 1));
    EXPECT_EQ(float(nodes_[0]->scale.y), 3.0f);
    EXPECT_EQ(uint32_t(nodes_[0]->flags), kNodeScaleDirty);
    EXPECT_EQ(uint32_t(nodes_[1]->flags), 0u);
    EXPECT_EQ(uint32_t(nodes_[2]->flags), kNodeScaleSourceDirty);
    EXPECT_EQ(uint32_t(nodes_[3]->flags), 0u);
    EXPECT_EQ(resource_->treeChanged, 1);
}

TEST_F(SceneNodeTest, DirectMatricesIdentityAndPivot) {
    MakeNodes(1);
    GuestPtr<SceneNode> n = nodes_[0];
    GuestPtr<Matrix44> m(Alloc(64));
    for (int i = 0; i < 16; ++i) m->m[i / 4][i % 4] = i % 5 == 0 ? 1.0f : 0.0f;  // identity
    m->m[3][0] = 10.0f, m->m[3][1] = 20.0f, m->m[3][2] = 30.0f;
    n->flags = 0xFFFF | kNodeIdentity;
    SetNodeWorldMatrix(n, m);
    EXPECT_EQ(uint32_t(n->flags), 0x0FFFu | kNodeLocalChanged | kNodeWorldChanged);
    EXPECT_EQ(float(n->worldMatrix.m[3][1]), 20.0f);
    n->flags = 0xF000 | kNodeLocalChanged;
    SetNodeLocalMatrix(n, m, 0);
    EXPECT_EQ(uint32_t(n->flags), 0u);
    SetNodeLocalMatrix(n, m, 1);
    EXPECT_EQ(uint32_t(n->flags), kNodeLocalChanged);

    n->rotatePivot.x = 1.0f, n->rotatePivot.y = 2.0f, n->rotatePivot.z = 3.0f, n->rotatePivot.w = 1.0f;
    GuestPtr<Float4> out(Alloc(16));
    GetNodePivotWorldPosition(out, n);
    EXPECT_EQ(float(out->x), 11.0f);
    EXPECT_EQ(float(out->y), 22.0f);
    EXPECT_EQ(float(out->z), 33.0f);
    EXPECT_EQ(float(out->w), 1.0f);

    GuestPtr<Matrix44> reference(kNodeReferenceMatrixAddress);
    *reference = n->worldMatrix;
    UpdateNodeIdentityFlag(n);
    EXPECT_EQ(uint32_t(n->flags) & kNodeIdentity, kNodeIdentity);
    reference->m[2][3] = 0.5f;  // one component differs
    UpdateNodeIdentityFlag(n);
    EXPECT_EQ(uint32_t(n->flags) & kNodeIdentity, 0u);
}

TEST_F(SceneNodeTest, TranslationAndModeMarkTheParentsOwner) {
    MakeNodes(2);
    SetNodeParent(nodes_[1], nodes_[0]);
    GuestPtr<ModelResource> other(Alloc(sizeof(ModelResource)));
    nodes_[0]->owner = other;  // the parent belongs to another resource
    nodes_[1]->flags = 0;
    SetNodeTranslation(nodes_[1], Vector(1, 2, 3, 1));
    EXPECT_EQ(other->treeChanged, 1);
    EXPECT_EQ(resource_->treeChanged, 0);
    SetNodeTransformMode(nodes_[1], 10);
    EXPECT_EQ(int32_t(nodes_[1]->transformMode), 10);
    EXPECT_EQ(uint32_t(nodes_[1]->flags), kNodeTranslationDirty);
    EXPECT_EQ(float(nodes_[1]->translation.z), 3.0f);
}

}  // namespace
}  // namespace game::render::testing
