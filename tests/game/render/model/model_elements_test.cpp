#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/scene_node.h"
#include "support/guest_fixture.h"

namespace game::render::testing {
namespace {

class ModelElementsTest : public guest::testing::GuestTest {
protected:
    ModelElementsTest() {
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(image::kTwo, 2.0f);
        StoreFloat(image::kMinusOne, -1.0f);
        resource_ = GuestPtr<ModelResource>(Alloc(sizeof(ModelResource)));
    }

    // `count` nodes in the resource's list, each with no parent yet.
    void MakeNodes(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            GuestPtr<SceneNode> node(Alloc(sizeof(SceneNode)));
            node->owner = resource_;
            node->flags = 0xFFFE;  // not active
            node->member.owningList = resource_.Address() + 4;
            if (i == 0) resource_->nodes.first = node.Address();
            else {
                nodes_.back()->member.next = node.Address();
                node->member.previous = nodes_.back().Address();
            }
            resource_->nodes.last = node.Address();
            nodes_.push_back(node);
        }
        resource_->nodes.count = count;
    }
    void Parent(uint32_t child, uint32_t parent) { nodes_[child]->parent = nodes_[parent]; }

    GuestAddress PikRecord(uint32_t root, uint32_t end, uint32_t third, const std::string& name = "chain") {
        GuestAddress r = Alloc(72);
        const uint8_t raw[4] = {0x11, 0x22, 0x33, 0x44};
        std::memcpy(HostPtr(r + 8), raw, 4);
        std::memcpy(HostPtr(r + 12), name.data(), std::min<size_t>(name.size(), 32));
        Store32(r + 44, root);
        Store32(r + 48, end);
        Store32(r + 52, third);
        for (uint32_t i = 0; i < 4; ++i) Store32(r + 56 + 4 * i, 0xA0 + i);
        return r;
    }
    GuestPtr<PikElement> NewPik() {
        GuestPtr<PikElement> e(Alloc(sizeof(PikElement)));
        e->owner = resource_;
        return e;
    }
    static bool IsIdentity(const framework::Matrix44& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (float(m.m[r][c]) != (r == c ? 1.0f : 0.0f)) return false;
        return true;
    }

    GuestPtr<ModelResource> resource_;
    std::vector<GuestPtr<SceneNode>> nodes_;
};

TEST_F(ModelElementsTest, ResolveNodeIndexWalksTheListAndEnds) {
    MakeNodes(4);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ResolveNodeIndex(resource_, i), nodes_[i]) << i;
    EXPECT_FALSE(ResolveNodeIndex(resource_, 4));
    EXPECT_FALSE(ResolveNodeIndex(resource_, 0xFFFFFFFF));
    // A list whose last node links back to the first still ends.
    nodes_[3]->member.next = nodes_[0].Address();
    EXPECT_FALSE(ResolveNodeIndex(resource_, 0xFFFFFFFF));
    EXPECT_EQ(ResolveNodeIndex(resource_, 3), nodes_[3]);
}

TEST_F(ModelElementsTest, PikChainRunsFromTheEndsParentUpToTheRoot) {
    struct Case {
        const char* what;
        uint32_t root, end;
        std::vector<uint32_t> links;
    };
    const Case cases[] = {
        {"two links", 1, 3, {2, 1}},
        {"end is a child of the root", 2, 3, {2}},
        {"root is no ancestor: up to the top", 4, 3, {2, 1, 0}},
        {"end without parent", 0, 0, {}},
    };
    for (const Case& c : cases) {
        resource_ = GuestPtr<ModelResource>(Alloc(sizeof(ModelResource)));
        nodes_.clear();
        MakeNodes(5);
        Parent(1, 0), Parent(2, 1), Parent(3, 2);
        GuestPtr<PikElement> e = NewPik();
        BuildPikElement(e, PikRecord(c.root, c.end, 4));
        EXPECT_EQ(std::string(e->name), "chain") << c.what;
        EXPECT_EQ(e->recordWord08[0], 0x11) << c.what;
        EXPECT_EQ(e->root, nodes_[c.root]) << c.what;
        EXPECT_EQ(e->end, nodes_[c.end]) << c.what;
        EXPECT_EQ(e->third, nodes_[4]) << c.what;
        EXPECT_EQ(uint32_t(e->words[3]), 0xA3u) << c.what;
        EXPECT_EQ(uint32_t(nodes_[c.end]->flags) & kNodeActive, kNodeActive) << c.what;
        EXPECT_EQ(resource_->treeChanged, 1) << c.what;
        ASSERT_EQ(uint32_t(e->linkCount), c.links.size()) << c.what;
        EXPECT_TRUE(e->links) << c.what;
        for (size_t k = 0; k < c.links.size(); ++k) {
            EXPECT_EQ(e->links[k].node, nodes_[c.links[k]]) << c.what << " link " << k;
            EXPECT_TRUE(IsIdentity(e->links[k].matrixA)) << c.what;
            EXPECT_TRUE(IsIdentity(e->links[k].matrixB)) << c.what;
        }
        ReleasePikLinks(e);
        EXPECT_FALSE(e->links);
        ReleasePikLinks(e);  // nothing left to free
    }
}

