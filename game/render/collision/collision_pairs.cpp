// Pair tests: whether two shapes touch and the push that separates them. A
// push points from A towards B and is as long as the overlap, so moving A
// against it parts the pair; a test that answers 1 names each shape as the
// other's contact partner.
#include "game/render/collision/collision_pairs.h"

#include <cmath>

#include "game/render/collision/collision_geometry.h"
#include "game/render/collision/collision_native.h"
#include "game/render/collision/collision_shape.h"

namespace game::render {

using namespace collision;

namespace {

const CollisionImageData& PairsImage() { return g_collisionImageData; }

Vec4 Translation(GuestPtr<Matrix44> m) { return Row(LoadMat(m.Address()), 3); }

void ReversePush(GuestPtr<Float4> push) {
    const float k = PairsImage().reverse;
    push->x = push->x * k;
    push->y = push->y * k;
    push->z = push->z * k;
}

// The push of two cores d = pA - pB apart with radii summing to r; false
// when they do not overlap by at least the smallest depth.
bool SpherePush(const Vec4& d, float r, Vec4& out) {
    const float dist = std::sqrt(LengthSq3(d));
    const float pen = dist - r;
    if (!(pen < PairsImage().k0)) return false;
    if (std::fabs(pen) < PairsImage().k1) return false;
    const float divisor = std::fabs(dist) < PairsImage().k1 ? 1.0f : dist;
    out = Scale3(d, pen / divisor);
    return true;
}

// A capsule's core segment from its matrix: row 1 scaled by half the length
// on either side of the translation.
void CoreSegment(const Mat44& m, float length, Vec4& a, Vec4& b) {
    const Vec4 t = Row(m, 3), axis = Row(m, 1);
    const float h = 0.5f * length;
    a = AddScaled3(t, h, axis);
    b = AddScaled3(t, -h, axis);
}

// The point of the mesh's faces nearest p (the mesh's own frame), the first
// in array order among equals; false for a mesh without faces.
bool NearestMeshPoint(const MeshView& mesh, const Vec4& p, Vec4& nearest) {
    bool found = false;
    float best = 0.0f;
    Vec4 v[3];
    for (uint32_t i = 0; i < mesh.faceCount(); ++i) {
        if (!mesh.Corners(i, v)) continue;
        const Vec4 q = ClosestOnTriangle(p, v[0], v[1], v[2]);
        const float dsq = LengthSq3(Sub3(q, p));
        if (!found || dsq < best) best = dsq, nearest = q, found = true;
    }
    return found;
}

// The same over a render mesh's triangles, in group order.
bool NearestMeshPoint(const RenderMeshView& mesh, const Vec4& p, Vec4& nearest) {
    bool found = false;
    float best = 0.0f;
    mesh.ForEachTriangle([&](const Vec4 v[3]) {
        const Vec4 q = ClosestOnTriangle(p, v[0], v[1], v[2]);
        const float dsq = LengthSq3(Sub3(q, p));
        if (!found || dsq < best) best = dsq, nearest = q, found = true;
    });
    return found;
}

}  // namespace

uint32_t DispatchPairTest(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Float4> push,
                          GuestPtr<Matrix44> ma, GuestPtr<Matrix44> mb) {
    const uint32_t kind = b->kind;
    // Departure: a type code past the table
    // answers 0 instead of calling the word after it.
    if (kind > 7) return 0;
    const GuestAddress routine = GuestPtr<PairShape>(a.Address())->pairTable[kind];
    return CallGuest<uint32_t>(routine, a, b, ma, mb, push);
}
GUEST_ROUTINE_AT(0x822BAA50, DispatchPairTest);

uint32_t CollideSwapped(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                        GuestPtr<Matrix44> mb, GuestPtr<Float4> push) {
    const uint32_t hit = CallVirtual<uint32_t>(b.Address(), kShapeSlotCollide, a, push, mb, ma);
    ReversePush(push);
    return hit;
}
GUEST_ROUTINE_AT(0x822BB4B8, CollideSwapped);

uint32_t CollideSphereMesh(GuestPtr<CollisionShape> sphere, GuestPtr<MeshShape> mesh, GuestPtr<Matrix44> ms,
                           GuestPtr<Matrix44> mm, GuestPtr<Float4> push) {
    GuestPtr<CollisionShape> meshBase(mesh.Address());
    if (!Passes(sphere) || !Passes(meshBase)) return 0;
    GuestPtr<CollisionMeshData> data = meshBase->meshData;
    if (!data && meshBase->renderMesh == 0) return 0;
    const Mat44 m = LoadMat(mm.Address());
    StoreVec(push.Address(), {0.0f, 0.0f, 0.0f, 1.0f});
    // Departure: unlike the console, which compared the centre in
    // the mesh's unrotated frame with vertices (the render mesh's placed by
    // the whole mesh matrix) and answered a push in the mesh's frame (right
    // only for an identity mesh matrix): the centre goes through the inverse
    // of the whole mesh matrix, the vertices stay as stored and the push
    // comes back through the mesh's rotation.
    const Vec4 centre = TransformPoint(Translation(ms), render::native::Inverse(m));
    const float r = sphere->radius;
    if (!data) {
        // The render mesh: every triangle, the nearest point's offset kept
        // (a later triangle must be strictly nearer).
        Vec4 best{PairsImage().far, PairsImage().far, PairsImage().far, 0.0f};
        float bestSq = LengthSq3(best);
        {
            const RenderMeshView view(mesh);
            view.ForEachTriangle([&](const Vec4 v[3]) {
                const Vec4 d = Sub3(ClosestOnTriangle(centre, v[0], v[1], v[2]), centre);
                const float dsq = LengthSq3(d);
                if (dsq < bestSq) best = d, bestSq = dsq;
            });
        }
        if (!(r * r > bestSq)) return 0;
        float dist = std::sqrt(bestSq);
        if (std::fabs(dist) < PairsImage().e1) dist = 1.0f;
        if (!(dist > PairsImage().e1)) return 0;
        StoreVec3(push.Address(), TransformDirection(Scale3(best, (r - dist) / dist), m));
        SetPartners(sphere, meshBase);
        return 1;
    }
    const MeshView view(data);
    float best = PairsImage().far;
    Vec4 normal{};
    bool found = false;
    Vec4 v[3];
    for (uint32_t i = 0; i < view.faceCount(); ++i) {
        const Vec4 plane = view.Plane(i);
        if (std::fabs(Dot3(plane, centre) - plane.w) > r) continue;
        if (!view.Corners(i, v)) continue;
        const Vec4 q = ClosestOnTriangle(centre, v[0], v[1], v[2]);
        const float dsq = LengthSq3(Sub3(q, centre));
        if (dsq < r * r && dsq < best) best = dsq, normal = plane, found = true;
    }
    if (!found) return 0;
    float dist = std::sqrt(best);
    if (dist < PairsImage().e1) dist = PairsImage().e1;
    StoreVec3(push.Address(), TransformDirection(Scale3(normal, dist - r), m));
    SetPartners(sphere, meshBase);
    return 1;
}
GUEST_ROUTINE_AT(0x822BC970, CollideSphereMesh);

uint32_t SpherePushVector(GuestAddress, GuestPtr<Float4> d, GuestPtr<Float4> out, float r) {
    Vec4 push;
    if (!SpherePush(LoadVec(d.Address()), r, push)) return 0;
    StoreVec3(out.Address(), push);
    return 1;
}
GUEST_ROUTINE_AT(0x822BE1A0, SpherePushVector);

uint32_t TestSphereSphere(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                          GuestPtr<Matrix44> mb, GuestPtr<Float4> push) {
    if (!Passes(a) || !Passes(b)) return 0;
    Vec4 out;
    if (!SpherePush(Sub3(Translation(ma), Translation(mb)), a->radius + b->radius, out)) return 0;
    StoreVec3(push.Address(), out);
    SetPartners(a, b);
    return 1;
}
GUEST_ROUTINE_AT(0x822BEF48, TestSphereSphere);

uint32_t CollideSphereBox(GuestPtr<CollisionShape> sphere, GuestPtr<CollisionShape> box, GuestPtr<Matrix44> ms,
                          GuestPtr<Matrix44> mb, GuestPtr<Float4> push) {
    if (!Passes(sphere) || !Passes(box)) return 0;
    const Mat44 b = LoadMat(mb.Address());
    const float r = sphere->radius;
    const Vec4 s = LoadVec(GuestAddressOf(&box->size));
    const Vec4 d = Sub3(Translation(ms), Row(b, 3));
    if (!(std::sqrt(LengthSq3(d)) - (r + 0.5f * std::sqrt(LengthSq3(s))) < PairsImage().e2)) return 0;
    int bestAxis = 0;
    float bestS = 0.0f, bestR = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float rk = Dot3(Row(b, k), d);
        const float sk = std::fabs(rk) - (0.5f * s[k] + r);
        if (sk > 0.0f) return 0;
        if (k == 0 || sk > bestS) bestAxis = k, bestS = sk, bestR = rk;
    }
    Vec4 out{0.0f, 0.0f, 0.0f, 0.0f};
    if (bestS < 0.0f) {
        const float depth = -bestS;
        out = Scale3(Row(b, bestAxis), bestR >= 0.0f ? -depth : depth);
        // Departure: the console left a scratch word in w; 0.0 here.
        out.w = 0.0f;
    }
    StoreVec(push.Address(), out);
    SetPartners(sphere, box);
    return 1;
}
GUEST_ROUTINE_AT(0x822BF050, CollideSphereBox);

