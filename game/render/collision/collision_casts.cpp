// Casts and nearest points: where a ray or segment first meets a shape, and
// the point of a shape nearest a given point.
#include "game/render/collision/collision_casts.h"

#include <cmath>

#include "game/render/collision/collision_geometry.h"
#include "game/render/collision/collision_native.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/model/scene_node.h"

namespace game::render {

using namespace collision;

namespace {

const CollisionImageData& Image() { return g_collisionImageData; }

// Row 3 of a matrix set to (0, 0, 0, 1).
Mat44 RotationOnly(const Mat44& m) {
    Mat44 r = m;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

// Crosses the segment q0 q1 with the mesh's faces in array order (both face
// widths, by the mesh's flag); the first face whose plane and triangle it
// passes ends the walk.
bool FirstFaceCrossed(const MeshView& mesh, const Vec4& q0, const Vec4& q1, Vec4& hit, Vec4& plane) {
    Vec4 v[3], scratch{}, h{};
    for (uint32_t i = 0; i < mesh.faceCount(); ++i) {
        plane = mesh.Plane(i);
        if (!SegmentPlane(q0, q1, plane, plane.w, scratch)) continue;
        if (!mesh.Corners(i, v)) continue;
        if (SegmentTriangle(q0, q1, v[0], v[1], v[2], h)) {
            hit = scratch;
            return true;
        }
    }
    return false;
}

// The capsule's core from its matrix: half the core length on either side.
void Core(GuestPtr<CollisionShape> shape, const Mat44& m, Vec4& a, Vec4& b) {
    const float h = 0.5f * shape->length;
    a = AddScaled3(Row(m, 3), h, Row(m, 1));
    b = AddScaled3(Row(m, 3), -h, Row(m, 1));
    a.w = b.w = m.m[3][3];
}

// The segment q0 q1 (in the mesh's frame) against the mesh's faces: on a
// crossing, point is the crossing (w 1.0) when it lies before the end, else
// the end; on none, the end.
struct MeshCrossing {
    bool found;
    Vec4 point;
    Vec4 plane;
};
MeshCrossing CrossMesh(GuestPtr<CollisionMeshData> mesh, const Vec4& q0, const Vec4& q1) {
    MeshCrossing c{false, q1, {}};
    Vec4 crossing;
    c.found = FirstFaceCrossed(MeshView(mesh), q0, q1, crossing, c.plane);
    if (c.found && LengthSq3(Sub3(q0, q1)) > LengthSq3(Sub3(q0, crossing)))
        c.point = {crossing.x, crossing.y, crossing.z, 1.0f};
    return c;
}

// The segment cast of mesh shapes, with the face normal when asked for.
uint32_t CastSegment(GuestPtr<CollisionShape> shape, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> hit,
                     GuestPtr<Float4> normal, GuestPtr<Matrix44> m) {
    if (!Passes(shape) || !shape->meshData) return 0;
    Vec4 q0 = LoadVec(p0.Address()), q1 = LoadVec(p1.Address());
    Mat44 w{};
    if (m) {
        w = LoadMat(m.Address());
        q0 = ToFrame(q0, w);
        q1 = ToFrame(q1, w);
    }
    // Departure: faces are read by the mesh's
    // width flag (the console read the narrow form whatever it said), as the
    // ray cast reads them.
    const MeshCrossing c = CrossMesh(shape->meshData, q0, q1);
    Vec4 out = c.point;
    Vec4 n{c.plane.x, c.plane.y, c.plane.z, 1.0f};
    if (c.found && m) {
        out = render::native::TransformVec4(out, w);
        n = render::native::TransformVec4(n, RotationOnly(w));
    }
    StoreVec(hit.Address(), out);
    if (c.found && normal) StoreVec(normal.Address(), n);
    return c.found ? 1 : 0;
}

}  // namespace

void ClosestPointOnShapeBox(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point) {
    GuestPtr<SceneNode> node = shape->node;
    if (!node) {
        StoreVec(out.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    ClampPointToBox(out, point, ToGuest(&shape->size), GuestPtr<Float4>(GuestAddressOf(&node->worldMatrix.m[3][0])));
}
GUEST_ROUTINE_AT(0x822BB448, ClosestPointOnShapeBox);

uint32_t CastRayOnCollisionMesh(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                                GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    if (!Passes(shape) || !shape->meshData) return 0;
    const Mat44 w = PlacingMatrix(shape, m);
    const Mat44 rt = TransposedRotation(w);
    const Vec4 q0 = render::native::TransformVec4(Sub3(LoadVec(origin.Address()), Row(w, 3)), rt);
    const Vec4 d = LoadVec(direction.Address());
    const Vec4 dir = render::native::TransformVec4({d.x, d.y, d.z, 1.0f}, rt);
    Vec4 q1 = AddScaled3(q0, Image().meshRayLength, dir);
    q1.w = 1.0f;
    const MeshCrossing c = CrossMesh(shape->meshData, q0, q1);
    StoreVec(hit.Address(), c.found ? render::native::TransformVec4(c.point, w) : c.point);
    return c.found ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822BD4E0, CastRayOnCollisionMesh);

uint32_t MeshShapeSegmentTest(GuestPtr<MeshShape> shape, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> out,
                              GuestPtr<Matrix44> m) {
    return CastSegment(GuestPtr<CollisionShape>(shape.Address()), p0, p1, out, nullptr, m);
}
GUEST_ROUTINE_AT(0x822BD910, MeshShapeSegmentTest);

uint32_t CastSegmentOnCollisionMesh(GuestPtr<CollisionShape> shape, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                                    GuestPtr<Float4> hit, GuestPtr<Float4> normal, GuestPtr<Matrix44> m) {
    return CastSegment(shape, p0, p1, hit, normal, m);
}
GUEST_ROUTINE_AT(0x822BDC18, CastSegmentOnCollisionMesh);

uint32_t CastRayOnSphere(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                         GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    if (!Passes(shape)) return 0;
    const Vec4 u = NormalizeGuarded(LoadVec(direction.Address()));
    const Vec4 p = LoadVec(origin.Address());
    const float r = shape->radius;
    const Vec4 d = Sub3(p, Row(PlacingMatrix(shape, m), 3));
    const float b = Dot3(d, u), s = Dot3(d, d) - r * r;
    if (s > Image().k0 && b > Image().k0) return 0;
    const float disc = b * b - s;
    if (disc < Image().k1) return 0;
    float t = -b - std::sqrt(disc);
    if (t < Image().k1) t = 0.0f;
    Vec4 out = AddScaled3(p, t, u);
    out.w = u.w;
    StoreVec(hit.Address(), out);
    return 1;
}
GUEST_ROUTINE_AT(0x822C0A38, CastRayOnSphere);

// ---- routines whose addresses are not known ----------------------------------------------------

void ClosestPointOnShapeSphere(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point) {
    GuestPtr<SceneNode> node = shape->node;
    if (!node) {
        StoreVec(out.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    const Vec4 t = Row(LoadMat(GuestAddressOf(&node->worldMatrix)), 3);
    const Vec4 p = LoadVec(point.Address());
    const Vec4 d = Sub3(p, t);
    const float r = shape->radius;
    if (std::sqrt(LengthSq3(d)) - r < Image().e1) {
        StoreVec(out.Address(), p);
        return;
    }
    StoreVec3(out.Address(), AddScaled3(t, r, NormalizeGuarded(d)));
}
GUEST_ROUTINE(ClosestPointOnShapeSphere);

void ClosestPointOnShapeCapsule(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point) {
    GuestPtr<SceneNode> node = shape->node;
    if (!node) {
        StoreVec(out.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    Vec4 a, b;
    Core(shape, LoadMat(GuestAddressOf(&node->worldMatrix)), a, b);
    const Vec4 p = LoadVec(point.Address());
    const Vec4 q = ClosestOnSegment(p, a, b);
    const Vec4 d = Sub3(p, q);
    const float r = shape->radius;
    if (LengthSq3(d) - r * r < Image().e1) {
        StoreVec(out.Address(), p);
        return;
    }
    StoreVec3(out.Address(), AddScaled3(q, r, NormalizeGuarded(d)));
}
GUEST_ROUTINE(ClosestPointOnShapeCapsule);

GuestPtr<Float4> ClosestPointOnMeshShape(GuestPtr<Float4> out, GuestPtr<MeshShape> mesh, GuestPtr<Float4> point) {
    GuestPtr<CollisionShape> self(mesh.Address());
    StoreVec(out.Address(), {0.0f, 0.0f, 0.0f, 0.0f});
    if (!Passes(self) || !self->meshData) return out;
    // Departure: faces are read by the mesh's
    // width flag.
    const MeshView view(self->meshData);
    const Vec4 p = LoadVec(point.Address());
    Vec4 best{};
    float bestSq = 0.0f;
    bool found = false;
    Vec4 v[3];
    for (uint32_t i = 0; i < view.faceCount(); ++i) {
        if (!view.Corners(i, v)) continue;
        const Vec4 q = ClosestOnTriangle(p, v[0], v[1], v[2]);
        const float sq = LengthSq3(Sub3(q, p));
        if (!found || sq < bestSq) best = {q.x, q.y, q.z, 1.0f}, bestSq = sq, found = true;
    }
    if (found) StoreVec(out.Address(), best);
    return out;
}
GUEST_ROUTINE(ClosestPointOnMeshShape);

uint32_t TestBoxRay(GuestPtr<CollisionShape> box, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                    GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    if (!Passes(box)) return 0;
    const Vec4 half = Scale3(LoadVec(GuestAddressOf(&box->size)), 0.5f);
    Vec4 out;
    if (!BoxRay(half, PlacingMatrix(box, m), LoadVec(origin.Address()), LoadVec(direction.Address()), out)) return 0;
    StoreVec(hit.Address(), out);
    return 1;
}
GUEST_ROUTINE(TestBoxRay);

uint32_t CapsuleSegmentTest(GuestPtr<CollisionShape> shape, GuestPtr<Float4> start, GuestPtr<Float4> end,
                            GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    if (!Passes(shape)) return 0;
    Vec4 a, b, c1, c2;
    Core(shape, PlacingMatrix(shape, m), a, b);
    const Vec4 s = LoadVec(start.Address()), e = LoadVec(end.Address());
    const float r = shape->radius;
    if (ClosestBetweenSegments(a, s, b, e, c1, c2) > r * r) return 0;
    const Vec4 dir = NormalizeGuarded(Sub3(e, s));
    const Vec4 d = Sub3(s, c1);
    const float bb = Dot3(d, dir), q = Dot3(d, d) - r * r;
    if (q > Image().e2 && bb > Image().e2) return 0;
    const float disc = bb * bb - q;
    if (disc < Image().e1) return 0;
    float t = -bb - std::sqrt(disc);
    if (t < Image().e1) t = 0.0f;
    Vec4 out = AddScaled3(s, t, dir);
    out.w = c2.w;
    StoreVec(hit.Address(), out);
    return 1;
}
GUEST_ROUTINE(CapsuleSegmentTest);

uint32_t SegmentTestByRay(GuestPtr<CollisionShape> shape, GuestPtr<Float4> start, GuestPtr<Float4> end,
                          GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    GuestStackFrame frame(32);
    GuestPtr<Float4> dir = frame.Alloc<Float4>(), temporary = frame.Alloc<Float4>();
    const Vec4 s = LoadVec(start.Address());
    const Vec4 span = Sub3(LoadVec(end.Address()), s);
    StoreVec(dir.Address(), NormalizeGuarded(span));
    const uint32_t answer = CallVirtual<uint32_t>(shape.Address(), kShapeSlotRay, start, dir, temporary, m);
    if ((answer & 0xFF) == 0) return 0;
    const Vec4 h = LoadVec(temporary.Address());
    StoreVec(hit.Address(), h);
    return LengthSq3(Sub3(h, s)) < LengthSq3(span) ? 1 : 0;
}
GUEST_ROUTINE(SegmentTestByRay);

uint32_t TestShapeRay(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                      GuestPtr<Float4> hit, GuestPtr<Matrix44> m) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> end = frame.Alloc<Float4>();
    const Vec4 o = LoadVec(origin.Address());
    Vec4 e = AddScaled3(o, Image().rayLength, LoadVec(direction.Address()));
    StoreVec(end.Address(), e);
    return CallVirtual<uint32_t>(shape.Address(), kShapeSlotSegment, origin, end, hit, m);
}
GUEST_ROUTINE(TestShapeRay);

uint32_t TestNodeMotion(GuestPtr<CollisionShape> shape, uint32_t word) {
    GuestStackFrame frame(32);
    GuestPtr<Float4> first = frame.Alloc<Float4>(), second = frame.Alloc<Float4>();
    Mat44 previous, current;
    GuestPtr<SceneNode> node = shape->node;
    if (node) {
        previous = LoadMat(GuestAddressOf(&node->drawWorldMatrix));
        current = LoadMat(GuestAddressOf(&node->worldMatrix));
    } else {
        previous = current = PlacingMatrix(shape, nullptr);
    }
    StoreVec(first.Address(), Row(previous, 3));
    StoreVec(second.Address(), Row(current, 3));
    return CallVirtual<uint32_t>(shape.Address(), kShapeSlotNodeMotion, word, first, second);
}
GUEST_ROUTINE(TestNodeMotion);

uint32_t SweepShapeAgainst(GuestPtr<CollisionShape> shape, GuestPtr<CollisionShape> other, GuestPtr<Float4> a,
                           GuestPtr<Float4> b, GuestPtr<Float4> out, GuestPtr<Matrix44> otherMatrix) {
    GuestStackFrame frame(128);
    GuestPtr<Matrix44> self = frame.Alloc<Matrix44>();
    const Mat44 placing = PlacingMatrix(other, otherMatrix);
    const Vec4 p = Row(placing, 3);
    // Departure: without a matrix of the other
    // shape the pair test gets the one the position came from (the console
    // passed the null on to pair routines that read it).
    if (!otherMatrix) {
        otherMatrix = frame.Alloc<Matrix44>();
        framework::native::Store(*otherMatrix, placing);
    }
    const Vec4 end = LoadVec(b.Address());
    const Vec4 q = ClosestOnSegment(p, LoadVec(a.Address()), end);
    Mat44 m = Identity();
    for (int j = 0; j < 4; ++j) m.m[3][j] = q[j];
    framework::native::Store(*self, m);
    if ((CallVirtual<uint32_t>(shape.Address(), kShapeSlotCollide, other, out, self, otherMatrix) & 0xFF) == 0)
        return 0;
    Vec4 result = Sub3(end, q);
    result.w = q.w;
    StoreVec(out.Address(), result);
    return 1;
}
GUEST_ROUTINE(SweepShapeAgainst);

}  // namespace game::render
