#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "collision_fixture.h"
#include "game/render/collision/collision_casts.h"
#include "game/render/collision/collision_geometry.h"

namespace game::render::collision_testing {
namespace {

constexpr float kTol = 1e-4f;

class CastTest : public CollisionTest {
protected:
    std::mt19937 rng{4242};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vec4 RandomPoint(float spread) {
        return {Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread), 1};
    }
};

// ---- primitives -----------------------------------------------------------------------------------

// The node-motion test hands slot 2 of the shape's class the translation rows
// of the node's second matrix and of its world matrix (both the default node
// matrix without a node) and answers what the slot answers.
TEST_F(CastTest, TheNodeMotionTestHandsSlotTwoTheNodesTwoPositions) {
    std::vector<std::pair<Vec4, Vec4>> seen;
    guest::testing::FakeRoutine<uint32_t(GuestAddress, uint32_t, GuestAddress, GuestAddress)> slot(0x82300400);
    slot.Invokes([&](GuestAddress, uint32_t word, GuestAddress first, GuestAddress second) {
        seen.push_back({Read(GuestPtr<Float4>(first)), Read(GuestPtr<Float4>(second))});
        return word + 1;
    });
    GuestPtr<CollisionShape> shape = Sphere(1.0f);
    std::vector<GuestAddress> table(8);
    for (uint32_t i = 0; i < 8; ++i) table[i] = Load32(shape->classWord + 4 * i);
    table[kShapeSlotNodeMotion] = 0x82300400;
    const GuestAddress own = Alloc(32);
    for (uint32_t i = 0; i < 8; ++i) Store32(own + 4 * i, table[i]);
    shape->classWord = own;
    GuestPtr<SceneNode> node = Node(Translation(4, 5, 6));
    framework::native::Store(node->drawWorldMatrix, Translation(1, 2, 3));
    shape->node = node;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(TestNodeMotion), shape, 41u), 42u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first.x, 1.0f);
    EXPECT_EQ(seen[0].first.z, 3.0f);
    EXPECT_EQ(seen[0].second.x, 4.0f);
    EXPECT_EQ(seen[0].second.z, 6.0f);
    EXPECT_EQ(seen[0].second.w, 1.0f);
    // Without a node: the default node matrix for both.
    std::memcpy(g_collisionImageData.defaultNodeMatrix, Translation(7, 8, 9).m, sizeof(float) * 16);
    shape->node = nullptr;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(TestNodeMotion), shape, 0u), 1u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first.y, 8.0f);
    EXPECT_EQ(seen[1].second.y, 8.0f);
}

TEST_F(CastTest, SegmentEndsAndParallelSegments) {
    GuestPtr<Float4> out = Vector({});
    ClosestPointOnSegment(out, Vector({-5, 1, 0, 1}), Vector({0, 0, 0, 7}), Vector({2, 0, 0, 8}));
    EXPECT_EQ(Read(out).x, 0.0f);
    EXPECT_EQ(Read(out).w, 7.0f);  // an end whole, w included
    ClosestPointOnSegment(out, Vector({5, 1, 0, 1}), Vector({0, 0, 0, 7}), Vector({2, 0, 0, 8}));
    EXPECT_EQ(Read(out).w, 8.0f);
    ClosestPointOnSegment(out, Vector({1, 1, 0, 1}), Vector({3, 3, 3, 6}), Vector({3, 3, 3, 9}));
    EXPECT_EQ(Read(out).w, 6.0f);  // a point segment gives its start
    GuestPtr<Float4> c1 = Vector({}), c2 = Vector({});
    // Parallel: s = 0 and t follows from it.
    const float d2 = ClosestPointsOnSegments(Vector({0, 0, 0, 1}), Vector({-0.5f, 1, 0, 1}), Vector({2, 0, 0, 1}),
                                             Vector({1.5f, 1, 0, 1}), c1, c2);
    EXPECT_NEAR(d2, 1.0f, kTol);
    EXPECT_EQ(Read(c1).x, 0.0f);
    EXPECT_NEAR(Read(c2).x, 0.0f, kTol);
    // A degenerate first segment gives its point.
    ClosestPointsOnSegments(Vector({1, 1, 1, 1}), Vector({0, 0, 0, 1}), Vector({1, 1, 1, 1}), Vector({0, 2, 0, 1}), c1,
                            c2);
    EXPECT_EQ(Read(c1).x, 1.0f);
    EXPECT_NEAR(Read(c2).y, 1.0f, kTol);
}