TEST_F(ModelElementsTest, PikWithCyclicParentsEndsWithinTheNodeCount) {
    MakeNodes(4);
    Parent(3, 2), Parent(2, 1), Parent(1, 2);  // 1 and 2 are each other's parent
    GuestPtr<PikElement> e = NewPik();
    BuildPikElement(e, PikRecord(0, 3, 0));
    EXPECT_EQ(uint32_t(e->linkCount), 4u);
    EXPECT_EQ(e->links[0].node, nodes_[2]);
    EXPECT_EQ(e->links[1].node, nodes_[1]);
    EXPECT_EQ(e->links[3].node, nodes_[1]);
}

TEST_F(ModelElementsTest, PikWithEndOutsideTheListIsRefused) {
    MakeNodes(3);
    GuestPtr<PikElement> e = NewPik();
    std::vector<uint8_t> before(HostPtr(e.Address()), HostPtr(e.Address()) + sizeof(PikElement));
    BuildPikElement(e, PikRecord(0, 3, 0));
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(e.Address()), HostPtr(e.Address()) + sizeof(PikElement)), before);
    EXPECT_EQ(resource_->treeChanged, 0);
}

TEST_F(ModelElementsTest, NamesAreCutAtThirtyOneCharactersAndTerminated) {
    MakeNodes(2);
    Parent(1, 0);
    for (const std::string& name : {std::string(31, 'n'), std::string(32, 'm')}) {
        GuestPtr<PikElement> e = NewPik();
        std::memset(e->name, 'x', 32);
        BuildPikElement(e, PikRecord(0, 1, 0, name));
        EXPECT_EQ(std::string(e->name), name.substr(0, 31));
        ReleasePikLinks(e);
    }
}

TEST_F(ModelElementsTest, PbtTablesOfNodesAndNamedValues) {
    MakeNodes(3);
    GuestPtr<PbtElement> e(Alloc(sizeof(PbtElement)));
    std::memset(HostPtr(e.Address()), 0xEE, sizeof(PbtElement));
    InitPbtElement(e, resource_);
    EXPECT_EQ(e->owner, resource_);
    EXPECT_EQ(e->name[0], 0);
    EXPECT_EQ(uint32_t(e->countB), 0u);

    GuestAddress r = Alloc(0x200);
    std::memcpy(HostPtr(r + 12), "blend", 6);
    Store32(r + 4, 0x80);
    const GuestAddress base = r + 0x80;
    Store32(r + 44, 3), Store32(r + 48, 0);  // node indices 2, 0 and 3 (past the list)
    Store32(base, 2), Store32(base + 4, 0), Store32(base + 8, 3);
    Store32(r + 56, 2), Store32(r + 60, 0x20), Store32(r + 64, 80);  // two entries, 40 bytes apart
    std::memset(HostPtr(base + 0x20), 'w', 32);                      // no terminator within 32 bytes
    StoreFloat(base + 0x20 + 32, 0.25f);
    std::memcpy(HostPtr(base + 0x48), "second", 7);
    StoreFloat(base + 0x48 + 32, -2.0f);
    Store32(r + 68, 1), Store32(r + 72, 0x100);
    Store32(base + 0x100, 1);
    BuildPbtElement(e, r);

    EXPECT_EQ(std::string(e->name), "blend");
    ASSERT_EQ(uint32_t(e->countA), 3u);
    EXPECT_EQ(Load32(e->arrayA), nodes_[2].Address());
    EXPECT_EQ(Load32(e->arrayA + 4), nodes_[0].Address());
    EXPECT_EQ(Load32(e->arrayA + 8), 0u);
    ASSERT_EQ(uint32_t(e->countB), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(e->arrayB))), std::string(31, 'w'));
    EXPECT_EQ(LoadFloat(e->arrayB + 32), 0.25f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(e->arrayB + 36))), "second");
    EXPECT_EQ(LoadFloat(e->arrayB + 36 + 32), -2.0f);
    ASSERT_EQ(uint32_t(e->countC), 1u);
    EXPECT_EQ(Load32(e->arrayC), nodes_[1].Address());

    // All counts 0: three zero counts, three arrays from zero-size blocks.
    GuestAddress empty = Alloc(0x100);
    Store32(empty + 4, 0x80);
    GuestPtr<PbtElement> f(Alloc(sizeof(PbtElement)));
    InitPbtElement(f, resource_);
    BuildPbtElement(f, empty);
    EXPECT_EQ(uint32_t(f->countA) + uint32_t(f->countB) + uint32_t(f->countC), 0u);
    EXPECT_NE(uint32_t(f->arrayA), 0u);
    EXPECT_NE(uint32_t(f->arrayB), 0u);
    EXPECT_NE(uint32_t(f->arrayC), 0u);
}

