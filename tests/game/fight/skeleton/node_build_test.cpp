// The node-controller builds: bone numbering, lists, secondary fields,
// chains and roots, the build of other models, and refused tables.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "game/render/collision/collision_geometry.h"
#include "node_fixture.h"
#include "support/log_capture.h"

using namespace node_testing;

namespace {

class NodeBuildTest : public NodeTest {
protected:
    struct Built {
        GuestPtr<FighterPoseBlock> owner;
        GuestPtr<ModelNode> nodes;
        GuestAddress area = 0;
        GuestAddress end = 0;
        int32_t nextBone = 0;
        int32_t attachments = -1;
    };

    Built Build(const NodeTableLayout& layout, int32_t modelNumber, int32_t nextBone,
                GuestPtr<FighterPoseBlock> owner = GuestPtr<FighterPoseBlock>()) {
        Built b;
        b.owner = owner.Address() != 0 ? owner : PlaceOwner();
        b.nodes = PlaceTable(layout);
        b.area = Alloc(64 * 1024);
        auto counter = PlaceWord(nextBone);
        auto attachments = PlaceWord(-1);
        b.end = BuildNodeControllers(b.owner, b.nodes, layout.Count(), b.area, modelNumber, counter, attachments);
        b.nextBone = *counter;
        b.attachments = *attachments;
        return b;
    }

    static ChainParticle& ParticleAt(GuestAddress a) { return *GuestPtr<ChainParticle>(a); }
    static ChainRootNode& RootAt(GuestAddress a) { return *GuestPtr<ChainRootNode>(a); }
};

TEST_F(NodeBuildTest, SetBNumbersBonesRewritesParentsAndSkipsParticlesOnTheMainList) {
    NodeTableLayout t;
    t.Add(Node(10, 255, 7)).Add(Particle(0, 0.5f)).Add(Node(10, 0)).Add(Node(1, 255, 25)).Add(Node(0, 2));
    const Built b = Build(t, 0, 10);
    const uint8_t bones[5] = {10, 11, 12, 25, 14};
    const uint8_t parents[5] = {255, 10, 10, 255, 12};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.nodes[i].bone, bones[i]) << i;
        EXPECT_EQ(b.nodes[i].parent, parents[i]) << i;
    }
    EXPECT_EQ(b.nextBone, 15);
    EXPECT_EQ(b.attachments, 1);
    const FighterPoseBlock& o = *b.owner;
    EXPECT_EQ(o.mainCountB, 2);
    EXPECT_EQ(o.slotListB, b.area);
    EXPECT_EQ(o.slotListA, 0u);
    // The first type-10 record links over the particle to the second.
    const NodeController& first = *GuestPtr<NodeController>(b.area);
    EXPECT_EQ(first.next, b.area + 60 + 512);
    EXPECT_EQ(first.distance, 572u);
    EXPECT_EQ(first.bone, 10);
    EXPECT_EQ(first.vtable, ControllerClassTable(ControllerClass::kFixedTransform));
    const ChainParticle& p = ParticleAt(b.area + 60);
    EXPECT_EQ(p.header.parentBone, 10);
    EXPECT_EQ(p.parentParticle, 0u);
    const GuestAddress root = b.area + 60 + 512 + 60;
    EXPECT_EQ(o.chainCountB, 1);
    EXPECT_EQ(o.chainList2, root);
    EXPECT_EQ(RootAt(root).firstParticle, b.area + 60);
    EXPECT_EQ(RootAt(root).count, 1);
    EXPECT_EQ(RootAt(root).next, 0u);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(root)), Identity(), 0.0f);
    EXPECT_EQ(b.end, (root + 76 + 15) & ~15u);
}

