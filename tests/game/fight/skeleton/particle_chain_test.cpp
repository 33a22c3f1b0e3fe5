// Particles, colliders, the segment test, the chain step, chain roots and the
// secondary pose step.
#include <cmath>
#include <cstring>
#include <vector>

#include "../ground/ground_fixture.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/render/collision/collision_geometry.h"
#include "node_fixture.h"
#include "game/platform/memory.h"
#include "support/fake_routine.h"

using namespace node_testing;
namespace native = game::framework::native;

namespace {

constexpr float kChainTurn = 6.28318530717958647692f;

Vec4 V(const Float4& f) { return native::Load(f); }

void ExpectVecNear(const Vec4& a, const Vec4& b, float tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

bool Finite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class ParticleTest : public NodeTest {
protected:
    ParticleTest() : bones(PlaceBones()) {
        // The force globals start as the emitter leaves a zero vector.
        native::Store(*GuestPtr<Float4>(game::effects::kEffectDirectionRawAddress), Vec4{0, 0, 0, 1});
        native::Store(*GuestPtr<Float4>(game::effects::kEffectDirectionUnitAddress), Vec4{0, 0, 0, 1});
    }

    // A particle built from a node: anchored at `offset` on `parentBone`.
    GuestPtr<ChainParticle> MakeParticle(uint16_t bone, uint16_t parentBone, float rest, Vec4 offset = {0, 0, 0, 1},
                                         float weight = 1.0f) {
        NodePlan n = Particle(255, rest);
        n.bone = static_cast<uint8_t>(bone);
        n.parent = static_cast<uint8_t>(parentBone);
        n.translation[0] = offset.x;
        n.translation[1] = offset.y;
        n.translation[2] = offset.z;
        NodeTableLayout t;
        t.Add(n);
        GuestPtr<ChainParticle> p(ConstructChainParticle(Alloc(528), PlaceTable(t)));
        p->weight = weight;
        p->damping = 0.0f;
        p->forceFlag = 0;
        p->gravityMode = 9;
        return p;
    }

    GuestPtr<ChainCollider> MakeCollider(uint16_t type, Vec4 shape, const Mat44& toWorld, uint32_t ordinal = 0) {
        GuestPtr<ChainCollider> c(Alloc(sizeof(ChainCollider)));
        c->header.vtable = ControllerClassTable(ControllerClass::kChainCollider);
        c->type = type;
        c->ordinal = ordinal;
        native::Store(c->shape, shape);
        native::Store(c->toWorld, toWorld);
        native::Store(c->toCollider, native::InverseRigid(toWorld));
        return c;
    }

    GuestPtr<ChainRootNode> MakeRoot(std::initializer_list<GuestPtr<ChainParticle>> particles) {
        GuestPtr<ChainRootNode> root(Alloc(sizeof(ChainRootNode)));
        StoreM(GuestPtr<Matrix44>(root.Address()), Identity());
        GuestAddress previous = 0;
        uint16_t index = 0;
        for (GuestPtr<ChainParticle> p : particles) {
            if (previous == 0) root->firstParticle = p.Address();
            else GuestPtr<ChainParticle>(previous)->header.next = p.Address();
            p->index = index++;
            p->header.next = 0;
            previous = p.Address();
        }
        root->count = static_cast<int16_t>(index);
        return root;
    }

    void SetLink(GuestPtr<ChainParticle> p, int m, GuestPtr<ChainParticle> partner, float rest) {
        p->links[m].partner = partner.Address();
        p->links[m].rest = rest;
        if (p->linkCount <= m) p->linkCount = static_cast<int16_t>(m + 1);
    }

    Mat44 B(int k) { return LoadM(bones + k); }
    void SetB(int k, const Mat44& m) { StoreM(bones + k, m); }
    ControllerStepGlobals& G() { return *ControllerStep(); }

    GuestPtr<Matrix44> bones;
};

// ---- before the step -----------------------------------------------------------------------------

TEST_F(ParticleTest, StartPlacesTheParticleAtRestAndPicksItsMode) {
    SetB(4, Translate(1, 2, 3));
    auto p = MakeParticle(10, 4, 0.5f, {0, 1, 0, 1});
    PrepareParticle(p, bones);
    ExpectMatNear(B(10), Translate(1, 3, 3), 1e-6f);
    ExpectVecNear(V(p->previous), {1.5f, 3, 3, 1}, 1e-6f);
    ExpectVecNear(V(p->position), {1.5f, 3, 3, 1}, 1e-6f);
    ExpectVecNear(V(p->velocity), {0, 0, 0, 1}, 0.0f);
    EXPECT_FLOAT_EQ(p->velocity.w, 1.0f);
    EXPECT_EQ(p->start, 1);
    auto f = MakeParticle(11, 4, 0.5f, {0, 0, 0, 1}, 0.0f);
    PrepareParticle(f, bones);
    EXPECT_EQ(f->start, 2);
}

TEST_F(ParticleTest, GravityModes) {
    SetB(4, RotZ(0.25f));  // parent X axis along +Y
    struct Case {
        uint8_t mode;
        Vec4 previous;
        Vec4 expected;
    };
    const Vec4 rest{0.0f, 2.0f, 0.0f, 1.0f};  // the rest point: 2 along the parent's X axis
    const Case cases[] = {
        {0, rest, {0, 1, 0, 1}}, {1, rest, {0, 3, 0, 1}}, {2, rest, {0, 3, 0, 1}},         {3, rest, {0, 3, 0, 1}},
        {4, rest, {0, 3, 0, 1}}, {5, rest, rest},         {5, {3, 2, 0, 1}, {2, 2, 0, 1}}, {7, rest, rest},
    };
    for (const Case& c : cases) {
        auto p = MakeParticle(10, 4, 2.0f);
        p->gravityMode = c.mode;
        p->start = 1;
        native::Store(p->previous, c.previous);
        native::Store(p->position, c.previous);
        IntegrateParticle(p, bones);
        ExpectVecNear(V(p->position), c.expected, 1e-5f, "mode");
    }
}

TEST_F(ParticleTest, HoldFreezesMovingAndFollowingParticles) {
    auto p = MakeParticle(10, 255, 1.0f);
    p->gravityMode = 0;
    native::Store(p->previous, Vec4{0, 5, 0, 1});
    native::Store(p->position, Vec4{0, 5, 0, 1});
    G().simulationHold = 1;
    IntegrateParticle(p, bones);
    PlaceFollowerParticle(p, bones);
    ExpectVecNear(V(p->position), {0, 5, 0, 1}, 0.0f);
    G().simulationHold = 0;
    IntegrateParticle(p, bones);
    ExpectVecNear(V(p->position), {0, 4, 0, 1}, 1e-6f);
}

TEST_F(ParticleTest, RootRotationPushesAwayFromTheAxisForLowParentsOnly) {
    PendingRootRotation& r = G().rootRotation;
    native::Store(r.pivot, Vec4{0, 0, 0, 1});
    native::Store(r.axis, Vec4{0, 1, 0, 0});
    r.angle = 0.1f;
    r.active = 1;
    struct Case {
        uint16_t parentBone;
        Vec4 at;
        Vec4 expected;
    };
    for (const Case& c : {Case{4, {2, 0, 0, 1}, {2.2f, 0, 0, 1}}, Case{21, {2, 0, 0, 1}, {2, 0, 0, 1}},
                          Case{255, {2, 0, 0, 1}, {2, 0, 0, 1}}, Case{4, {0, 3, 0, 1}, {0, 3, 0, 1}}}) {
        auto p = MakeParticle(10, c.parentBone, 1.0f);
        native::Store(p->previous, c.at);
        IntegrateParticle(p, bones);
        ExpectVecNear(V(p->position), c.expected, 1e-6f, "root push");
        EXPECT_TRUE(Finite(V(p->position)));
    }
}

TEST_F(ParticleTest, ForceActsAcrossTheMotionOnly) {
    native::Store(*GuestPtr<Float4>(game::effects::kEffectDirectionRawAddress), Vec4{0, 0, 2, 0});
    native::Store(*GuestPtr<Float4>(game::effects::kEffectDirectionUnitAddress), Vec4{0, 0, 1, 0});
    struct Case {
        Vec4 position;
        float expectedZ;
    };
    // Unmoved: the whole force; moving along the force: none; across it: all.
    for (const Case& c : {Case{{0, 0, 0, 1}, 2.0f}, Case{{0, 0, 1, 1}, 0.0f}, Case{{1, 0, 0, 1}, 2.0f}}) {
        auto p = MakeParticle(10, 255, 1.0f);
        p->forceFlag = 1;
        native::Store(p->previous, Vec4{0, 0, 0, 1});
        native::Store(p->position, c.position);
        IntegrateParticle(p, bones);
        EXPECT_NEAR(p->position.z, c.expectedZ, 1e-6f);
        auto a = MakeParticle(11, 255, 1.0f);
        a->forceFlag = 1;
        a->weight = 0.0f;
        native::Store(a->previous, Vec4{0, 0, 0, 1});
        native::Store(a->position, c.position);
        IntegrateAttachmentParticle(a, bones);
        EXPECT_NEAR(a->position.z, c.expectedZ, 1e-6f);
        EXPECT_TRUE(Finite(V(a->position)));
    }
}

TEST_F(ParticleTest, AChildsStepPullsItsParent) {
    auto parent = MakeParticle(10, 255, 1.0f);
    auto child = MakeParticle(11, 255, 1.0f);
    child->parentParticle = parent.Address();
    child->gravityMode = 0;
    native::Store(parent->previous, Vec4{0, 0, 0, 1});
    native::Store(parent->position, Vec4{0, 0, 0, 1});
    native::Store(child->previous, Vec4{2, 0, 0, 1});
    IntegrateParticle(child, bones);
    ExpectVecNear(V(parent->position), {1, 0, 0, 1}, 1e-6f);
}

TEST_F(ParticleTest, FollowerTakesItsLeadersDirectionOrItsRestDirection) {
    auto leader = MakeParticle(10, 255, 1.0f, {0, 0, 0, 1});
    auto follower = MakeParticle(11, 255, 2.0f, {5, 0, 0, 1}, 0.0f);
    SetLink(follower, 0, leader, 1.0f);
    native::Store(leader->position, Vec4{0, 3, 0, 1});
    PlaceFollowerParticle(follower, bones);
    ExpectVecNear(V(follower->position), {5, 2, 0, 1}, 1e-6f);
    // The leader on its anchor: the follower's rest direction (X).
    native::Store(leader->position, Vec4{0, 0, 0, 1});
    PlaceFollowerParticle(follower, bones);
    ExpectVecNear(V(follower->position), {7, 0, 0, 1}, 1e-6f);
}

TEST_F(ParticleTest, LinkParticleMergesGroupsAndResolvesRecords) {
    GuestPtr<BoneControllerEntry> map(Alloc(256 * 8));
    for (int b = 0; b < 256; ++b) map[b] = BoneControllerEntry{0, -1, 0};
    map[20] = BoneControllerEntry{11, 5, 0x1000};
    map[21] = BoneControllerEntry{11, 7, 0x2000};
    map[22] = BoneControllerEntry{11, 5, 0x3000};
    map[23] = BoneControllerEntry{11, 7, 0x4000};
    map[24] = BoneControllerEntry{11, 2, 0x5000};
    map[30] = BoneControllerEntry{12, -1, 0x6000};
    auto p = MakeParticle(10, 255, 1.0f);
    p->linkCount = 2;
    p->links[0].partner = 20;
    p->links[1].partner = 21;
    p->colliderCount = 1;
    p->colliders[0].collider = 30;
    LinkParticle(p, map, 9);
    EXPECT_EQ(p->links[0].partner, 0x1000u);
    EXPECT_EQ(p->links[1].partner, 0x2000u);
    EXPECT_EQ(p->colliders[0].collider, 0x6000u);
    for (int b : {20, 21, 22, 23}) EXPECT_EQ(map[b].chain, 9) << b;
    EXPECT_EQ(map[24].chain, 2);
}

TEST_F(ParticleTest, ResetChainRootClearsExactlyItsCount) {
    auto a = MakeParticle(10, 255, 1), b = MakeParticle(11, 255, 1), c = MakeParticle(12, 255, 1),
         d = MakeParticle(13, 255, 1);
    auto root = MakeRoot({a, b, c, d});
    root->count = 3;
    for (auto p : {a, b, c, d}) {
        p->ready = 1;
        p->start = 2;
    }
    StoreM(GuestPtr<Matrix44>(root.Address()), RotZ(0.1f));
    ResetChainRoot(root);
    for (auto p : {a, b, c}) {
        EXPECT_EQ(p->ready, 0);
        EXPECT_EQ(p->start, 0);
    }
    EXPECT_EQ(d->ready, 1);
    EXPECT_EQ(d->start, 2);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(root.Address())), Identity(), 0.0f);
}