TEST_F(CastTest, PlaneAndTriangleOverlapsTable) {
    GuestPtr<Float4> size = Vector({2, 2, 2, 0}), centre = Vector({0, 0, 0, 0});
    EXPECT_EQ(PlaneBoxOverlap(size, centre, Vector({0, 1, 0, 0}), 1.0f), 1u);  // touching
    EXPECT_EQ(PlaneBoxOverlap(size, centre, Vector({0, 1, 0, 0}), 1.01f), 0u);
    struct Case {
        const char* what;
        Vec4 a, b, c;
        uint32_t overlap;
    };
    const Case cases[] = {
        {"inside", {-0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}, 1},
        {"plane cuts, corners outside", {-10, -10, 0, 1}, {10, -10, 0, 1}, {0, 20, 0, 1}, 1},
        {"one corner on a face", {1, 0, 0, 1}, {3, 0, 1, 1}, {3, 1, 0, 1}, 1},
        {"parallel to a face, beyond it", {-1, 1.5f, -1, 1}, {1, 1.5f, -1, 1}, {0, 1.5f, 1, 1}, 0},
        {"beside an edge", {1.2f, 2, 0, 1}, {2, 1.2f, 0, 1}, {2, 2, 0, 1}, 0},
        {"degenerate inside", {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleBoxOverlap(Vector(c.a), Vector(c.b), Vector(c.c), size, centre), c.overlap) << c.what;
}

TEST_F(CastTest, TrianglePairsMeetAtACornerAndInOnePlane) {
    auto tri = [&](Vec4 a, Vec4 b, Vec4 c) {
        GuestPtr<Float4> t(Alloc(48));
        framework::native::Store(t[0], a), framework::native::Store(t[1], b), framework::native::Store(t[2], c);
        return t;
    };
    GuestPtr<Float4> base = tri({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1});
    EXPECT_EQ(TrianglesIntersect(base, tri({0, 0, 0, 1}, {0, 0, 1, 1}, {-1, 0, 1, 1})), 1u);  // one corner
    EXPECT_EQ(TrianglesIntersect(base, tri({0.2f, 0.2f, 0, 1}, {0.3f, 0.2f, 0, 1}, {0.2f, 0.3f, 0, 1})), 1u);
    EXPECT_EQ(TrianglesIntersect(base, tri({0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1})), 0u);  // parallel apart
    EXPECT_EQ(TrianglesIntersect(base, tri({0.2f, 0.2f, -1, 1}, {0.2f, 0.2f, 1, 1}, {0.3f, 0.3f, 1, 1})), 1u);
    GuestPtr<Float4> n = Vector({0, 0, 1, 0});
    EXPECT_EQ(CoplanarTrianglesIntersect(n, base, tri({0.1f, 0.1f, 0, 1}, {0.2f, 0.1f, 0, 1}, {0.1f, 0.2f, 0, 1})), 1u);
    EXPECT_EQ(CoplanarTrianglesIntersect(n, base, tri({2, 2, 0, 1}, {3, 2, 0, 1}, {2, 3, 0, 1})), 0u);
}

TEST_F(CastTest, SegmentPlaneAndTriangleCrossings) {
    GuestPtr<Float4> hit = Vector({});
    GuestPtr<Float4> n = Vector({0, 1, 0, 0});
    EXPECT_EQ(IntersectSegmentPlane(Vector({0, 1, 0, 1}), Vector({0, 0, 0, 1}), n, 0.0f, hit), 1u);  // ends on it
    EXPECT_EQ(IntersectSegmentPlane(Vector({0, 0, 0, 1}), Vector({0, 1, 0, 1}), n, 0.0f, hit), 1u);  // starts on it
    EXPECT_EQ(IntersectSegmentPlane(Vector({0, 2, 0, 1}), Vector({0, 1, 0, 1}), n, 0.0f, hit), 0u);
    GuestPtr<Float4> v0 = Vector({0, 0, 0, 1}), v1 = Vector({0, 0, 1, 1}), v2 = Vector({1, 0, 0, 1});  // faces +y
    EXPECT_EQ(IntersectSegmentTriangle(Vector({0.2f, 1, 0.2f, 1}), Vector({0.2f, -1, 0.2f, 1}), v0, v1, v2, hit), 1u);
    EXPECT_NEAR(Read(hit).x, 0.2f, kTol);
    EXPECT_EQ(IntersectSegmentTriangle(Vector({0.2f, -1, 0.2f, 1}), Vector({0.2f, 1, 0.2f, 1}), v0, v1, v2, hit), 0u);
    EXPECT_EQ(IntersectSegmentTriangle(Vector({0, 1, 0, 1}), Vector({0, -1, 0, 1}), v0, v1, v2, hit), 1u);  // corner
    EXPECT_EQ(IntersectSegmentTriangle(Vector({0, 0, 0.5f, 1}), Vector({1, 0, 0.5f, 1}), v0, v1, v2, hit), 0u);
}

TEST_F(CastTest, OrientedBoxesTouchAtOneAndPartPastIt) {
    GuestPtr<Float4> axes(Alloc(48));
    framework::native::Store(axes[0], {1, 0, 0, 0});
    framework::native::Store(axes[1], {0, 1, 0, 0});
    framework::native::Store(axes[2], {0, 0, 1, 0});
    GuestPtr<be<float>> size(Alloc(12));
    size[0] = 1.0f, size[1] = 1.0f, size[2] = 1.0f;
    GuestPtr<Float4> origin = Vector({0, 0, 0, 1});
    EXPECT_EQ(OrientedBoxesOverlap(origin, size, axes, origin, size, axes), 1u);
    EXPECT_EQ(OrientedBoxesOverlap(origin, size, axes, Vector({1.0f, 0, 0, 1}), size, axes), 1u);
    EXPECT_EQ(OrientedBoxesOverlap(origin, size, axes, Vector({1.01f, 0, 0, 1}), size, axes), 0u);
    GuestPtr<Float4> out = Vector({});
    ClosestPointInOrientedBox(out, Vector({9, 0, 0, 1}), origin, size, axes);
    EXPECT_EQ(Read(out).x, 0.5f);
}

// ---- nearest points lie on their shape ------------------------------------------------------------

TEST_F(CastTest, NearestPointsLieInTheirShapeAndNoFartherThanAnyCorner) {
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const Vec4 p = RandomPoint(4.0f);
        // Axis-aligned box.
        const Vec4 size{Uniform(0.2f, 3), Uniform(0.2f, 3), Uniform(0.2f, 3), 0}, centre = RandomPoint(1.0f);
        GuestPtr<Float4> out = Vector({});
        ClampPointToBox(out, Vector(p), Vector(size), Vector(centre));
        const Vec4 q = Read(out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs(q[k] - centre[k]), 0.5f * size[k] + kTol);
        }
        const float dq = Length({q.x - p.x, q.y - p.y, q.z - p.z, 0});
        for (int corner = 0; corner < 8; ++corner) {
            Vec4 c = centre;
            for (int k = 0; k < 3; ++k) c[k] += ((corner >> k) & 1 ? 0.5f : -0.5f) * size[k];
            EXPECT_LE(dq, Length({c.x - p.x, c.y - p.y, c.z - p.z, 0}) + kTol);
        }
        // Oriented box.
        const Mat44 m = RigidMatrix({0.6f, 0.8f, 0, 0}, Uniform(-3, 3), centre);
        GuestPtr<Float4> axes(Alloc(48));
        for (int r = 0; r < 3; ++r) framework::native::Store(axes[r], {m.m[r][0], m.m[r][1], m.m[r][2], 0});
        GuestPtr<be<float>> edges(Alloc(12));
        for (int k = 0; k < 3; ++k) edges[k] = size[k];
        ClosestPointInOrientedBox(out, Vector(p), Vector(centre), edges, axes);
        const Vec4 o = Read(out);
        const Vec4 rel{o.x - centre.x, o.y - centre.y, o.z - centre.z, 0};
        for (int r = 0; r < 3; ++r)
            EXPECT_LE(std::fabs(rel.x * m.m[r][0] + rel.y * m.m[r][1] + rel.z * m.m[r][2]), 0.5f * size[r] + kTol);
        // Triangle.
        const Vec4 a = RandomPoint(2), b = RandomPoint(2), c = RandomPoint(2);
        ClosestPointOnTriangle(out, Vector(p), Vector(a), Vector(b), Vector(c));
        const Vec4 t = Read(out);
        const float dt = Length({t.x - p.x, t.y - p.y, t.z - p.z, 0});
        for (const Vec4& v : {a, b, c}) EXPECT_LE(dt, Length({v.x - p.x, v.y - p.y, v.z - p.z, 0}) + 1e-3f);
        // On the triangle's plane and inside its edges (barycentric coordinates).
        const Vec4 e1{b.x - a.x, b.y - a.y, b.z - a.z, 0}, e2{c.x - a.x, c.y - a.y, c.z - a.z, 0};
        const Vec4 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
        const float area = Length(n);
        if (area > 0.05f) {
            const Vec4 w{t.x - a.x, t.y - a.y, t.z - a.z, 0};
            EXPECT_NEAR((w.x * n.x + w.y * n.y + w.z * n.z) / area, 0.0f, 1e-3f);
        }
        // Sphere and capsule shapes on nodes.
        auto sphere = Sphere(Uniform(0.2f, 2));
        sphere->node = Node(Translation(centre.x, centre.y, centre.z));
        ClosestPointOnShapeSphere(out, sphere, Vector(p));
        const Vec4 sp = Read(out);
        EXPECT_LE(Length({sp.x - centre.x, sp.y - centre.y, sp.z - centre.z, 0}), float(sphere->radius) + 1e-3f);
        auto capsule = Capsule(Uniform(0.2f, 1), Uniform(0.5f, 3));
        capsule->node = Node(m);
        ClosestPointOnShapeCapsule(out, capsule, Vector(p));
        const Vec4 cp = Read(out);
        const Vec4 axis{m.m[1][0], m.m[1][1], m.m[1][2], 0};
        const float h = 0.5f * capsule->length;
        GuestPtr<Float4> onAxis = Vector({});
        ClosestPointOnSegment(onAxis, Vector(cp),
                              Vector({centre.x + h * axis.x, centre.y + h * axis.y, centre.z + h * axis.z, 1}),
                              Vector({centre.x - h * axis.x, centre.y - h * axis.y, centre.z - h * axis.z, 1}));
        const Vec4 ax = Read(onAxis);
        EXPECT_LE(Length({cp.x - ax.x, cp.y - ax.y, cp.z - ax.z, 0}), float(capsule->radius) + 1e-3f);
    }
}

