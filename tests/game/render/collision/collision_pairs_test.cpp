#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision_fixture.h"
#include "game/render/collision/collision_geometry.h"

namespace game::render::collision_testing {
namespace {

constexpr float kPairTol = 1e-3f;

class PairTest : public CollisionTest {
protected:
    // Slot 1 of A's class with the matrices given.
    uint32_t Collide(GuestAddress a, GuestAddress b, const Mat44& ma, const Mat44& mb, Vec4* push = nullptr) {
        GuestPtr<Float4> out = Vector({9, 9, 9, 9});
        const uint32_t hit = CallVirtual<uint32_t>(a, kShapeSlotCollide, b, out, Matrix(ma), Matrix(mb));
        if (push) *push = Read(out);
        return hit;
    }
};

// ---- the edge cases of the sphere and capsule tests ---------------------------------------------

TEST_F(PairTest, SpheresPushFromAToBByTheOverlapAndNameEachOther) {
    struct Case {
        float distance;
        uint32_t hit;
        float pushX;
    };
    const Case cases[] = {{1.5f, 1, 0.5f}, {2.0f, 0, 9.0f}, {0.0f, 1, 0.0f}, {2.5f, 0, 9.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto a = Sphere(1.0f), b = Sphere(1.0f);
        Vec4 push;
        EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(c.distance, 0, 0), &push), c.hit);
        EXPECT_NEAR(push.x, c.pushX, kPairTol);
        EXPECT_EQ(a->contactPartner.Address(), c.hit ? b.Address() : 0u);
        EXPECT_EQ(b->contactPartner.Address(), c.hit ? a.Address() : 0u);
    }
}

// The sphere push reached by address: the offset scaled by the penetration over
// the distance; no contact at or beyond the radius sum or shallower than K1; a
// distance below K1 divides by 1.0. Only x, y and z of the output are written.
TEST_F(PairTest, TheSpherePushScalesTheOffsetByThePenetration) {
    struct Case {
        Vec4 d;
        float r;
        uint32_t hit;
        Vec4 out;
    } cases[] = {
        {{1.5f, 0, 0, 0}, 2.0f, 1, {-0.5f, 0, 0, 7}},   {{3, 4, 0, 0}, 10.0f, 1, {-3, -4, 0, 7}},
        {{2, 0, 0, 0}, 2.0f, 0, {9, 9, 9, 7}},           // touching: no push
        {{3, 4, 0, 0}, 5.00001f, 0, {9, 9, 9, 7}},       // shallower than K1
        {{0, 0, 0, 0}, 2.0f, 1, {0, 0, 0, 7}},           // no distance: divided by 1.0
        {{2e-5f, 0, 0, 0}, 1.0f, 1, {-2e-5f, 0, 0, 7}},  // a distance below K1 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d.x << "," << c.d.y << " " << c.r);
        GuestPtr<Float4> d = Vector(c.d), out = Vector({9, 9, 9, 7});
        EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(SpherePushVector), 0x20F00000u, d, out, c.r), c.hit);
        const Vec4 got = Read(out);
        EXPECT_NEAR(got.x, c.out.x, 1e-6f);
        EXPECT_NEAR(got.y, c.out.y, 1e-6f);
        EXPECT_NEAR(got.z, c.out.z, 1e-6f);
        EXPECT_EQ(got.w, 7.0f);
    }
}

TEST_F(PairTest, ParallelCapsulesPointNineApartTouchWithAPushOfOneTenth) {
    auto a = Capsule(0.5f, 2.0f), b = Capsule(0.5f, 2.0f);
    Vec4 push;
    ASSERT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(0.9f, 0, 0), &push), 1u);
    EXPECT_NEAR(Length(push), 0.1f, kPairTol);
    EXPECT_GT(push.x, 0.0f);  // from A towards B
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(1.01f, 0, 0)), 0u);
}