// ---- after the step ---------------------------------------------------------------------------------

TEST_F(ParticleTest, ReadyRecordsRestDataAndTurnsNoBone) {
    auto c = MakeCollider(12, {1, 1, 1, 0}, Translate(0, 10, 0));
    auto a = MakeParticle(10, 255, 1.0f);
    auto b = MakeParticle(11, 255, 1.0f);
    SetLink(a, 0, b, 0.0f);
    a->colliderCount = 1;
    a->colliders[0].collider = c.Address();
    native::Store(a->previous, Vec4{0, 0, 0, 1});
    native::Store(b->previous, Vec4{3, 4, 0, 1});
    SetB(10, RotZ(0.3f));
    FinishParticle(a, bones);
    EXPECT_FLOAT_EQ(a->links[0].rest, 5.0f);
    ExpectVecNear(V(a->colliders[0].restPoint), {0, -10, 0, 1}, 1e-6f);
    EXPECT_EQ(a->ready, 1);
    ExpectMatNear(B(10), RotZ(0.3f), 0.0f);
}

TEST_F(ParticleTest, OrientPlacesOnTheAnchorGroundAndLimits) {
    auto p = MakeParticle(10, 255, 2.0f);
    p->ready = 1;
    G().groundHeight = -100.0f;
    // On the anchor: one unit along the rest direction, then back at rest length along the bone.
    native::Store(p->position, Vec4{0, 0, 0, 1});
    FinishParticle(p, bones);
    ExpectVecNear(V(p->position), {2, 0, 0, 1}, 1e-6f);
    ExpectMatNear(B(10), Identity(), 1e-6f);
    // Turned within the limits: the bone follows.
    native::Store(p->position, Vec4{0, 2, 0, 1});
    FinishParticle(p, bones);
    const float max = p->headingMax;
    EXPECT_GT(max, 0.25f);  // the fixture's limits allow a quarter turn
    ExpectVecNear(V(p->position), {0, 2, 0, 1}, 1e-5f);
    ExpectVecNear(native::MatRow(B(10), 0), {0, 1, 0, 0}, 1e-5f);
    // Past the heading limit: onto the limit direction.
    p->headingMax = 0.1f;
    native::Store(p->position, Vec4{0, 2, 0, 1});
    FinishParticle(p, bones);
    ExpectVecNear(V(p->position), {2 * std::cos(0.1f * kChainTurn), 2 * std::sin(0.1f * kChainTurn), 0, 1}, 1e-5f);
    // Below the ground: lifted first.
    G().groundHeight = 0.5f;
    p->headingMax = 0.4f;
    p->elevationMin = -0.4f;
    native::Store(p->position, Vec4{0, -2, 0, 1});
    native::Store(p->previous, Vec4{1, 1, 1, 1});
    FinishParticle(p, bones);
    EXPECT_NEAR(p->position.y, 2.0f * 0.5f / std::sqrt(0.25f), 1e-5f);
    // Held: the bone turns, velocity and history stay.
    G().simulationHold = 1;
    native::Store(p->previous, Vec4{9, 9, 9, 1});
    native::Store(p->velocity, Vec4{8, 8, 8, 1});
    native::Store(p->position, Vec4{0, 0, 2, 1});
    FinishParticle(p, bones);
    ExpectVecNear(native::MatRow(B(10), 0), {0, 0, 1, 0}, 1e-5f);
    ExpectVecNear(V(p->previous), {9, 9, 9, 1}, 0.0f);
    ExpectVecNear(V(p->velocity), {8, 8, 8, 1}, 0.0f);
}