TEST_F(CastTest, PointsInsideSpheresAndCapsulesComeBackWhole) {
    auto s = Sphere(1.0f);
    GuestPtr<Float4> out = Vector({});
    ClosestPointOnShapeSphere(out, s, Vector({0.1f, 0, 0, 5}));
    EXPECT_EQ(Read(out).x, 0.0f);  // no node: the zero vector
    s->node = Node(IdentityMatrix());
    ClosestPointOnShapeSphere(out, s, Vector({0.1f, 0, 0, 5}));
    EXPECT_EQ(Read(out).w, 5.0f);
    ClosestPointOnShapeSphere(out, s, Vector({3, 0, 0, 5}));
    EXPECT_NEAR(Read(out).x, 1.0f, kTol);
    auto box = Box(2, 2, 2);
    ClosestPointOnShapeBox(out, box, Vector({3, 0, 0, 1}));
    EXPECT_EQ(Read(out).x, 0.0f);
    box->node = Node(Translation(1, 0, 0));
    ClosestPointOnShapeBox(out, box, Vector({5, 0.5f, 0, 1}));
    EXPECT_EQ(Read(out).x, 2.0f);
    EXPECT_EQ(Read(out).y, 0.5f);
}

TEST_F(CastTest, MeshBoundsHoldEveryVertexAndTheNearestMeshPointIsOnAFace) {
    auto mesh = Mesh(Cube(1.0f), true);
    GuestPtr<CollisionMeshData> data = mesh->base.meshData;
    data->boxMin.x = -1, data->boxMin.y = -1, data->boxMin.z = -1;
    data->boxMax.x = 1, data->boxMax.y = 1, data->boxMax.z = 1;
    ComputeShapeBounds(GuestPtr<CollisionShape>(mesh.Address()));
    for (uint32_t i = 0; i < data->vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = LoadFloat(data->vertices + 12 * i + 4 * k);
            EXPECT_GE(v, float((&mesh->base.boundsMin.x)[k]));
            EXPECT_LE(v, float((&mesh->base.boundsMax.x)[k]));
        }
    GuestPtr<Float4> out = Vector({});
    for (int trial = 0; trial < 50; ++trial) {
        const Vec4 p = RandomPoint(3.0f);
        ClosestPointOnMeshShape(out, mesh, Vector(p));
        const Vec4 q = Read(out);
        EXPECT_EQ(q.w, 1.0f);
        const float m = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
        EXPECT_NEAR(m, 1.0f, 1e-4f);  // on the cube's surface
    }
    mesh->base.node = Node(IdentityMatrix(), kNodeActive);
    ClosestPointOnMeshShape(out, mesh, Vector({5, 0, 0, 1}));
    EXPECT_EQ(Read(out).w, 0.0f);
}