TEST_F(PairTest, TheGateClosesOnANodeThatIsNotBothActiveAndShown) {
    for (uint32_t flags : {0u, 1u, 2u}) {
        auto a = Sphere(1.0f), b = Sphere(1.0f);
        a->node = Node(IdentityMatrix(), flags);
        Vec4 push;
        EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), IdentityMatrix(), &push), 0u);
        EXPECT_EQ(push.x, 9.0f);
        EXPECT_EQ(b->contactPartner.Address(), 0u);
    }
    auto a = Sphere(1.0f), b = Sphere(1.0f);
    a->node = Node(IdentityMatrix(), 3);
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), IdentityMatrix()), 1u);
}

TEST_F(PairTest, KindsThreeAndFourAreOneCapsuleAndPlainKindsNeverTouch) {
    auto s = Sphere(1.0f);
    for (uint32_t kind : {3u, 4u}) {
        auto c = Capsule(0.5f, 1.0f);
        c->kind = kind;
        EXPECT_EQ(Collide(s.Address(), c.Address(), IdentityMatrix(), Translation(1.0f, 0, 0)), 1u);
    }
    GuestPtr<CollisionShape> plain(Alloc(sizeof(CollisionShape)));
    ConstructAuxiliaryShape(plain, nullptr, nullptr);
    EXPECT_EQ(Collide(s.Address(), plain.Address(), IdentityMatrix(), IdentityMatrix()), 0u);
    auto cap = Capsule(0.5f, 1.0f);
    plain->kind = 0;
    EXPECT_EQ(Collide(cap.Address(), plain.Address(), IdentityMatrix(), IdentityMatrix()), 0u);
}

TEST_F(PairTest, SphereAgainstBoxFollowsTheAxisOfLeastPenetration) {
    auto s = Sphere(1.0f);
    auto b = Box(2.0f, 2.0f, 2.0f);
    Vec4 push;
    // Overlapping the +x face by 0.25.
    ASSERT_EQ(Collide(s.Address(), b.Address(), Translation(1.75f, 0, 0), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.x, -0.25f, kPairTol);
    EXPECT_NEAR(push.y, 0.0f, kPairTol);
    // Touching a face: a hit with a zero push.
    ASSERT_EQ(Collide(s.Address(), b.Address(), Translation(2.0f, 0, 0), IdentityMatrix(), &push), 1u);
    EXPECT_EQ(push.x, 0.0f);
    // Equal penetration on x and y: the earlier axis wins.
    ASSERT_EQ(Collide(s.Address(), b.Address(), Translation(1.5f, 1.5f, 0), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.x, -0.5f, kPairTol);
    EXPECT_NEAR(push.y, 0.0f, kPairTol);
    // Apart beyond the bounding spheres: nothing written.
    s->contactPartner = nullptr;
    ASSERT_EQ(Collide(s.Address(), b.Address(), Translation(5.0f, 0, 0), IdentityMatrix(), &push), 0u);
    EXPECT_EQ(push.x, 9.0f);
    EXPECT_EQ(s->contactPartner.Address(), 0u);
}

TEST_F(PairTest, OverlappingBoxesTouchWithAZeroPushAndTouchingBoxesToo) {
    auto a = Box(1, 1, 1), b = Box(1, 1, 1);
    Vec4 push;
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(0.5f, 0, 0), &push), 1u);
    EXPECT_EQ(push.x, 0.0f);
    EXPECT_EQ(push.w, 0.0f);
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(1.0f, 0, 0)), 1u);
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), Translation(1.01f, 0, 0)), 0u);
}

TEST_F(PairTest, BoxAgainstCapsuleAtExactlyItsRadiusDoesNotTouch) {
    auto b = Box(2, 2, 2);
    auto c = Capsule(0.5f, 1.0f);
    EXPECT_EQ(Collide(b.Address(), c.Address(), IdentityMatrix(), Translation(1.5f, 0, 0)), 0u);
    Vec4 push;
    ASSERT_EQ(Collide(b.Address(), c.Address(), IdentityMatrix(), Translation(1.25f, 0, 0), &push), 1u);
    EXPECT_NEAR(push.x, 0.25f, kPairTol);  // from the box towards the capsule
}