TEST_F(NodeBuildTest, EmptyTablesAndTheEarlyEndOfSetA) {
    NodeTableLayout empty;
    const Built b = Build(empty, 0, 40);
    EXPECT_EQ(b.nextBone, 1);
    EXPECT_EQ(b.end, b.area);
    EXPECT_EQ(b.owner->mainCountB, 0);
    EXPECT_EQ(b.owner->slotListB, 0u);
    EXPECT_EQ(b.owner->chainList2, 0u);

    const Built a = Build(empty, -1, 40);
    EXPECT_EQ(a.nextBone, 88);
    EXPECT_EQ(a.end, a.area);

    NodeTableLayout plain;
    plain.Add(Node(0)).Add(Node(2, 0)).Add(Node(14, 1));
    const Built c = Build(plain, -1, 0);
    EXPECT_EQ(c.nextBone, 88);
    EXPECT_EQ(c.end, c.area);
    EXPECT_EQ(c.nodes[1].parent, 0);  // left as stored
    EXPECT_EQ(c.nodes[2].parent, 1);
}

TEST_F(NodeBuildTest, SetAKeepsLowStoredBonesAndTypeOneBecomesAParticleOnlyForModels4And11) {
    struct Case {
        int32_t model;
        bool particles;
        float weight, damping, rest21, rest22;
    };
    const float* l = g_poseImageData.attachmentLimits;
    for (const Case& c :
         {Case{4, true, l[3], l[4], l[5], 0.5f}, Case{11, true, l[6], l[7], l[8], l[8]}, Case{3, false, 0, 0, 0, 0}}) {
        NodeTableLayout t;
        t.Add(Node(10, 255, 4)).Add(Node(1, 0, 21)).Add(Node(1, 0, 22));
        const Built b = Build(t, c.model, 30);
        EXPECT_EQ(b.nodes[1].bone, 21);
        EXPECT_EQ(b.nodes[2].bone, 22);
        EXPECT_EQ(b.attachments, 2) << c.model;
        EXPECT_EQ(b.owner->chainCountB, c.particles ? 2 : 0) << c.model;
        if (!c.particles) {
            EXPECT_EQ(b.end, b.area + 60);
            continue;
        }
        const auto& a21 = *GuestPtr<AttachmentParticle>(b.area + 60);
        const auto& a22 = *GuestPtr<AttachmentParticle>(b.area + 60 + 528);
        EXPECT_EQ(a21.base.header.vtable, ControllerClassTable(ControllerClass::kAttachmentParticle));
        EXPECT_FLOAT_EQ(a21.base.weight, c.weight);
        EXPECT_FLOAT_EQ(a21.base.damping, c.damping);
        EXPECT_FLOAT_EQ(a21.base.restLength, c.rest21);
        EXPECT_FLOAT_EQ(a22.base.restLength, c.rest22);
        EXPECT_FLOAT_EQ(a21.base.elevationMin, l[0]);
        EXPECT_FLOAT_EQ(a21.base.elevationMax, l[1]);
        EXPECT_FLOAT_EQ(a21.base.headingMin, l[2]);
        EXPECT_FLOAT_EQ(a21.base.headingMax, 0.5f);
        EXPECT_EQ(a21.switchWord, b.owner.Address() + 28);
        EXPECT_EQ(a21.blendWeight, b.owner.Address() + 36);
        EXPECT_EQ(a21.base.linkCount, 0);
        EXPECT_EQ(a21.base.gravityMode, 0);
    }
    // Set A: stored bones below 32 are kept, the others counted.
    NodeTableLayout s;
    s.Add(Node(10, 255, 5)).Add(Node(10, 0, 40)).Add(Node(10, 1, 31));
    const Built a = Build(s, -1, 50);
    EXPECT_EQ(a.nodes[0].bone, 5);
    EXPECT_EQ(a.nodes[1].bone, 51);
    EXPECT_EQ(a.nodes[2].bone, 31);
    EXPECT_EQ(a.nodes[2].parent, 51);
    EXPECT_EQ(a.nextBone, 32);
    EXPECT_EQ(a.owner->mainCountA, 3);
    EXPECT_EQ(a.owner->slotListA, a.area);
}