uint32_t TestCapsuleCapsule(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                            GuestPtr<Matrix44> mb, GuestPtr<Float4> push) {
    if (!Passes(a) || !Passes(b)) return 0;
    const Mat44 mA = LoadMat(ma.Address()), mB = LoadMat(mb.Address());
    const float r = a->radius + b->radius;
    const float reach = 0.5f * (a->length + b->length) + r;
    if (std::sqrt(LengthSq3(Sub3(Row(mA, 3), Row(mB, 3)))) > reach) return 0;
    Vec4 a0, a1, b0, b1, ca, cb;
    CoreSegment(mA, a->length, a0, a1);
    CoreSegment(mB, b->length, b0, b1);
    const float s2 = ClosestBetweenSegments(a0, b0, a1, b1, ca, cb);
    if (s2 > r * r) return 0;
    const float dist = std::sqrt(s2);
    const float divisor = dist - PairsImage().k1 >= 0.0f ? dist : PairsImage().k1;
    StoreVec3(push.Address(), Scale3(Sub3(ca, cb), (divisor - r) / divisor));
    SetPartners(a, b);
    return 1;
}
GUEST_ROUTINE_AT(0x822BF510, TestCapsuleCapsule);

uint32_t CollideCapsuleMesh(GuestPtr<CollisionShape> capsule, GuestPtr<MeshShape> mesh, GuestPtr<Matrix44> mc,
                            GuestPtr<Matrix44> mm, GuestPtr<Float4> push) {
    GuestPtr<CollisionShape> meshBase(mesh.Address());
    if (!Passes(capsule) || !Passes(meshBase)) return 0;
    GuestPtr<CollisionMeshData> data = meshBase->meshData;
    if (!data && meshBase->renderMesh == 0) return 0;
    // Departure: deliberate difference from the console (right only for an identity
    // mesh matrix and a capsule at the mesh's origin, the render mesh's
    // vertices being placed by the whole mesh matrix): the capsule's centre
    // and axis (row 1 of its matrix) go into the mesh's frame through the
    // inverse of the whole mesh matrix, the search and the distance are
    // measured there, and the push comes back through the mesh's rotation.
    const Mat44 m = LoadMat(mm.Address());
    const Mat44 inverse = render::native::Inverse(m);
    const Mat44 c = LoadMat(mc.Address());
    const Vec4 centre = TransformPoint(Row(c, 3), inverse);
    const Vec4 axis = TransformDirection(Row(c, 1), inverse);
    Vec4 nearest;
    if (data) {
        if (!NearestMeshPoint(MeshView(data), centre, nearest)) return 0;
    } else {
        StoreVec(push.Address(), {0.0f, 0.0f, 0.0f, 1.0f});
        const RenderMeshView view(mesh);
        if (!NearestMeshPoint(view, centre, nearest)) return 0;
    }
    const float h = 0.5f * capsule->length;
    const Vec4 q = ClosestOnSegment(nearest, AddScaled3(centre, h, axis), AddScaled3(centre, -h, axis));
    const Vec4 d = Sub3(nearest, q);
    float dist = std::sqrt(LengthSq3(d));
    float gap = dist - (capsule->radius + meshBase->radius);
    if (!(gap < PairsImage().e2)) return 0;
    if (std::fabs(dist) < PairsImage().e1) dist = 1.0f;
    if (std::fabs(gap) < PairsImage().e1) gap = 1.0f;
    // Departure: unlike the console, whose push pointed from the
    // mesh towards the capsule, against every other pair: it points from the
    // capsule's axis towards the mesh point, as long as the overlap.
    Vec4 out = TransformDirection(Scale3(d, -gap / dist), m);
    out.w = 0.0f;
    StoreVec(push.Address(), out);
    SetPartners(capsule, meshBase);
    return 1;
}
GUEST_ROUTINE_AT(0x822BF790, CollideCapsuleMesh);