// ---- casts ------------------------------------------------------------------------------------------

TEST_F(CastTest, RaysAgainstASphere) {
    auto s = Sphere(1.0f);
    GuestPtr<Float4> hit = Vector({9, 9, 9, 9});
    GuestPtr<Float4> dir = Vector({0, 0, 2, 3});
    ASSERT_EQ(CastRayOnSphere(s, Vector({0, 0, -5, 1}), dir, hit, nullptr), 1u);
    EXPECT_NEAR(Read(hit).z, -1.0f, kTol);
    EXPECT_EQ(Read(dir).z, 2.0f);  // the caller's direction is kept
    ASSERT_EQ(CastRayOnSphere(s, Vector({0.5f, 0, 0, 1}), dir, hit, nullptr), 1u);
    EXPECT_EQ(Read(hit).x, 0.5f);  // from inside: the origin
    Set(hit, {9, 9, 9, 9});
    EXPECT_EQ(CastRayOnSphere(s, Vector({0, 0, 5, 1}), dir, hit, nullptr), 0u);  // pointing away
    EXPECT_EQ(Read(hit).x, 9.0f);
    EXPECT_EQ(CastRayOnSphere(s, Vector({0, 0, 5, 1}), Vector({0, 0, 0, 0}), hit, nullptr), 0u);
    s->node = Node(IdentityMatrix(), kNodeShown);
    EXPECT_EQ(CastRayOnSphere(s, Vector({0, 0, -5, 1}), dir, hit, nullptr), 0u);
}