TEST_F(ParticleTest, AttachmentParticleRidesTheAnimatedBoneOrBlendsTheSimulatedOne) {
    NodeTableLayout t;
    NodePlan n = Node(1, 255, 22);
    t.Add(n);
    GuestPtr<FighterPoseBlock> owner = PlaceOwner();
    auto p = GuestPtr<ChainParticle>(
        ConstructAttachmentParticle(Alloc(528), PlaceTable(t), owner.Address() + 28, owner.Address() + 36, 4));
    auto parent = MakeParticle(30, 255, 1.0f);
    p->parentParticle = parent.Address();
    p->header.parentBone = 4;
    SetB(22, Translate(1, 2, 3));
    owner->attachmentSwitch = 0;
    FinishAttachmentParticle(p, bones);
    ExpectVecNear(V(p->position), {1.5f, 2, 3, 1}, 1e-6f);
    ExpectVecNear(V(parent->position), {1, 2, 3, 1}, 1e-6f);
    ExpectVecNear(V(parent->previous), {1, 2, 3, 1}, 1e-6f);
    // Switched on at weight 1: the simulated bone.
    owner->attachmentSwitch = 1;
    owner->attachmentBlend = 1.0f;
    p->ready = 1;
    native::Store(parent->position, Vec4{0, 0, 0, 1});
    native::Store(p->position, Vec4{0, 5, 0, 1});
    FinishAttachmentParticle(p, bones);
    ExpectVecNear(native::MatRow(B(22), 0), {0, 1, 0, 0}, 1e-5f);
    ExpectVecNear(V(p->position), {0, 0.5f, 0, 1}, 1e-5f);
}

