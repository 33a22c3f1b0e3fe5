#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/device_constants.h"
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

}  // namespace
}  // namespace game::render::testing