TEST_F(PairTest, MeshPairsCrossOrPassAndNameEachOther) {
    auto a = Mesh(Floor(1.0f)), b = Mesh(Floor(1.0f));
    const Mat44 upright = RigidMatrix({1, 0, 0, 0}, 1.5707964f, {0, 0, 0, 0});
    Vec4 push;
    ASSERT_EQ(Collide(a.Address(), b.Address(), upright, IdentityMatrix(), &push), 1u);
    EXPECT_EQ(push.x, 0.0f);
    EXPECT_EQ(a->base.contactPartner.Address(), b.Address());
    EXPECT_EQ(b->base.contactPartner.Address(), a.Address());
    // Parallel planes apart, and B moved so that the crossing misses it.
    EXPECT_EQ(Collide(a.Address(), b.Address(), Translation(0, 0.5f, 0), IdentityMatrix()), 0u);
    EXPECT_EQ(Collide(a.Address(), b.Address(), upright, Translation(5, 0, 0)), 0u);
    // In one plane, overlapping: the coplanar test decides.
    EXPECT_EQ(Collide(a.Address(), b.Address(), Translation(0.5f, 0, 0), IdentityMatrix()), 1u);
}

TEST_F(PairTest, AMeshWithoutCollisionDataNeverTouches) {
    auto a = Mesh(Floor(1.0f)), b = Mesh(Floor(1.0f));
    b->base.meshData = nullptr;
    EXPECT_EQ(Collide(a.Address(), b.Address(), IdentityMatrix(), IdentityMatrix()), 0u);
    auto s = Sphere(1.0f);
    EXPECT_EQ(Collide(s.Address(), b.Address(), IdentityMatrix(), IdentityMatrix()), 0u);
}

TEST_F(PairTest, SphereAgainstMeshPushesAlongTheFaceNormalByTheDepth) {
    auto s = Sphere(1.0f);
    auto m = Mesh(Floor(2.0f));
    Vec4 push;
    ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(0, 0.75f, 0), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.y, -0.25f, kPairTol);
    // A radius equal to the distance does not touch.
    EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0, 1.0f, 0), IdentityMatrix()), 0u);
}

TEST_F(PairTest, SphereAgainstMeshKeepsTheFirstOfTwoFacesAtOneDistance) {
    auto s = Sphere(1.0f);
    std::vector<Triangle> twice = Floor(2.0f);
    twice.push_back(twice[0]);
    auto m = Mesh(twice);
    // The copy's stored plane faces the other way: it would push the sphere up.
    const GuestAddress copy = m->base.meshData->faces + 24 * 2;
    StoreFloat(copy + 4, -1.0f);
    Vec4 push;
    ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(-1.0f, 0.5f, -1.0f), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.y, -0.5f, kPairTol);
    // Swapped so that the reversed face comes first, it decides.
    StoreFloat(m->base.meshData->faces + 4, -1.0f);
    StoreFloat(copy + 4, 1.0f);
    ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(-1.0f, 0.5f, -1.0f), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.y, 0.5f, kPairTol);
}

// ---- properties over seeded random shapes and placements ----------------------------------------

class PairProperties : public PairTest, protected RandomPlacements {
protected:
    PairProperties() : RandomPlacements(20261217u) {}
    // A shape of the given kind with random size.
    GuestAddress Make(uint32_t kind) {
        return kind == kShapeMesh ? Mesh(Cube(Uniform(0.5f, 1.2f))).Address() : RandomPrimitive(*this, kind);
    }
};

TEST_F(PairProperties, SwappedPairsAgreeWithThePushReversed) {
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule, kShapeBox, kShapeMesh};
    int hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t ka = kinds[trial % 4], kb = kinds[(trial / 4) % 4];
        const GuestAddress a = Make(ka), b = Make(kb);
        const Mat44 ma = RandomPlacement(1.5f), mb = RandomPlacement(1.5f);
        Vec4 ab, ba;
        const uint32_t direct = Collide(a, b, ma, mb, &ab);
        const uint32_t swapped = Collide(b, a, mb, ma, &ba);
        SCOPED_TRACE(::testing::Message() << "kinds " << ka << "," << kb << " trial " << trial);
        ASSERT_EQ(direct, swapped);
        if (!direct) continue;
        ++hits;
        // Box pairs and mesh pairs answer without a push; the others agree reversed.
        EXPECT_NEAR(ab.x, -ba.x, 2e-3f);
        EXPECT_NEAR(ab.y, -ba.y, 2e-3f);
        EXPECT_NEAR(ab.z, -ba.z, 2e-3f);
    }
    EXPECT_GT(hits, 40);
}