TEST_F(ParticleTest, ColliderFrameWithoutParentIsItsOwnPlacement) {
    auto c = MakeCollider(12, {1, 1, 1, 0}, Identity());
    c->header.parentBone = 255;
    native::Store(c->header.translation, Vec4{1, 2, 3, 1});
    native::Store(c->rotation, native::QuatFromRotation(RotZ(0.25f)));
    UpdateColliderFrame(c, bones);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(c.Address() + 32)), RotZ(0.25f, 1, 2, 3), 1e-6f);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(c.Address() + 96)), native::InverseRigid(RotZ(0.25f, 1, 2, 3)), 1e-6f);
    c->header.parentBone = 4;
    SetB(4, Translate(0, 10, 0));
    UpdateColliderFrame(c, bones);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(c.Address() + 32)), RotZ(0.25f, 1, 12, 3), 1e-6f);
}

// ---- the segment test -------------------------------------------------------------------------

class SegmentTest : public ParticleTest {
protected:
    uint32_t Test(GuestPtr<ChainCollider> c, Vec4 a, Vec4 b, float& t1, float& t2, Vec4* push) {
        GuestPtr<Float4> ga(Alloc(16)), gb(Alloc(16)), gp(Alloc(16));
        GuestPtr<be<float>> g1(Alloc(4)), g2(Alloc(4));
        *g1 = -7.0f;
        *g2 = -7.0f;
        native::Store(*ga, a);
        native::Store(*gb, b);
        if (push) native::Store(*gp, *push);
        const uint32_t r = TestColliderSegment(c, ga, gb, g1, g2, push ? gp : GuestPtr<Float4>(), GuestPtr<Matrix44>(),
                                               GuestPtr<Matrix44>());
        t1 = *g1;
        t2 = *g2;
        if (push) *push = native::Load(*gp);
        return r;
    }
};

TEST_F(SegmentTest, PlaneContacts) {
    auto plane = MakeCollider(13, {0, 1, 0, 0}, Identity());
    float t1, t2;
    Vec4 push{9, 9, 9, 1};
    EXPECT_EQ(Test(plane, {0, 2, 0, 1}, {1, 1, 0, 1}, t1, t2, &push), 0u);
    EXPECT_FLOAT_EQ(t1, -7.0f);
    EXPECT_FLOAT_EQ(push.x, 9.0f);
    // The end below the plane slides onto it, keeping its distance from the anchor.
    push = {3, 3, 0, 1};
    EXPECT_EQ(Test(plane, {0, 1, 0, 1}, {1, -1, 0, 1}, t1, t2, &push), 7u);
    EXPECT_FLOAT_EQ(t1, 0.5f);
    EXPECT_FLOAT_EQ(t2, 0.5f);
    const Vec4 end{1 + push.x, -1 + push.y, push.z, 1};
    EXPECT_NEAR(end.y, 0.0f, 1e-6f);
    EXPECT_NEAR(end.x, 2.0f, 1e-5f);
    EXPECT_NEAR(end.x * end.x + (end.y - 1) * (end.y - 1) + end.z * end.z, 5.0f, 1e-4f);
}

TEST_F(SegmentTest, EllipsoidCases) {
    auto sphere = MakeCollider(12, {0.5f, 0.5f, 0.5f, 0}, Translate(0, 0, 0));  // radius 2
    float t1, t2;
    // Degenerate: nothing, even inside.
    EXPECT_EQ(Test(sphere, {0, 0, 0, 1}, {0, 0, 0, 1}, t1, t2, nullptr), 0u);
    // Missing the sphere.
    EXPECT_EQ(Test(sphere, {-5, 3, 0, 1}, {5, 3, 0, 1}, t1, t2, nullptr), 0u);
    // Starting inside: flag 1, the entry behind the start.
    const uint32_t inside = Test(sphere, {0, 0, 0, 1}, {4, 0, 0, 1}, t1, t2, nullptr);
    EXPECT_EQ(inside & 1u, 1u);
    EXPECT_EQ(inside & 4u, 4u);
    EXPECT_LT(t1, 0.0f);
    EXPECT_NEAR(t2, 0.5f, 1e-6f);
    // Stopping short: a crossing line, an entry past 1 and no push.
    Vec4 push{0, 1, 0, 1};
    const uint32_t shortOf = Test(sphere, {-10, 0.5f, 0, 1}, {-5, 0.5f, 0, 1}, t1, t2, &push);
    EXPECT_EQ(shortOf, 4u);
    EXPECT_GT(t1, 1.0f);
    ExpectVecNear(push, {0, 0, 0, 1}, 0.0f);
    // An end inside, short of the centre, is pushed out across the segment onto the sphere.
    push = {0, 3, 0, 1};
    const uint32_t through = Test(sphere, {-3, 1, 0, 1}, {-1, 1, 0, 1}, t1, t2, &push);
    EXPECT_EQ(through & 6u, 6u);
    const Vec4 out{-1 + push.x, 1 + push.y, push.z, 1};
    EXPECT_NEAR(out.x, -1.0f, 1e-5f);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z, 4.0f, 1e-4f);
    EXPECT_GT(out.y, 1.0f);
}