// Pose blends: two driven nodes, targets given as pair nodes whose current
// vectors the driven nodes blend towards.
class PoseBlendTest : public ModelElementsTest {
protected:
    static constexpr float kThreshold = 0.1f;
    PoseBlendTest() {
        g_modelImageData.poseWeightThreshold = kThreshold;
        MakeNodes(6);
        for (uint32_t i = 0; i < 6; ++i) {
            SceneNode& n = *nodes_[i];
            const float f = float(i);
            Set(n.restTranslation, f, 2 * f, 3 * f, 1);
            Set(n.restRotation, 0.1f * f, 0, 0, 0);
            Set(n.restScale, 1, 1, 1, 1);
            Set(n.translation, 10 * f, 10 * f, 10 * f, 5);
            Set(n.rotation, f, f, f, 0);
            Set(n.scale, 2, 3, 4, 1);
        }
        blend_ = GuestPtr<PbtElement>(Alloc(sizeof(PbtElement)));
        InitPbtElement(blend_, resource_);
    }
    ~PoseBlendTest() override { g_modelImageData = ModelImageData{}; }
    static void Set(framework::Float4& v, float x, float y, float z, float w) { v.x = x, v.y = y, v.z = z, v.w = w; }

    // Nodes 0 and 1 driven; targets j with pair nodes `pairs` (j + B x i).
    void Build(std::vector<float> weights, std::vector<uint32_t> pairs) {
        GuestAddress nodes = Alloc(8);
        Store32(nodes, nodes_[0].Address()), Store32(nodes + 4, nodes_[1].Address());
        SetPoseBlendNodes(blend_, nodes, 2);
        GuestAddress pairWords = Alloc(4 * static_cast<uint32_t>(pairs.size()) + 4);
        for (size_t k = 0; k < pairs.size(); ++k)
            Store32(pairWords + 4 * static_cast<uint32_t>(k), pairs[k] == 99 ? 0 : nodes_[pairs[k]].Address());
        GuestAddress targets = SetPoseBlendTargets(blend_, static_cast<uint32_t>(weights.size()), pairWords);
        for (size_t j = 0; j < weights.size(); ++j)
            StoreFloat(targets + 36 * static_cast<uint32_t>(j) + 32, weights[j]);
    }
    GuestPtr<PbtElement> blend_;
};

TEST_F(PoseBlendTest, WithoutTargetsEveryNodeReturnsToItsRestVectors) {
    Build({}, {});
    EXPECT_EQ(uint32_t(blend_->countC), 0u);
    ApplyPoseBlend(blend_);
    for (uint32_t i : {0u, 1u}) {
        const SceneNode& n = *nodes_[i];
        EXPECT_EQ(float(n.translation.y), float(n.restTranslation.y)) << i;
        EXPECT_EQ(float(n.translation.w), 1.0f);
        EXPECT_EQ(float(n.rotation.x), float(n.restRotation.x));
        EXPECT_EQ(float(n.scale.z), 1.0f);
        EXPECT_EQ(uint32_t(n.flags) & (kNodeTranslationDirty | kNodeRotationDirty | kNodeScaleDirty),
                  kNodeTranslationDirty | kNodeRotationDirty | kNodeScaleDirty);
    }
    EXPECT_EQ(float(nodes_[2]->translation.x), 20.0f);  // not driven
}