TEST_F(NodeBuildTest, SecondaryBonesFillTheBlendSetAndPublishLookTargets) {
    NodeTableLayout t;
    NodePlan s0 = Node(3, 255);
    s0.translation[0] = 0.1f;
    s0.translation[1] = 0.2f;
    s0.translation[2] = 0.3f;
    NodePlan s1 = Node(3, 0);
    s1.translation[1] = 0.4f;
    s1.p[0] = 1.0f;
    s1.p[1] = 2.0f;
    s1.p[2] = 3.0f;
    NodePlan s2 = Node(3, 1);
    s2.p[0] = 0.5f;
    t.Add(s0).Add(s1).Add(s2);
    const Built b = Build(t, 0, 60);
    const SecondaryBlendSet& set = b.owner->blend;
    EXPECT_FLOAT_EQ(set.defaults[0].x, 0.1f);
    EXPECT_FLOAT_EQ(set.defaults[0].z, 0.3f);
    EXPECT_FLOAT_EQ(set.defaults[1].y, 0.4f);
    EXPECT_EQ(set.parents[1], 62);
    EXPECT_EQ(set.parents[2], 63);
    EXPECT_EQ(set.lookTargetA, b.area + 120 + 48);
    EXPECT_EQ(set.lookTargetB, 0u);
    const auto& local = *GuestPtr<TransformController>(b.area + 60);
    EXPECT_EQ(local.header.vtable, ControllerClassTable(ControllerClass::kLocalTransform));
    EXPECT_FLOAT_EQ(local.c, 3.0f);
    const auto& look = *GuestPtr<LookAtTargetController>(b.area + 120);
    EXPECT_EQ(look.header.vtable, ControllerClassTable(ControllerClass::kLookAtTarget));
    EXPECT_EQ(look.enabled, 0u);
    EXPECT_FLOAT_EQ(look.scale[0], 0.5f);
    EXPECT_EQ(b.owner->mainCountB, 3);
}

TEST_F(NodeBuildTest, LinkedParticlesShareAChainAndKeepEachLinkOnOneSide) {
    NodeTableLayout t;
    t.Add(Node(10)).Add(Particle(0, 0.3f, {2})).Add(Particle(0, 0.3f, {1})).Add(Particle(0, 0.3f));
    const Built b = Build(t, 0, 10);
    const GuestAddress p1 = b.area + 60, p2 = p1 + 512, p3 = p2 + 512;
    EXPECT_EQ(b.owner->chainCountB, 2);
    const GuestAddress root = p3 + 512;
    EXPECT_EQ(b.owner->chainList2, root);
    EXPECT_EQ(RootAt(root).count, 2);
    EXPECT_EQ(RootAt(root).firstParticle, p1);
    EXPECT_EQ(RootAt(root).next, root + 76);
    EXPECT_EQ(RootAt(root + 76).firstParticle, p3);
    EXPECT_EQ(RootAt(root + 76).next, 0u);
    EXPECT_EQ(ParticleAt(p1).header.next, p2);
    EXPECT_EQ(ParticleAt(p1).header.distance, 512u);
    EXPECT_EQ(ParticleAt(p2).index, 1);
    EXPECT_EQ(ParticleAt(p1).linkCount, 1);
    EXPECT_EQ(ParticleAt(p1).links[0].partner, p2);
    EXPECT_EQ(ParticleAt(p2).linkCount, 0);
}

TEST_F(NodeBuildTest, MergedChainsLeaveNoRootForTheirEmptiedNumbers) {
    NodeTableLayout t;
    t.Add(Node(10)).Add(Particle(0, 0.3f)).Add(Particle(0, 0.3f)).Add(Particle(0, 0.3f, {1, 2}));
    const Built b = Build(t, 0, 10);
    const GuestAddress p1 = b.area + 60;
    const GuestAddress root = p1 + 3 * 512;
    EXPECT_EQ(b.owner->chainCountB, 1);
    EXPECT_EQ(b.owner->chainList2, root);
    EXPECT_EQ(RootAt(root).count, 3);
    EXPECT_EQ(RootAt(root).next, 0u);
    EXPECT_EQ(b.end, (root + 76 + 15) & ~15u);
}