// The ellipsoid test reached by its address works in the collider's own space,
// scaled by the collider's +176 so that the ellipsoid is the unit sphere.
TEST_F(SegmentTest, TheEllipsoidIntersectionInColliderSpace) {
    GuestPtr<Float4> a(Alloc(16)), b(Alloc(16)), scale(Alloc(16)), push(Alloc(16));
    GuestPtr<be<float>> t1(Alloc(4)), t2(Alloc(4));
    native::Store(*scale, Vec4{0.5f, 0.5f, 0.5f, 0.0f});  // a sphere of radius 2
    auto run = [&](Vec4 from, Vec4 to, bool withPush) {
        native::Store(*a, from);
        native::Store(*b, to);
        *t1 = -7.0f;
        *t2 = -7.0f;
        return CallGuest<uint32_t>(GUEST_ADDRESS_OF(IntersectSegmentEllipsoid), a, b, scale, t1, t2,
                                   withPush ? push : GuestPtr<Float4>());
    };
    struct Case {
        const char* what;
        Vec4 from, to;
        uint32_t flags;
        float t1, t2;
    } cases[] = {
        {"from the centre outward", {0, 0, 0, 1}, {4, 0, 0, 1}, 5, -0.5f, 0.5f},
        {"through the sphere", {-4, 0, 0, 1}, {4, 0, 0, 1}, 4, 0.25f, 0.75f},
        {"ending inside", {-4, 0, 0, 1}, {0, 0, 0, 1}, 6, 0.5f, 1.5f},
        {"missing", {-4, 3, 0, 1}, {4, 3, 0, 1}, 0, -7.0f, -7.0f},
        {"degenerate inside", {0, 0, 0, 1}, {0, 0, 0, 1}, 0, -7.0f, -7.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.from, c.to, false), c.flags) << c.what;
        EXPECT_NEAR(*t1, c.t1, 1e-6f) << c.what;
        EXPECT_NEAR(*t2, c.t2, 1e-6f) << c.what;
    }
    // An end inside, short of the centre: pushed across its segment onto the sphere,
    // away from the side the reference point is on.
    native::Store(*push, Vec4{0, 3, 0, 1});
    EXPECT_EQ(run({-3, 1, 0, 1}, {-1, 1, 0, 1}, true), 6u);
    EXPECT_NEAR(*t1, 1.5f - std::sqrt(0.75f), 1e-5f);
    EXPECT_NEAR(*t2, 1.5f + std::sqrt(0.75f), 1e-5f);
    ExpectVecNear(V(*push), {0, std::sqrt(3.0f) - 1.0f, 0, 1}, 1e-5f, "push");
    // Without contact the push is left as it was.
    native::Store(*push, Vec4{9, 9, 9, 1});
    EXPECT_EQ(run({-4, 3, 0, 1}, {4, 3, 0, 1}, true), 0u);
    ExpectVecNear(V(*push), {9, 9, 9, 1}, 0.0f, "untouched");
}

TEST_F(ParticleTest, SetRootRotationPublishesThePendingRotation) {
    GuestPtr<Float4> pivot(Alloc(16)), axis(Alloc(16));
    native::Store(*pivot, Vec4{1, 2, 3, 1});
    struct Case {
        Vec4 axis;
        float angle;
        uint8_t active;
    } cases[] = {
        {{0, 1, 0, 0}, 0.25f, 1},      {{0, 1, 0, 0}, -0.25f, 1},  // the size of the angle counts
        {{0, 1, 0, 0}, 1.0e-6f, 0},                                // below the pose epsilon
        {{0, 0, 0, 1}, 0.25f, 0},                                  // no axis (w does not count)
        {{0.001f, 0, 0, 0}, 0.25f, 0},                             // an axis whose squared length is below the epsilon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        native::Store(*axis, c.axis);
        G().rootRotation.active = 7;
        CallGuest<void>(GUEST_ADDRESS_OF(SetRootRotation), pivot, axis, c.angle);
        const PendingRootRotation& r = G().rootRotation;
        ExpectVecNear(V(r.pivot), {1, 2, 3, 1}, 0.0f, "pivot");
        EXPECT_FLOAT_EQ(r.pivot.w, 1.0f);
        ExpectVecNear(V(r.axis), c.axis, 0.0f, "axis");
        EXPECT_FLOAT_EQ(r.axis.w, c.axis.w);
        EXPECT_FLOAT_EQ(r.angle, c.angle);
        EXPECT_EQ(r.active, c.active);
    }
}

// Both particle classes share a deleting destructor that leaves the record
// with the chain particle's class and frees it only when bit 0 of the flags is set.
TEST_F(ParticleTest, TheParticlesDeletingDestructor) {
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(game::platform::kFreeHook, 0x82300100);
    auto p = MakeParticle(10, 4, 0.5f);
    EXPECT_EQ(Load32(Load32(p.Address())), GUEST_ADDRESS_OF(DestroyParticle));
    const GuestAddress otherClass = PlaceVtable({GUEST_ADDRESS_OF(DestroyParticle)});
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        Store32(p.Address(), otherClass);
        const std::vector<uint8_t> before(HostPtr(p.Address() + 4), HostPtr(p.Address() + 528));
        const size_t freed = free.callCount();
        EXPECT_EQ(CallVirtual<GuestAddress>(p.Address(), 0, flags), p.Address());
        EXPECT_EQ(Load32(p.Address()), ControllerClassTable(ControllerClass::kChainParticle));
        EXPECT_EQ(std::vector<uint8_t>(HostPtr(p.Address() + 4), HostPtr(p.Address() + 528)), before);
        ASSERT_EQ(free.callCount() - freed, flags & 1u);
        if (flags & 1u) EXPECT_EQ(std::get<0>(free.calls().back()), p.Address());
    }
}