TEST_F(PairProperties, SphereAndCapsulePushesAreTheDepthAndMovingAAgainstThemParts) {
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule};
    for (int trial = 0; trial < 300; ++trial) {
        const uint32_t ka = kinds[trial % 2], kb = kinds[(trial / 2) % 2];
        GuestPtr<CollisionShape> a(Make(ka)), b(Make(kb));
        Mat44 ma = RandomPlacement(1.0f);
        const Mat44 mb = RandomPlacement(1.0f);
        Vec4 push;
        if (!Collide(a.Address(), b.Address(), ma, mb, &push)) continue;
        SCOPED_TRACE(trial);
        // The depth: the radii less the distance of the cores.
        GuestPtr<Float4> pa = Vector({}), pb = Vector({});
        Vec4 a0{}, a1{}, b0{}, b1{};
        auto core = [](GuestPtr<CollisionShape> s, const Mat44& m, Vec4& p, Vec4& q) {
            const float h = s->kind == kShapeSphere ? 0.0f : 0.5f * s->length;
            Vec4 axis{m.m[1][0], m.m[1][1], m.m[1][2], 0};
            p = {m.m[3][0] + h * axis.x, m.m[3][1] + h * axis.y, m.m[3][2] + h * axis.z, 1};
            q = {m.m[3][0] - h * axis.x, m.m[3][1] - h * axis.y, m.m[3][2] - h * axis.z, 1};
        };
        core(a, ma, a0, a1);
        core(b, mb, b0, b1);
        const float d2 = ClosestPointsOnSegments(Vector(a0), Vector(b0), Vector(a1), Vector(b1), pa, pb);
        const float depth = a->radius + b->radius - std::sqrt(d2);
        EXPECT_NEAR(Length(push), depth, 2e-3f);
        for (int j = 0; j < 3; ++j) ma.m[3][j] -= push[j];
        Vec4 again;
        if (Collide(a.Address(), b.Address(), ma, mb, &again)) {
            EXPECT_LT(Length(again), 2e-3f);
        }
    }
}

TEST_F(PairProperties, MovingAndRotatingBothTogetherKeepsTheAnswer) {
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule, kShapeBox, kShapeMesh};
    int hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t ka = kinds[trial % 4], kb = kinds[(trial / 4) % 4];
        const GuestAddress a = Make(ka), b = Make(kb);
        const Mat44 ma = RandomPlacement(1.5f), mb = RandomPlacement(1.5f), g = RandomPlacement(10.0f);
        Vec4 p1, p2;
        const uint32_t first = Collide(a, b, ma, mb, &p1);
        // Cases within a hair of touching may round either way.
        const uint32_t second = Collide(a, b, MatProduct(ma, g), MatProduct(mb, g), &p2);
        SCOPED_TRACE(::testing::Message() << "kinds " << ka << "," << kb << " trial " << trial);
        if (first != second) {
            ADD_FAILURE() << "answer changed";
            continue;
        }
        if (!first) continue;
        ++hits;
        EXPECT_NEAR(Length(p1), Length(p2), 3e-3f);
    }
    EXPECT_GT(hits, 40);
}

TEST_F(PairProperties, SeparatedShapesNeverTouch) {
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule, kShapeBox, kShapeMesh};
    for (int trial = 0; trial < 200; ++trial) {
        const GuestAddress a = Make(kinds[trial % 4]), b = Make(kinds[(trial / 4) % 4]);
        // Every shape here lies within 3.0 of its centre.
        Mat44 mb = RandomPlacement(1.0f);
        const Vec4 away = UnitAxis();
        for (int j = 0; j < 3; ++j) mb.m[3][j] = 6.5f * away[j];
        EXPECT_EQ(Collide(a, b, RandomPlacement(0.0f), mb), 0u) << trial;
    }
}

}  // namespace
}  // namespace game::render::collision_testing