TEST_F(NodeBuildTest, ModelMinusOneTakesLowParentedChainsFromLinksOthersFromTheParent) {
    auto table = [] {
        NodeTableLayout t;
        NodePlan a = Particle(0, 0.3f);
        a.bone = 20;
        NodePlan c = Particle(1, 0.3f);
        c.bone = 21;
        t.Add(Node(10, 255, 5)).Add(a).Add(c);
        return t;
    };
    const Built minusOne = Build(table(), -1, 0);
    EXPECT_EQ(minusOne.owner->chainCountA, 2);
    const Built other = Build(table(), 0, 20);
    EXPECT_EQ(other.owner->chainCountB, 1);
    // Either way the second particle knows its parent particle.
    EXPECT_EQ(ParticleAt(minusOne.area + 60 + 512).parentParticle, minusOne.area + 60);
    EXPECT_EQ(ParticleAt(other.area + 60 + 512).parentParticle, other.area + 60);
}

TEST_F(NodeBuildTest, SetBAfterSetALeavesSetAAsBuilt) {
    NodeTableLayout a;
    NodePlan pa = Particle(0, 0.3f);
    pa.bone = 20;
    a.Add(Node(10, 255, 5)).Add(pa);
    const Built first = Build(a, -1, 0);
    ASSERT_EQ(first.owner->chainCountA, 1);
    const GuestAddress chainA = first.owner->chainList1;
    NodeTableLayout b;
    b.Add(Node(10)).Add(Particle(0, 0.2f)).Add(Particle(0, 0.2f));
    const Built second = Build(b, 0, 40, first.owner);
    EXPECT_EQ(second.owner->chainCountA, 1);
    EXPECT_EQ(second.owner->chainList1, chainA);
    EXPECT_EQ(second.owner->slotListA, first.area);
    EXPECT_EQ(second.owner->chainCountB, 2);
    EXPECT_EQ(second.owner->slotListB, second.area);
}

TEST_F(NodeBuildTest, ModelBuildAddsTheBaseKeepsCollidersOffTheMainListAndChainsParticles) {
    NodeTableLayout t;
    NodePlan e = Node(12, 255, 1);
    e.p[0] = e.p[1] = e.p[2] = 0.5f;
    t.Add(Node(10, 255, 0)).Add(e).Add(Node(10, 0, 2)).Add(Node(1, 255, 23)).Add(Node(0));
    NodePlan q = Particle(2, 0.25f, {}, {1});
    q.bone = 5;
    t.Add(q);
    GuestPtr<ModelNode> nodes = PlaceTable(t);
    GuestPtr<ModelControllerBlock> block(Alloc(sizeof(ModelControllerBlock)));
    const GuestAddress area = Alloc(8192);
    const GuestAddress end = BuildModelNodeControllers(block, nodes, t.Count(), area, 1);
    EXPECT_EQ(nodes[0].bone, 1);
    EXPECT_EQ(nodes[2].bone, 3);
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[3].bone, 3);  // 23 - 21 = 2 after the first pass, then read as node 2: its entry, 2 + 1
    EXPECT_EQ(nodes[5].bone, 6);  // node 5 stores 5: entry 5 + 1
    EXPECT_EQ(nodes[5].parent, 3);
    EXPECT_EQ(Load8(nodes.Address() + 5 * 64 + 4), 2);  // the collider byte names node 1's bone
    EXPECT_EQ(block->mainList, area);
    const NodeController& first = *GuestPtr<NodeController>(area);
    EXPECT_EQ(first.next, area + 60);
    EXPECT_EQ(first.distance, 60u);
    // Colliders and particles follow the main list in table order.
    const GuestAddress collider = area + 120, particle = collider + 204, root = particle + 512;
    EXPECT_EQ(block->colliderList, collider);
    EXPECT_EQ(block->chainList, root);
    EXPECT_EQ(RootAt(root).firstParticle, particle);
    EXPECT_EQ(RootAt(root).colliderCount, 1);
    EXPECT_EQ(ParticleAt(particle).colliders[0].collider, collider);
    EXPECT_EQ(ParticleAt(particle).header.bone, 6);
    EXPECT_EQ(end, (root + 76 + 15) & ~15u);
}