// ---- the chain step --------------------------------------------------------------------------------

TEST_F(ParticleTest, ChainStepPullsStretchedLinksAndLeavesShortOnes) {
    auto a = MakeParticle(10, 255, 1.0f, {0, 0, 0, 1});
    auto b = MakeParticle(11, 255, 1.0f, {4, 0, 0, 1});
    for (auto p : {a, b}) p->ready = 1;
    SetLink(a, 0, b, 1.0f);
    native::Store(a->position, Vec4{1, 0, 0, 1});
    native::Store(b->position, Vec4{3, 0, 0, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({a, b});
    SimulateParticleChain(root, bones);
    // Two apart, rest 1: each end moves a quarter of the link toward the other, then back to its anchor's
    // rest length (the anchors hold them).
    EXPECT_NEAR(a->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b->position.x, 3.0f, 1e-5f);
    // Closer than rest: untouched by the link.
    SetLink(a, 0, b, 5.0f);
    native::Store(a->position, Vec4{0, 1, 0, 1});
    native::Store(b->position, Vec4{4, 1, 0, 1});
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(a->position), {0, 1, 0, 1}, 1e-5f);
    ExpectVecNear(V(b->position), {4, 1, 0, 1}, 1e-5f);
}

TEST_F(ParticleTest, ChainStepLinkPassMovesFreeEndsAQuarter) {
    // Particles hang on parents in the chain with long rest lengths so the
    // anchors do not pull them back.
    auto a = MakeParticle(10, 255, 0.0f, {0, 0, 0, 1});
    auto b = MakeParticle(11, 255, 4.0f, {0, 0, 0, 1});
    auto c = MakeParticle(12, 255, 4.0f, {0, 0, 0, 1});
    for (auto p : {a, b, c}) p->ready = 1;
    b->parentParticle = a.Address();
    c->parentParticle = a.Address();
    SetLink(b, 0, c, 1.0f);
    native::Store(a->position, Vec4{0, 0, 0, 1});
    const float h = std::sqrt(16.0f - 1.0f);
    native::Store(b->position, Vec4{-1, h, 0, 1});
    native::Store(c->position, Vec4{1, h, 0, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({a, b, c});
    SimulateParticleChain(root, bones);
    // Stretched to twice its rest: each end moves a quarter of the link's length.
    EXPECT_LT(std::fabs(b->position.x), 1.0f);
    EXPECT_NEAR(c->position.x - b->position.x, 1.0f, 0.05f);
    EXPECT_TRUE(Finite(V(b->position)));
}

TEST_F(ParticleTest, ChainStepPutsAParticleOnItsAnchorAtItsRestDirection) {
    SetB(4, RotZ(0.25f));  // the rest direction: the parent's X axis, along +Y
    auto a = MakeParticle(10, 4, 1.5f);
    a->ready = 1;
    native::Store(a->position, Vec4{0, 0, 0, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({a});
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(a->position), {0, 1.5f, 0, 1}, 1e-5f);
    EXPECT_TRUE(Finite(V(a->position)));
}

TEST_F(ParticleTest, WorkRecordsAndAnchors) {
    SetB(4, Translate(0, 1, 0));
    auto parent = MakeParticle(10, 4, 1.0f, {2, 0, 0, 1});
    auto child = MakeParticle(11, 4, 0.5f, {0, 0, 0, 1}, 0.0f);
    auto plane = MakeCollider(13, {0, 1, 0, 0}, Identity(), 300);  // cache number 300 & 0xFF = 44
    child->parentParticle = parent.Address();
    child->colliderCount = 1;
    child->colliders[0].collider = plane.Address();
    SetLink(child, 0, parent, 0.75f);
    parent->index = 3;
    native::Store(parent->position, Vec4{5, 5, 5, 1});
    native::Store(child->position, Vec4{1, 2, 3, 1});
    GuestPtr<Float4> out(Alloc(16));
    EXPECT_EQ(GetParticleAnchor(parent, bones, out), 0);
    ExpectVecNear(V(*out), {2, 1, 0, 1}, 0.0f);
    EXPECT_EQ(GetParticleAnchor(child, bones, out), 1);
    ExpectVecNear(V(*out), {5, 5, 5, 1}, 0.0f);

    GuestPtr<ParticleWorkRecord> work(Alloc(4 * sizeof(ParticleWorkRecord)));
    LoadChainParticle(work + 1, child);
    const ParticleWorkRecord& w = work[1];
    ExpectVecNear(V(w.position), {1, 2, 3, 1}, 0.0f);
    EXPECT_FLOAT_EQ(w.restLength, 0.5f);
    EXPECT_EQ(w.particle, child.Address());
    EXPECT_EQ(w.parentIndex, 3);
    EXPECT_EQ(w.colliderCount, 1);
    EXPECT_EQ(w.loadedColliders, 1);
    EXPECT_EQ(w.linkCount, 1);
    EXPECT_EQ(w.colliderEntries, child.Address() + 156);
    EXPECT_EQ(w.colliders[0], plane.Address());
    EXPECT_EQ(w.cache[0], 44);
    EXPECT_EQ(w.partner[0], 3);
    EXPECT_FLOAT_EQ(w.linkRest[0], 0.75f);
    EXPECT_EQ(w.follower, 1);

    // Constrained to the parent's work position; on the anchor, along the rest direction.
    native::Store(work[3].position, Vec4{1, 2, 0, 1});
    ConstrainToAnchor(work + 1, work, bones);
    ExpectVecNear(V(work[1].position), {1, 2, 0.5f, 1}, 1e-6f);
    native::Store(work[1].position, Vec4{1, 2, 0, 1});
    ConstrainToAnchor(work + 1, work, bones);
    ExpectVecNear(V(work[1].position), {1.5f, 2, 0, 1}, 1e-6f);
}

TEST_F(ParticleTest, ChainStepHoldAndUnreadyChains) {
    auto a = MakeParticle(10, 255, 1.0f);
    auto b = MakeParticle(11, 255, 1.0f, {3, 0, 0, 1});
    SetLink(a, 0, b, 0.5f);
    native::Store(a->position, Vec4{0, 0, 5, 1});
    native::Store(b->position, Vec4{3, 0, 5, 1});
    auto root = MakeRoot({a, b});
    // Held: nothing is loaded, written or called.
    G().simulationHold = 1;
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(a->position), {0, 0, 5, 1}, 0.0f);
    EXPECT_EQ(a->ready, 0);
    // Not set up: nothing solved, positions written back, post-steps run (they ready the particles).
    G().simulationHold = 0;
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(a->position), {0, 0, 5, 1}, 0.0f);
    ExpectVecNear(V(b->position), {3, 0, 5, 1}, 0.0f);
    EXPECT_EQ(a->ready, 1);
    EXPECT_EQ(b->ready, 1);
}

TEST_F(ParticleTest, ChainStepFollowerKeepsItsLeadersOffset) {
    auto leader = MakeParticle(10, 255, 2.0f, {0, 0, 0, 1});
    auto follower = MakeParticle(11, 255, 2.0f, {5, 0, 0, 1}, 0.0f);
    leader->ready = 1;
    follower->ready = 2;
    SetLink(follower, 0, leader, 100.0f);
    native::Store(leader->position, Vec4{0, 2, 0, 1});
    native::Store(follower->position, Vec4{9, 9, 9, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({leader, follower});
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(follower->position), {5, 2, 0, 1}, 1e-5f);
}

TEST_F(ParticleTest, ChainStepHandsCollidersUpAndStaysFinite) {
    auto plane = MakeCollider(13, {0, 1, 0, 0}, Identity(), 3);
    auto a = MakeParticle(10, 255, 0.0f, {0, 0, 0, 1});
    auto b = MakeParticle(11, 255, 2.0f, {0, 0, 0, 1});
    for (auto p : {a, b}) p->ready = 1;
    b->parentParticle = a.Address();
    b->colliderCount = 1;
    b->colliders[0].collider = plane.Address();
    native::Store(b->colliders[0].restPoint, Vec4{1, 1, 0, 1});
    native::Store(a->position, Vec4{0, 0, 0, 1});
    native::Store(b->position, Vec4{1, -1, 0, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({a, b});
    SimulateParticleChain(root, bones);
    EXPECT_EQ(a->colliderCount, 1);
    EXPECT_EQ(a->colliders[0].collider, plane.Address());
    EXPECT_GE(b->position.y, -1e-5f);
    EXPECT_TRUE(Finite(V(b->position)));
    // Handed up once only.
    SimulateParticleChain(root, bones);
    EXPECT_EQ(a->colliderCount, 1);
}

TEST_F(ParticleTest, ChainStepSkipsCacheNumbersPastTheCacheAndOverlongChains) {
    auto plane = MakeCollider(13, {0, 1, 0, 0}, Identity(), 64);
    auto a = MakeParticle(10, 255, 2.0f, {0, 0, 0, 1});
    a->ready = 1;
    a->colliderCount = 1;
    a->colliders[0].collider = plane.Address();
    native::Store(a->position, Vec4{0, -2, 0, 1});
    G().groundHeight = -100.0f;
    auto root = MakeRoot({a});
    SimulateParticleChain(root, bones);
    EXPECT_NEAR(a->position.y, -2.0f, 1e-5f);  // the collider was skipped
    root->count = 216;
    native::Store(a->position, Vec4{0, -2, 7, 1});
    SimulateParticleChain(root, bones);
    ExpectVecNear(V(a->position), {0, -2, 7, 1}, 0.0f);
}

TEST_F(ParticleTest, TrackChainRootRotationMeasuresTheFirstBoneAndRunsThePreSteps) {
    auto a = MakeParticle(10, 255, 1.0f);
    auto root = MakeRoot({a});
    SetB(10, RotZ(0.1f, 1, 2, 3));
    TrackChainRootRotation(root, bones, 1);
    const PendingRootRotation& r = G().rootRotation;
    EXPECT_EQ(r.active, 1);
    EXPECT_NEAR(r.angle, 0.05f * g_poseImageData.rootAngleFactor, 1e-5f);
    EXPECT_NEAR(r.axis.z, std::sin(0.05f * kChainTurn), 1e-5f);
    EXPECT_FLOAT_EQ(r.pivot.y, 2.0f);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(root.Address())), RotZ(0.1f, 1, 2, 3), 0.0f);
    EXPECT_EQ(a->start, 1);  // its pre-step started it
    // Unchanged orientation (the start set the bone to its anchor frame): no turn, inactive.
    SetB(10, RotZ(0.1f, 1, 2, 3));
    TrackChainRootRotation(root, bones, 1);
    EXPECT_EQ(G().rootRotation.active, 0);
    // Without measuring, the stored matrix stays and the pre-steps still run.
    SetB(10, Identity());
    a->start = 0;
    TrackChainRootRotation(root, bones, 0);
    ExpectMatNear(LoadM(GuestPtr<Matrix44>(root.Address())), RotZ(0.1f, 1, 2, 3), 0.0f);
    EXPECT_EQ(a->start, 1);
}

// ---- the secondary pose step -----------------------------------------------------------------------

class SecondaryStepTest : public ParticleTest {
protected:
    SecondaryStepTest() : set(PlaceBones()), block(PlaceOwner()) {
        block->workBoneBase = 100;
        for (int n = 0; n < 26; ++n) block->blend.parents[n] = 4;
    }
    GuestPtr<Matrix44> set;
    GuestPtr<FighterPoseBlock> block;
};

TEST_F(SecondaryStepTest, PublishesTheGlobalsAndComposesTheSecondaryBones) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.5f, 0.25f));
    StoreM(set + 1, Translate(3, 0, 7));
    StoreM(set + 4, RotY(0.1f, 0, 1, 0));
    Mat44 local = RotZ(0.05f, 0.1f, 0.2f, 0.3f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) local.m[r][c] *= 1.5f;
    StoreM(set + 62, local);
    // The block's force vector goes out as the effects' direction.
    native::Store(block->force, Vec4{0.0f, 3.0f, 4.0f, 7.0f});
    BlendNodePoses(block, set, 3, 0);
    EXPECT_EQ(G().simulationHold, 3);
    EXPECT_NEAR(G().groundHeight, 1.75f, 1e-4f);  // under matrix 1's x and z
    EXPECT_EQ(G().workBoneBase, 100);
    const Vec4 raw = native::Load(*GuestPtr<Float4>(game::effects::kEffectDirectionRawAddress));
    const Vec4 unit = native::Load(*GuestPtr<Float4>(game::effects::kEffectDirectionUnitAddress));
    EXPECT_EQ(raw.y, 3.0f);
    EXPECT_EQ(raw.w, 7.0f);
    EXPECT_NEAR(unit.y, 0.6f, 1e-6f);
    EXPECT_NEAR(unit.z, 0.8f, 1e-6f);
    ExpectMatNear(LoadM(set + 62), Then(local, RotY(0.1f, 0, 1, 0)), 1e-5f);
}