TEST_F(CastTest, SegmentCastsReportTheFirstFaceInArrayOrderForBothWidths) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        // Two floors facing +y, the farther one first in the array.
        std::vector<Triangle> faces = Floor(2.0f);
        for (Triangle& t : faces) t.a.y = t.b.y = t.c.y = -1.0f;
        for (const Triangle& t : Floor(2.0f)) faces.push_back(t);
        auto mesh = Mesh(faces, wide);
        GuestPtr<CollisionShape> shape(mesh.Address());
        GuestPtr<Float4> hit = Vector({}), normal = Vector({});
        ASSERT_EQ(CastSegmentOnCollisionMesh(shape, Vector({0.5f, 5, 0.5f, 1}), Vector({0.5f, -5, 0.5f, 1}), hit,
                                             normal, nullptr),
                  1u);
        EXPECT_NEAR(Read(hit).y, -1.0f, kTol);
        EXPECT_EQ(Read(normal).y, 1.0f);
        EXPECT_EQ(Read(normal).w, 1.0f);
        // A miss without a matrix leaves the end point.
        ASSERT_EQ(CastSegmentOnCollisionMesh(shape, Vector({9, 5, 0, 1}), Vector({9, -5, 0, 2}), hit, normal, nullptr),
                  0u);
        EXPECT_EQ(Read(hit).w, 2.0f);
        // The slot-5 test and the ray cast agree, through a placing matrix.
        const Mat44 m = RigidMatrix({0, 0, 1, 0}, 1.5707964f, {10, 0, 0, 0});
        GuestPtr<Float4> p0 = Vector(ApplyPoint({0.5f, 5, 0.5f, 1}, m)),
                         p1 = Vector(ApplyPoint({0.5f, -5, 0.5f, 1}, m));
        ASSERT_EQ(MeshShapeSegmentTest(mesh, p0, p1, hit, Matrix(m)), 1u);
        const Vec4 expected = ApplyPoint({0.5f, -1, 0.5f, 1}, m);
        EXPECT_NEAR(Read(hit).x, expected.x, 1e-3f);
        EXPECT_NEAR(Read(hit).y, expected.y, 1e-3f);
        const Vec4 d = {p1->x - p0->x, p1->y - p0->y, p1->z - p0->z, 0};
        ASSERT_EQ(CastRayOnCollisionMesh(shape, p0, Vector({d.x / 60, d.y / 60, d.z / 60, 0}), hit, Matrix(m)), 1u);
        EXPECT_NEAR(Read(hit).x, expected.x, 1e-3f);
    }
}