TEST_F(NodeBuildTest, ModelBuildOfOnlyInertTypesBuildsNothing) {
    NodeTableLayout t;
    t.Add(Node(0)).Add(Node(2)).Add(Node(3)).Add(Node(14));
    GuestPtr<ModelNode> nodes = PlaceTable(t);
    GuestPtr<ModelControllerBlock> block(Alloc(sizeof(ModelControllerBlock)));
    block->colliderList = 0x1234;
    block->chainList = 0x5678;
    const GuestAddress area = Alloc(256);
    EXPECT_EQ(BuildModelNodeControllers(block, nodes, t.Count(), area, 1), area);
    EXPECT_EQ(block->mainList, 0u);
    EXPECT_EQ(block->colliderList, 0u);
    EXPECT_EQ(block->chainList, 0u);
}

// ---- refused tables ----------------------------------------------------------------------------

struct BadTable {
    const char* name;
    int32_t modelNumber;
    int32_t nextBone;
    std::function<NodeTableLayout()> make;
};

NodeTableLayout WithMain(std::initializer_list<NodePlan> rest) {
    NodeTableLayout t;
    t.Add(Node(10));
    for (const NodePlan& n : rest) t.Add(n);
    return t;
}

const BadTable kBadTables[] = {
    {"more than 255 nodes", 0, 0,
     [] {
         NodeTableLayout t;
         for (int i = 0; i < 256; ++i) t.Add(Node(0));
         t.nodes[0].type = 10;
         return t;
     }},
    {"parent past the table", 0, 10, [] { return WithMain({Node(10, 7)}); }},
    {"link past the table", 0, 10, [] { return WithMain({Particle(0, 0.1f, {9})}); }},
    {"collider past the table", 0, 10, [] { return WithMain({Particle(0, 0.1f, {}, {9})}); }},
    {"five links", 0, 10,
     [] {
         NodeTableLayout t = WithMain({Particle(0, 0.1f, {2, 2, 2, 2})});
         t.nodes[1].links.push_back(2);
         t.Add(Particle(0, 0.1f));
         return t;
     }},
    {"link to a node that is no particle", 0, 10, [] { return WithMain({Particle(0, 0.1f, {0})}); }},
    {"collider byte naming a particle", 0, 10, [] { return WithMain({Particle(0, 0.1f, {}, {1})}); }},
    {"axis above 2", 0, 10,
     [] {
         NodePlan n = Node(4, 0);
         n.related59 = 3;
         return WithMain({n});
     }},
    {"type-4 target past the table", 0, 10,
     [] {
         NodePlan n = Node(4, 0);
         n.related60 = 5;
         return WithMain({n});
     }},
    {"type-9 node past the table", 0, 10,
     [] {
         NodePlan n = Node(9, 0);
         n.related58 = 4;
         return WithMain({n});
     }},
    {"type-5 parent bone past the table", 0, 10, [] { return WithMain({Node(5, 0)}); }},
    {"secondary bone below 60", 0, 58, [] { return WithMain({Node(3, 0)}); }},
    {"secondary bone above 85", 0, 85, [] { return WithMain({Node(3, 0)}); }},
    {"bone past matrix 255", 0, 252,
     [] {
         return WithMain({Node(10, 0), Node(10, 1)});
     }},
    {"particle before the first main-list node", 0, 10,
     [] {
         NodeTableLayout t;
         t.Add(Particle(255, 0.1f)).Add(Node(10));
         return t;
     }},
    {"zero ellipsoid radius", 0, 10,
     [] {
         NodePlan n = Node(12, 0);
         n.p[0] = 1.0f;
         n.p[1] = 0.0f;
         n.p[2] = 1.0f;
         return WithMain({n});
     }},
    {"zero plane vector", 0, 10, [] { return WithMain({Node(13, 0)}); }},
    {"gravity mode without a parent bone", 0, 10,
     [] {
         NodeTableLayout t = WithMain({});
         NodePlan orphan = Particle(255, 0.1f);
         orphan.gravityMode = 4;
         t.Add(orphan);
         return t;
     }},
    {"more than 64 colliders", 0, 10,
     [] {
         NodeTableLayout t;
         for (int i = 0; i < 65; ++i) {
             NodePlan n = Node(13, 255);
             n.first[1] = 1.0f;
             t.Add(n);
         }
         return t;
     }},
    {"more than 215 particles", 0, 0,
     [] {
         NodeTableLayout t = WithMain({});
         for (int i = 0; i < 216; ++i) t.Add(Particle(0, 0.1f));
         return t;
     }},
    {"two particles on one bone", -1, 40,
     [] {
         NodePlan a = Particle(0, 0.1f);
         a.bone = 20;
         NodePlan b = Particle(0, 0.1f);
         b.bone = 20;
         return WithMain({a, b});
     }},
};