TEST_F(SecondaryStepTest, KeepModeUndoesTheSlotListAndSkipsTheBlend) {
    // A local transform on secondary bone 60 in slot list A.
    NodeTableLayout t;
    NodePlan s = Node(3, 0, 200);
    s.p[0] = s.p[1] = s.p[2] = 1.0f;
    s.translation[0] = 9.0f;
    t.Add(Node(0, 255, 200)).Add(s);
    auto counter = PlaceWord(59);
    BuildNodeControllers(block, PlaceTable(t), 2, Alloc(256), -1, counter, GuestPtr<be<int32_t>>());
    ASSERT_EQ(block->blend.parents[0], 61);
    StoreM(set + 61, RotY(0.1f, 0, 3, 0));
    ASSERT_NE(block->slotListA, 0u);
    StoreM(set + 62, Translate(1, 1, 1));
    StoreM(set + 23, Translate(5, 5, 5));
    Mat44 scaled = Translate(4, 0, 0);
    scaled.m[0][0] = 2.0f;
    StoreM(set + 24, scaled);
    block->attachmentCount = 2;
    BlendNodePoses(block, set, 0, 1);
    ExpectMatNear(LoadM(set + 62), Translate(1, 1, 1), 0.0f);
    ExpectMatNear(LoadM(set + 24), scaled, 1e-6f);
    ExpectMatNear(LoadM(set + 101), scaled, 1e-6f);
    EXPECT_FLOAT_EQ(G().attachmentScales[1].x, 2.0f);
    // Normal mode: the controller's transform composed onto the parent.
    BlendNodePoses(block, set, 0, 0);
    ExpectMatNear(LoadM(set + 62), Then(Translate(9, 0, 0), RotY(0.1f, 0, 3, 0)), 1e-5f);
    ExpectMatNear(LoadM(set + 101), LoadM(set + 24), 0.0f);
}