TEST_F(PoseBlendTest, WeightsAddTheirDifferencesFromTheThresholdUp) {
    struct Case {
        const char* what;
        std::vector<float> weights;
        float expectedX;  // node 0's translation x: rest 0, targets' x 30 and 40
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"below the threshold", {0.05f}, 0.0f}, {"at the threshold", {kThreshold}, 3.0f},
        {"extrapolated", {2.0f}, 60.0f},        {"two targets add", {0.5f, 0.25f}, 25.0f},
        {"NaN contributes", {nan}, nan},
    };
    for (const Case& c : cases) {
        // Node 0's pair nodes: 3 for target 0, 4 for target 1; node 1's: 5, 5.
        std::vector<uint32_t> pairs =
            c.weights.size() == 1 ? std::vector<uint32_t>{3, 5} : std::vector<uint32_t>{3, 4, 5, 5};
        ReleasePoseBlend(blend_);
        Build(c.weights, pairs);
        ApplyPoseBlend(blend_);
        const float x = nodes_[0]->translation.x;
        if (std::isnan(c.expectedX)) EXPECT_TRUE(std::isnan(x)) << c.what;
        else EXPECT_FLOAT_EQ(x, c.expectedX) << c.what;
        EXPECT_EQ(float(nodes_[0]->translation.w), 1.0f) << c.what;  // the fourth word keeps the rest value
    }
}

TEST_F(PoseBlendTest, MissingNodesAreSkipped) {
    Build({1.0f}, {99, 3});          // node 0's pair node is missing
    Store32(blend_->arrayA + 4, 0);  // and node 1 itself
    ApplyPoseBlend(blend_);
    EXPECT_FLOAT_EQ(float(nodes_[0]->translation.x), 0.0f);
    EXPECT_FLOAT_EQ(float(nodes_[1]->translation.x), 10.0f);  // untouched
}

TEST_F(PoseBlendTest, CopyMakesArraysOfItsOwnAndTerminatesNames) {
    Build({0.5f, 0.75f}, {2, 3, 4, 5});
    std::memcpy(blend_->name, "abcdefghijklmnopqrstuvwxyz01234567", 32);
    std::memcpy(HostPtr(blend_->arrayB + 36), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    GuestPtr<PbtElement> copy(Alloc(sizeof(PbtElement)));
    std::memset(HostPtr(copy.Address()), 0xEE, sizeof(PbtElement));
    CopyPoseBlend(copy, blend_);
    EXPECT_EQ(std::string(copy->name), "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(copy->arrayB + 36))),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(uint32_t(copy->countA), 2u);
    EXPECT_EQ(uint32_t(copy->countB), 2u);
    EXPECT_EQ(uint32_t(copy->countC), 4u);
    EXPECT_NE(uint32_t(copy->arrayA), uint32_t(blend_->arrayA));
    EXPECT_EQ(Load32(copy->arrayC + 12), nodes_[5].Address());
    EXPECT_EQ(LoadFloat(copy->arrayB + 36 + 32), 0.75f);
    ReleasePoseBlend(copy);
    EXPECT_EQ(uint32_t(copy->arrayA) | uint32_t(copy->arrayB) | uint32_t(copy->arrayC), 0u);
    ReleasePoseBlend(copy);  // null arrays are skipped
}

TEST_F(ModelElementsTest, DirectionRecordsStartAtTheImagesDirectionAndCopyTheirSettings) {
    MakeNodes(2);
    GuestPtr<PikElement> record(Alloc(sizeof(PikElement)));
    std::memset(HostPtr(record.Address()), 0xAB, sizeof(PikElement));
    EXPECT_EQ(InitDirectionRecord(record, resource_.Address()), record);
    EXPECT_EQ(record->owner, resource_);
    EXPECT_EQ(record->name[0], 0);
    EXPECT_FALSE(record->root);
    EXPECT_FALSE(record->links);
    EXPECT_EQ(uint32_t(record->linkCount), 0u);
    EXPECT_EQ(LoadFloat(record.Address() + 64), 0.0f);
    EXPECT_EQ(LoadFloat(record.Address() + 72), -1.0f);
    EXPECT_EQ(LoadFloat(record.Address() + 76), 0.0f);

    GuestPtr<PikElement> source(Alloc(sizeof(PikElement)));
    InitDirectionRecord(source, 0x1234);
    std::strcpy(source->name, "aim");
    source->root = nodes_[0];
    source->end = nodes_[1];
    source->words[1] = 0x3F800000u;
    source->linkCount = 7;
    CopyDirectionRecord(record, source);
    EXPECT_EQ(std::string(record->name), "aim");
    EXPECT_EQ(record->end, nodes_[1]);
    EXPECT_EQ(uint32_t(record->words[1]), 0x3F800000u);
    EXPECT_EQ(record->owner, resource_);  // the kind is not copied
    EXPECT_EQ(uint32_t(record->linkCount), 0u);
}

}  // namespace
}  // namespace game::render::testing