uint32_t TestSphereCapsule(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                           GuestPtr<Matrix44> mb, GuestPtr<Float4> push) {
    if (!Passes(a) || !Passes(b)) return 0;
    const Mat44 mB = LoadMat(mb.Address());
    const Vec4 axis = NormalizeGuarded(Row(mB, 1));
    const float h = 0.5f * b->length;
    const Vec4 ta = Translation(ma);
    const Vec4 q = ClosestOnSegment(ta, AddScaled3(Row(mB, 3), h, axis), AddScaled3(Row(mB, 3), -h, axis));
    Vec4 out;
    if (!SpherePush(Sub3(ta, q), a->radius + b->radius, out)) return 0;
    StoreVec3(push.Address(), out);
    SetPartners(a, b);
    return 1;
}
GUEST_ROUTINE_AT(0x822C0828, TestSphereCapsule);

uint32_t CollideBoxShape(GuestPtr<CollisionShape> box, GuestPtr<CollisionShape> other, GuestPtr<Float4> push,
                         GuestPtr<Matrix44> mbox, GuestPtr<Matrix44> mother) {
    if (!Passes(box) || !Passes(other)) return 0;
    const Mat44 ma = PlacingMatrix(box, mbox), mb = PlacingMatrix(other, mother);
    const Vec4 bc = Row(ma, 3);
    StoreVec(push.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
    const Vec4 size = LoadVec(GuestAddressOf(&box->size));
    const float sizeA[3] = {size.x, size.y, size.z};
    const Vec4 axesA[3] = {Row(ma, 0), Row(ma, 1), Row(ma, 2)};
    switch (uint32_t{other->kind}) {
        case kShapeSphere: {
            const uint32_t hit = CallVirtual<uint32_t>(other.Address(), kShapeSlotCollide, box, push, mother, mbox);
            ReversePush(push);
            return hit;
        }
        case kShapeBox: {
            const Vec4 sb = LoadVec(GuestAddressOf(&other->size));
            const float sizeB[3] = {sb.x, sb.y, sb.z};
            const Vec4 axesB[3] = {Row(mb, 0), Row(mb, 1), Row(mb, 2)};
            return OrientedBoxes(bc, sizeA, axesA, Row(mb, 3), sizeB, axesB) ? 1 : 0;
        }
        case kShapeCapsuleThree:
        case kShapeCapsule: {
            const Vec4 axis = NormalizeGuarded(Row(mb, 1));
            const float h = 0.5f * other->length;
            Vec4 a = AddScaled3(Row(mb, 3), h, axis), b = AddScaled3(Row(mb, 3), -h, axis);
            a.w = b.w = mb.m[3][3];
            const Vec4 q = ClosestOnSegment(bc, a, b);
            const Vec4 r = ClosestInOrientedBox(q, bc, sizeA, axesA);
            const Vec4 d = Sub3(r, q);
            const float dist = std::sqrt(LengthSq3(d));
            const float pen = dist - other->radius;
            if (!(pen < PairsImage().e2)) return 0;
            const float divisor = std::fabs(dist) < PairsImage().e1 ? 1.0f : dist;
            if (std::fabs(pen) < PairsImage().e1) return 0;
            Vec4 out = Scale3(d, pen / divisor);
            out.w = r.w;
            StoreVec(push.Address(), out);
            SetPartners(box, other);
            return 1;
        }
        case kShapeMesh:
            break;
        default:
            return 0;
    }
    GuestPtr<CollisionMeshData> data = other->meshData;
    if (!data && other->renderMesh == 0) return 0;
    // Departure: unlike the console, which tested the triangles in
    // the mesh's frame against an unrotated box (the render mesh's in world
    // space) and, for collision mesh data, formed the push from a point it
    // never set: the triangles go into the box's own frame (mesh matrix
    // times the inverse of the box's), where the box is axis-aligned at the
    // origin; the push of each overlapping triangle is the probe hit on the
    // box's surface minus the triangle's point nearest the centre, turned
    // back to world space with the box's rotation, w 0.
    const Mat44 toBox = render::native::MultiplyFused(mb, render::native::Inverse(ma));
    const Vec4 half = Scale3(size, 0.5f);
    const Vec4 origin{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 best = origin;
    float bestSq = 0.0f;
    bool any = false;
    auto test = [&](Vec4 v[3]) {
        for (int k = 0; k < 3; ++k) v[k] = TransformPoint(v[k], toBox);
        if (!TriangleBox(v[0], v[1], v[2], half, origin)) return;
        const Vec4 q = ClosestOnTriangle(origin, v[0], v[1], v[2]);
        const Vec4 n = NormalizeGuarded(q);
        Vec4 hit;
        if (!BoxRay(half, Identity(), Scale3(n, PairsImage().probeDistance), Scale3(n, -1.0f), hit)) hit = q;
        const Vec4 candidate = Sub3(hit, q);
        const float sq = LengthSq3(candidate);
        if (!any || sq >= bestSq) best = candidate, bestSq = sq;
        any = true;
    };
    if (data) {
        const MeshView view(data);
        Vec4 v[3];
        for (uint32_t i = 0; i < view.faceCount(); ++i)
            if (view.Corners(i, v)) test(v);
    } else {
        const RenderMeshView view(GuestPtr<MeshShape>(other.Address()));
        view.ForEachTriangle([&](const Vec4 corners[3]) {
            Vec4 v[3] = {corners[0], corners[1], corners[2]};
            test(v);
        });
    }
    if (!any) return 0;
    Vec4 out = TransformDirection(best, ma);
    out.w = 0.0f;
    StoreVec(push.Address(), out);
    SetPartners(box, other);
    return 1;
}
GUEST_ROUTINE_AT(0x822C0CC8, CollideBoxShape);

uint32_t CollideMeshShape(GuestPtr<MeshShape> a, GuestPtr<CollisionShape> b, GuestPtr<Float4> push,
                          GuestPtr<Matrix44> ma, GuestPtr<Matrix44> mb) {
    GuestPtr<CollisionShape> self(a.Address());
    if (!Passes(self) || !Passes(b)) return 0;
    StoreVec(push.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
    if (b->kind != kShapeMesh) {
        const uint32_t hit = CallVirtual<uint32_t>(b.Address(), kShapeSlotCollide, self, push, mb, ma);
        ReversePush(push);
        return hit;
    }
    // Departure: a mesh without collision mesh
    // data answers 0 instead of being read, and A's corners go into B's frame
    // through MA x inverse(MB) (the console used MA x MB, right only while B
    // stands unrotated at the origin).
    GuestPtr<CollisionMeshData> da = self->meshData, db = b->meshData;
    if (!da || !db) return 0;
    const Mat44 toB =
        render::native::MultiplyFused(PlacingMatrix(self, ma), render::native::Inverse(PlacingMatrix(b, mb)));
    const MeshView va(da), vb(db);
    Vec4 ta[3], tb[3];
    for (uint32_t i = 0; i < va.faceCount(); ++i) {
        if (!va.Corners(i, ta)) continue;
        for (Vec4& corner : ta) corner = TransformPoint(corner, toB);
        for (uint32_t j = 0; j < vb.faceCount(); ++j) {
            if (!vb.Corners(j, tb)) continue;
            if (TrianglesMeet(ta, tb)) {
                SetPartners(self, b);
                return 1;
            }
        }
    }
    return 0;
}
GUEST_ROUTINE(CollideMeshShape);

}  // namespace game::render