TEST_F(SecondaryStepTest, ReferenceHoldPullsTowardThePreviousLocalPose) {
    GuestPtr<Matrix44> previous = PlaceBones();
    StoreM(previous + 4, Translate(0, 2, 0));
    StoreM(previous + 62, Then(RotZ(0.2f, 1, 0, 0), Translate(0, 2, 0)));
    block->blend.referenceBones = previous.Address();
    block->blend.holdWeights[0] = 1.0f;
    StoreM(set + 62, Translate(0, 0, 0));
    StoreM(set + 4, Translate(0, 0, 5));
    BlendNodePoses(block, set, 0, 0);
    ExpectMatNear(LoadM(set + 62), Then(RotZ(0.2f, 1, 0, 0), Translate(0, 0, 5)), 1e-5f);
}

TEST_F(SecondaryStepTest, ModelStepSetsFixedGlobalsAndRunsItsLists) {
    G().workBoneBase = 30;
    native::Store(G().attachmentScales[5], Vec4{3, 3, 3, 3});
    GuestPtr<ModelControllerBlock> model(Alloc(sizeof(ModelControllerBlock)));
    NodeTableLayout t;
    NodePlan n = Node(10, 255, 0);
    n.p[0] = n.p[1] = n.p[2] = 1.0f;
    n.translation[1] = 2.0f;
    t.Add(n);
    BuildModelNodeControllers(model, PlaceTable(t), 1, Alloc(256), 1);
    RunModelNodeControllers(model, bones, 5);
    EXPECT_EQ(G().workBoneBase, 256);
    EXPECT_EQ(G().simulationHold, 5);
    EXPECT_FLOAT_EQ(G().groundHeight, g_poseImageData.modelGroundHeight);
    for (int i = 0; i < 9; ++i) ExpectVecNear(V(G().attachmentScales[i]), {1, 1, 1, 1}, 0.0f);
    ExpectMatNear(B(1), Translate(0, 2, 0), 1e-6f);
    EXPECT_EQ(G().rootRotation.active, 0);
}

}  // namespace