class RefusedTableTest : public NodeBuildTest, public ::testing::WithParamInterface<BadTable> {};

TEST_P(RefusedTableTest, IsRefusedBuildsNothingAndIsLogged) {
    const BadTable& c = GetParam();
    const NodeTableLayout t = c.make();
    GuestPtr<ModelNode> nodes = PlaceTable(t);
    const std::vector<uint8_t> before(guest::HostPtr(nodes.Address()),
                                      guest::HostPtr(nodes.Address()) + 64 * t.Count());
    EXPECT_EQ(ValidateNodeTable(nodes, t.Count(), c.modelNumber, c.nextBone, 0), -1);
    GuestPtr<FighterPoseBlock> owner = PlaceOwner();
    const bool setA = c.modelNumber < 0;
    // Leftovers of an earlier build are cleared.
    (setA ? owner->slotListA : owner->slotListB) = 0x1000;
    (setA ? owner->chainList1 : owner->chainList2) = 0x2000;
    (setA ? owner->mainCountA : owner->mainCountB) = 5;
    const GuestAddress area = Alloc(16);
    Store32(area, 0xA5A5A5A5);
    auto counter = PlaceWord(c.nextBone);
    guest::testing::LogCapture log("io");
    EXPECT_EQ(BuildNodeControllers(owner, nodes, t.Count(), area, c.modelNumber, counter, PlaceWord(3)), area);
    EXPECT_EQ(Load32(area), 0xA5A5A5A5u);
    EXPECT_EQ(setA ? owner->slotListA : owner->slotListB, 0u);
    EXPECT_EQ(setA ? owner->chainList1 : owner->chainList2, 0u);
    EXPECT_EQ(setA ? owner->mainCountA : owner->mainCountB, 0);
    EXPECT_EQ(setA ? owner->chainCountA : owner->chainCountB, 0);
    const std::vector<uint8_t> after(guest::HostPtr(nodes.Address()), guest::HostPtr(nodes.Address()) + 64 * t.Count());
    EXPECT_EQ(before, after);
    const auto lines = log.CategoryLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("refused"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedTableTest, ::testing::ValuesIn(kBadTables), [](const auto& info) {
    std::string s = info.param.name;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

TEST_F(NodeBuildTest, ModelBuildRefusesTablesItWouldReadPast) {
    struct Case {
        const char* name;
        std::function<NodeTableLayout()> make;
    };
    const Case cases[] = {
        {"bone read as a node number past the table", [] { return WithMain({Node(10, 0, 9)}); }},
        {"type-5 parent bone past the table",
         [] {
             NodeTableLayout t;
             t.Add(Node(10, 255, 0)).Add(Node(5, 0, 1));
             t.nodes[0].bone = 0;
             return t;
         }},
        {"link naming no particle", [] { return WithMain({Particle(0, 0.1f, {0})}); }},
    };
    for (const Case& c : cases) {
        NodeTableLayout t = c.make();
        GuestPtr<ModelNode> nodes = PlaceTable(t);
        EXPECT_EQ(ValidateNodeTable(nodes, t.Count(), -1, 5, 1), -1) << c.name;
        GuestPtr<ModelControllerBlock> block(Alloc(sizeof(ModelControllerBlock)));
        block->mainList = 0x10;
        const GuestAddress area = Alloc(16);
        guest::testing::LogCapture log("io");
        EXPECT_EQ(BuildModelNodeControllers(block, nodes, t.Count(), area, 5), area) << c.name;
        EXPECT_EQ(block->mainList, 0u) << c.name;
        EXPECT_EQ(log.CategoryLines().size(), 1u) << c.name;
    }
}

TEST_F(NodeBuildTest, ATableOffItsBoundaryIsRefused) {
    // The same three nodes two bytes off a 4-byte boundary: refused by the
    // validator and by the build, which writes nothing and says so once.
    NodeTableLayout look;
    look.Add(Node(3)).Add(Node(3, 0)).Add(Node(3, 1));
    GuestPtr<ModelNode> aligned = PlaceTable(look);
    ASSERT_EQ(ValidateNodeTable(aligned, 3, 0, 61, 0), 60 + 92 + 60);
    const GuestAddress odd = Alloc(3 * sizeof(ModelNode) + 4) + 2;
    std::memcpy(HostPtr(odd), HostPtr(aligned.Address()), 3 * sizeof(ModelNode));
    GuestPtr<ModelNode> nodes(odd);
    EXPECT_EQ(ValidateNodeTable(nodes, 3, 0, 61, 0), -1);
    const GuestAddress area = Alloc(4096);
    auto next = PlaceWord(61);
    guest::testing::LogCapture log("io");
    EXPECT_EQ(BuildNodeControllers(PlaceOwner(), nodes, 3, area, 0, next, GuestPtr<be<int32_t>>()), area);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
}

TEST_F(NodeBuildTest, TheValidatorsSizeCoversWhatTheBuildWrites) {
    NodeTableLayout t;
    NodePlan e = Node(12, 0);
    e.p[0] = e.p[1] = e.p[2] = 0.3f;
    t.Add(Node(10)).Add(Node(4, 0)).Add(e).Add(Particle(0, 0.2f, {4}, {2})).Add(Particle(3, 0.2f));
    t.nodes[1].related60 = 0;
    GuestPtr<ModelNode> nodes = PlaceTable(t);
    const int32_t size = ValidateNodeTable(nodes, t.Count(), 0, 10, 0);
    ASSERT_GT(size, 0);
    const GuestAddress area = Alloc(4096);
    auto counter = PlaceWord(10);
    const GuestAddress end =
        BuildNodeControllers(PlaceOwner(), nodes, t.Count(), area, 0, counter, GuestPtr<be<int32_t>>());
    EXPECT_LE(end - area, static_cast<uint32_t>(size));
    EXPECT_GE(end - area, 60u + 92 + 204 + 512 + 512 + 76);
    // The look-at records of bones 62 and 70 are counted at their own size.
    NodeTableLayout look;
    look.Add(Node(3)).Add(Node(3, 0)).Add(Node(3, 1));
    GuestPtr<ModelNode> lookNodes = PlaceTable(look);
    EXPECT_EQ(ValidateNodeTable(lookNodes, 3, 0, 61, 0), 60 + 92 + 60);
    auto next = PlaceWord(61);
    EXPECT_EQ(BuildNodeControllers(PlaceOwner(), lookNodes, 3, area, 0, next, GuestPtr<be<int32_t>>()), area + 212);
}

}  // namespace