TEST_F(CastTest, ACastsHitLiesOnItsSegmentAndOnAFace) {
    auto mesh = Mesh(Cube(1.0f));
    GuestPtr<CollisionShape> shape(mesh.Address());
    int hits = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const Vec4 a = RandomPoint(4.0f), b = RandomPoint(4.0f);
        GuestPtr<Float4> hit = Vector({}), normal = Vector({});
        if (!CastSegmentOnCollisionMesh(shape, Vector(a), Vector(b), hit, normal, nullptr)) continue;
        ++hits;
        const Vec4 h = Read(hit);
        const Vec4 ab{b.x - a.x, b.y - a.y, b.z - a.z, 0}, ah{h.x - a.x, h.y - a.y, h.z - a.z, 0};
        const float t = (ab.x * ah.x + ab.y * ah.y + ab.z * ah.z) / (ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
        EXPECT_GE(t, -1e-4f);
        EXPECT_LE(t, 1.0f + 1e-4f);
        EXPECT_NEAR(Length({ah.x - t * ab.x, ah.y - t * ab.y, ah.z - t * ab.z, 0}), 0.0f, 1e-3f);
        EXPECT_NEAR(std::max({std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)}), 1.0f, 1e-3f);
    }
    EXPECT_GT(hits, 20);
}

TEST_F(CastTest, BoxRaysCapsuleSegmentsAndSweeps) {
    auto box = Box(2, 2, 2);
    GuestPtr<Float4> hit = Vector({9, 9, 9, 9});
    ASSERT_EQ(TestBoxRay(box, Vector({0.5f, 0, 0, 1}), Vector({1, 0, 0, 0}), hit, nullptr), 1u);
    EXPECT_EQ(Read(hit).x, 0.5f);  // inside: the origin
    ASSERT_EQ(TestBoxRay(box, Vector({-5, 0, 0, 1}), Vector({1, 0, 0, 0}), hit, nullptr), 1u);
    EXPECT_NEAR(Read(hit).x, -1.0f, kTol);
    EXPECT_EQ(TestBoxRay(box, Vector({-5, 3, 0, 1}), Vector({1, 0, 0, 0}), hit, nullptr), 0u);   // parallel, outside
    EXPECT_EQ(TestBoxRay(box, Vector({-5, 0, 0, 1}), Vector({-1, 0, 0, 0}), hit, nullptr), 0u);  // away
    // Through slot 4: a segment stopping short writes the hit and answers 0.
    Set(hit, {9, 9, 9, 9});
    EXPECT_EQ(SegmentTestByRay(box, Vector({-5, 0, 0, 1}), Vector({-3, 0, 0, 1}), hit, nullptr), 0u);
    EXPECT_NEAR(Read(hit).x, -1.0f, kTol);
    EXPECT_EQ(SegmentTestByRay(box, Vector({-5, 0, 0, 1}), Vector({3, 0, 0, 1}), hit, nullptr), 1u);

    auto capsule = Capsule(0.5f, 2.0f);
    // Passing the axis within the radius is a hit (a tangent one is not: its
    // ray meets the end sphere with no room); starting inside hits at the start.
    EXPECT_EQ(CapsuleSegmentTest(capsule, Vector({0.49f, 0, -3, 1}), Vector({0.49f, 0, 3, 1}), hit, nullptr), 1u);
    EXPECT_EQ(CapsuleSegmentTest(capsule, Vector({0.6f, 0, -3, 1}), Vector({0.6f, 0, 3, 1}), hit, nullptr), 0u);
    ASSERT_EQ(CapsuleSegmentTest(capsule, Vector({0.1f, 0.2f, 0, 1}), Vector({3, 0.2f, 0, 1}), hit, nullptr), 1u);
    EXPECT_EQ(Read(hit).x, 0.1f);

    // A sweep whose nearest point is the segment's end answers a zero vector.
    auto a = Sphere(1.0f), b = Sphere(1.0f);
    GuestPtr<Float4> out = Vector({});
    b->node = Node(Translation(5, 0, 0));
    ASSERT_EQ(SweepShapeAgainst(a, b, Vector({0, 0, 0, 1}), Vector({4, 0, 0, 1}), out, nullptr), 1u);
    EXPECT_EQ(Read(out).x, 0.0f);
    EXPECT_EQ(SweepShapeAgainst(a, b, Vector({0, 0, 0, 1}), Vector({2, 0, 0, 1}), out, nullptr), 0u);
    // TestShapeRay runs slot 5 over L direction lengths.
    EXPECT_EQ(TestShapeRay(box, Vector({-40, 0, 0, 1}), Vector({1, 0, 0, 0}), hit, nullptr), 1u);
    EXPECT_EQ(TestShapeRay(box, Vector({-40, 0, 0, 1}), Vector({0.1f, 0, 0, 0}), hit, nullptr), 0u);
}

}  // namespace
}  // namespace game::render::collision_testing
