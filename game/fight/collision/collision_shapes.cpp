// The fighters' collision shapes: building them from part data, their class
// operations (world placement, preparation, contact tests, penetration) and
// the triangle geometry the tests between non-spheres come down to.
#include "game/fight/collision/collision_shapes.h"

#include <cmath>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::fight {

using framework::native::Fmadd;
using framework::native::Fmsub;
using framework::native::Fnmsub;
using framework::native::Mat44;
using framework::native::Vec4;
namespace native = framework::native;

namespace {

constexpr GuestAddress kAreaEpsilonAddress = image::kAt820007E4;  // tiny: area and edge crossings
constexpr GuestAddress kTranslationFactorAddress = image::kMinusOne;

// Departure: bones past a fighter's bone set are not read: a shape naming one stays where
// it was (a deliberate difference from the console, which reads past the set).
constexpr uint32_t kShapeBoneLimit = 256;

Vec4 LoadV(const Float4& f) { return native::Load(f); }

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

float DistanceSq(const Vec4& a, const Vec4& b) { return native::LengthSq3(Sub(a, b)); }

bool BoneMatrix(GuestPtr<Matrix44> bones, uint32_t bone, Mat44& out) {
    if (bone >= kShapeBoneLimit) return false;
    out = native::Load(bones[bone]);
    return true;
}

GuestPtr<SweptSegmentShape> AsSegment(GuestPtr<CollisionShape> s) { return GuestPtr<SweptSegmentShape>(s.Address()); }
GuestPtr<SphereShape> AsSphere(GuestPtr<CollisionShape> s) { return GuestPtr<SphereShape>(s.Address()); }

void WriteHeader(CollisionShape& h, GuestAddress record, GuestAddress classTable) {
    const uint8_t id = static_cast<uint8_t>(Load16(record + 2));
    h.vtable = classTable;
    h.idMask = (id & 0x40) ? 0ull : (1ull << (id & 63));
    h.attribute = Load32(record + 4);
    h.enabled = 1;
    h.kind = static_cast<uint8_t>(Load16(record));
    h.partId = id;
    h.next = GuestPtr<CollisionShape>(GuestAddress{0});
    h.nextDistance = 0;
}

void StoreV(Float4& f, float x, float y, float z, float w) {
    f.x = x;
    f.y = y;
    f.z = z;
    f.w = w;
}

// ---- the triangle's frame and its inside rule ------------------------------------------------

struct LocalTriangle {
    float ax, ay, bx, by;
};

LocalTriangle Locals(const PreparedTriangle& t) { return {t.a.x, t.a.y, t.b.x, t.b.y}; }

// A point on an edge counts as inside.
// Departure: a point is also outside when c0 and c2 have strictly opposite
// signs, which the console never compares (with c1 = 0 it took points beyond
// the first and third points' line, such as (0, -1) against (0,0), (2,0),
// (0,2), for inside).
bool Inside(const LocalTriangle& t, float px, float py) {
    const float c0 = t.ay * px - t.ax * py;
    const float c1 = Fmsub(t.bx, py, t.by * px);
    float c2 = px * (t.by - t.ay);
    c2 = Fmadd(t.ax, py - t.by, c2);
    c2 = Fmadd(t.bx, t.ay - py, c2);
    if ((c0 > 0.0f && c1 < 0.0f) || (c0 < 0.0f && c1 > 0.0f)) return false;
    if ((c1 > 0.0f && c2 < 0.0f) || (c1 < 0.0f && c2 > 0.0f)) return false;
    if ((c0 > 0.0f && c2 < 0.0f) || (c0 < 0.0f && c2 > 0.0f)) return false;
    return true;
}

Vec4 ToLocal(const PreparedTriangle& t, const Vec4& p) { return native::TransformPoint(native::Load(t.toLocal), p); }

bool EdgesThrough(const PreparedTriangle& t, const Vec4& q0, const Vec4& q1, const Vec4& q2) {
    if (!t.valid || !t.hasArea) return false;
    const float tiny = LoadFloat(kAreaEpsilonAddress);
    const Mat44 m = native::Load(t.toLocal);
    const LocalTriangle lt = Locals(t);
    const Vec4 p[3] = {native::TransformPoint(m, q0), native::TransformPoint(m, q1), native::TransformPoint(m, q2)};
    for (int e = 0; e < 3; ++e) {
        const Vec4& a = p[e];
        const Vec4& b = p[(e + 1) % 3];
        if (!((a.z > 0.0f && b.z < 0.0f) || (a.z < 0.0f && b.z > 0.0f))) continue;
        const float d = a.z - b.z;
        if (std::fabs(d) < tiny) continue;
        const float s = a.z / d;
        const Vec4 crossing = native::Lerp4(a, b, s);
        if (Inside(lt, crossing.x, crossing.y)) return true;
    }
    return false;
}

bool SphereAgainst(const PreparedTriangle& t, const Vec4& centre, float r) {
    if (!t.valid) return false;
    const Vec4 m = ToLocal(t, centre);
    const float x = m.x, y = m.y, z = m.z;
    if (std::fabs(z) > r) return false;
    const LocalTriangle lt = Locals(t);
    if (t.hasArea && Inside(lt, x, y)) return true;
    const float s = Fmsub(r, r, z * z);
    if (Fmadd(y, y, x * x) <= s) return true;
    const float dxa = x - lt.ax;
    if (Fmadd(y, y, dxa * dxa) < s) return true;
    const float dxb = x - lt.bx, dyb = y - lt.by;
    if (Fmadd(dyb, dyb, dxb * dxb) < s) return true;
    if (y * y < s && x >= 0.0f && x <= lt.ax) return true;
    const float eps = LoadFloat(image::kLengthSqEpsilon);
    const float bl = t.bLengthSq;
    if (bl > eps) {
        const float c = Fmsub(lt.bx, y, lt.by * x);
        const float along = Fmadd(lt.by, y, lt.bx * x);
        if (c * c <= bl * s && along >= 0.0f && along <= bl) return true;
    }
    const float dl = t.baLengthSq;
    if (dl > eps) {
        const float dx = t.bMinusA.x, dy = t.bMinusA.y;
        const float x1 = x - lt.ax;
        const float c = Fmsub(dx, y, dy * x1);
        const float along = Fmadd(dx, x1, dy * y);
        if (c * c <= dl * s && along >= 0.0f && along <= dl) return true;
    }
    return false;
}

void Prepare(PreparedTriangle& out, const Vec4& p0, const Vec4& p1, const Vec4& p2) {
    const float eps = LoadFloat(image::kLengthSqEpsilon);
    if (DistanceSq(p0, p1) < eps && DistanceSq(p0, p2) < eps && DistanceSq(p1, p2) < eps) {
        out.valid = 0;
        return;
    }
    Vec4 u = Sub(p1, p0);
    u = native::LengthSq3(u) < eps ? Vec4{1.0f, 0.0f, 0.0f, 0.0f} : native::Normalize3(u);
    const Vec4 fallback{u.z, -u.x, u.y, u.w};
    Vec4 e = Sub(p2, p0);
    if (native::LengthSq3(e) < eps) e = fallback;
    Vec4 n = native::Cross3(u, e);
    if (native::LengthSq3(n) < eps) {
        e = fallback;
        n = native::Cross3(u, e);
        // Departure: the fallback is parallel to u when u lies along (1, 1, -1): any
        // direction across u serves then (the console normalised a zero
        // vector there).
        if (native::LengthSq3(n) < eps)
            n = native::Cross3(u, std::fabs(u.x) < 0.9f ? Vec4{1.0f, 0.0f, 0.0f, 0.0f} : Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    }
    n = native::Normalize3(n);
    const Vec4 v = native::Cross3(n, u);
    Mat44 m{};
    m.m[0][0] = u.x, m.m[1][0] = u.y, m.m[2][0] = u.z;
    m.m[0][1] = v.x, m.m[1][1] = v.y, m.m[2][1] = v.z;
    m.m[0][2] = n.x, m.m[1][2] = n.y, m.m[2][2] = n.z;
    m.m[3][3] = 1.0f;
    const float k = LoadFloat(kTranslationFactorAddress);
    const Vec4 scaled{p0.x * k, p0.y * k, p0.z * k, p0.w};
    const Vec4 t = native::TransformNormal(m, scaled);
    m.m[3][0] = t.x, m.m[3][1] = t.y, m.m[3][2] = t.z;
    native::Store(out.toLocal, m);
    const Vec4 a = native::TransformPoint(m, p1);
    const Vec4 b = native::TransformPoint(m, p2);
    Vec4 ba = Sub(b, a);
    ba.w = 1.0f;
    native::Store(out.a, a);
    native::Store(out.b, b);
    native::Store(out.bMinusA, ba);
    out.aLengthSq = a.x * a.x;
    out.bLengthSq = native::LengthSq3(b);
    out.baLengthSq = native::LengthSq3(ba);
    float g = (a.y - b.y) * 0.0f;
    g = Fnmsub(a.y, b.x, g);
    g = Fmadd(b.y, a.x, g);
    out.hasArea = std::fabs(g) > LoadFloat(kAreaEpsilonAddress) ? 1 : 0;
    out.valid = 1;
}

}  // namespace

// ---- class tables -------------------------------------------------------------------------

void PlaceFighterShapeClassTables() {
    auto table = [](GuestAddress at, std::initializer_list<GuestAddress> slots) {
        for (GuestAddress slot : slots) Store32(at, slot), at += 4;
    };
    const GuestAddress destroy = GUEST_ADDRESS_OF(DestroyCollisionShape);
    const GuestAddress none = GUEST_ADDRESS_OF(ShapeNoPenetrationDepth);
    table(kCollisionShapeClass, {destroy, 0, 0, 0, 0});
    table(kSphereShapeClass,
          {destroy, GUEST_ADDRESS_OF(SphereShapeUpdateWorld), GUEST_ADDRESS_OF(SphereShapeTestContact),
           GUEST_ADDRESS_OF(SphereShapePenetrationDepth), GUEST_ADDRESS_OF(SphereShapePrepare)});
    table(image::kSweptSegmentShapeClass,
          {destroy, GUEST_ADDRESS_OF(SweptSegmentShapeUpdateWorld), GUEST_ADDRESS_OF(SweptSegmentShapeTestContact),
           none, GUEST_ADDRESS_OF(SweptSegmentShapePrepare)});
    table(image::kTriangleShapeClass,
          {destroy, GUEST_ADDRESS_OF(TriangleShapeUpdateWorld), GUEST_ADDRESS_OF(TriangleShapeTestContact), none,
           GUEST_ADDRESS_OF(TriangleShapePrepare)});
}

// ---- routines, in address order -----------------------------------------------------------

float SphereOverlapDepth(GuestPtr<Float4> a, float radiusA, GuestPtr<Float4> b, float radiusB) {
    const float rs = radiusA + radiusB;
    const float d2 = DistanceSq(LoadV(*a), LoadV(*b));
    if (rs * rs > d2) return rs - std::sqrt(d2);
    return LoadFloat(image::kZero);
}
GUEST_ROUTINE_AT(0x8215B368, SphereOverlapDepth);

void GetShapeEndPoints(GuestPtr<PartListOwner> block, int32_t partId, GuestPtr<Float4> out) {
    for (GuestPtr<CollisionShape> s = block->contactFirst; s; s = s->next) {
        if (s->partId != static_cast<uint8_t>(partId)) continue;
        if (s->kind == kSphereShapeKind) {
            const SphereShape& sp = *AsSphere(s);
            out[0] = sp.world, out[1] = sp.world, out[2] = sp.previous, out[3] = sp.previous;
        } else {
            const SweptSegmentShape& sg = *AsSegment(s);
            const uint32_t c = CollisionFrameParity();
            out[0] = sg.sets[c][0], out[1] = sg.sets[c][1], out[2] = sg.sets[c ^ 1][0], out[3] = sg.sets[c ^ 1][1];
        }
        return;
    }
}
GUEST_ROUTINE_AT(0x8215BE60, GetShapeEndPoints);

GuestPtr<SphereShape> ConstructSphereShape(GuestPtr<SphereShape> shape, GuestAddress record) {
    SphereShape& s = *shape;
    WriteHeader(s.header, record, kSphereShapeClass);
    StoreV(s.centre, LoadFloat(record + 8), LoadFloat(record + 12), LoadFloat(record + 16), 1.0f);
    s.radius = LoadFloat(record + 20);
    s.baseRadius = LoadFloat(record + 20);
    s.pushScale = LoadFloat(record + 24);
    s.bone = Load32(record + 28);
    return shape;
}
GUEST_ROUTINE_AT(0x8215BFE8, ConstructSphereShape);

void SphereShapeUpdateWorld(GuestPtr<SphereShape> shape, GuestPtr<Matrix44> bones) {
    SphereShape& s = *shape;
    s.previous = s.world;
    Mat44 m;
    if (BoneMatrix(bones, s.bone, m)) native::Store(s.world, native::TransformPoint(m, LoadV(s.centre)));
}
GUEST_ROUTINE_AT(0x8215C080, SphereShapeUpdateWorld);

uint8_t SphereShapeTestContact(GuestPtr<SphereShape> shape, GuestPtr<CollisionShape> other, GuestPtr<ShapeScratch>) {
    const uint8_t kind = other->kind;
    if (kind == kSweptSegmentShapeKind || kind == kTriangleShapeKind) return 0;
    const SphereShape& a = *shape;
    const SphereShape& b = *AsSphere(other);
    const float rs = a.radius + b.radius;
    return rs * rs > DistanceSq(LoadV(a.world), LoadV(b.world)) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8215C0C0, SphereShapeTestContact);

float SphereShapePenetrationDepth(GuestPtr<SphereShape> shape, GuestPtr<CollisionShape> other, GuestAddress) {
    const uint8_t kind = other->kind;
    if (kind == kSweptSegmentShapeKind || kind == kTriangleShapeKind) return LoadFloat(image::kZero);
    GuestPtr<SphereShape> b = AsSphere(other);
    const float d = SphereOverlapDepth(GuestPtr<Float4>(shape.Address() + offsetof(SphereShape, world)), shape->radius,
                                       GuestPtr<Float4>(b.Address() + offsetof(SphereShape, world)), b->radius);
    const float mine = shape->pushScale, theirs = b->pushScale;
    return d * (mine < theirs ? mine : theirs);
}
GUEST_ROUTINE_AT(0x8215C138, SphereShapePenetrationDepth);

void SphereShapePrepare(GuestPtr<SphereShape>, GuestPtr<ShapeScratch> scratch) {
    scratch->triangles[0].valid = 0;
    scratch->triangles[1].valid = 0;
}
GUEST_ROUTINE_AT(0x8215C1C0, SphereShapePrepare);

GuestPtr<SweptSegmentShape> ConstructSweptSegmentShape(GuestPtr<SweptSegmentShape> shape, GuestAddress record) {
    SweptSegmentShape& s = *shape;
    WriteHeader(s.header, record, image::kSweptSegmentShapeClass);
    StoreV(s.pointA, LoadFloat(record + 8), LoadFloat(record + 12), LoadFloat(record + 16), 1.0f);
    StoreV(s.pointB, LoadFloat(record + 24), LoadFloat(record + 28), LoadFloat(record + 32), 1.0f);
    for (auto& set : s.sets)
        for (Float4& p : set) StoreV(p, 0.0f, 0.0f, 0.0f, 1.0f);
    s.boneA = Load32(record + 20);
    s.boneB = Load32(record + 36);
    return shape;
}
GUEST_ROUTINE_AT(0x8215C1D0, ConstructSweptSegmentShape);

GuestPtr<CollisionShape> DestroyCollisionShape(GuestPtr<CollisionShape> shape, uint32_t flags) {
    shape->vtable = kCollisionShapeClass;
    if (flags & 1u) platform::OperatorDelete(shape.Address());
    return shape;
}
GUEST_ROUTINE_AT(0x8215C2C0, DestroyCollisionShape);

void SweptSegmentShapeUpdateWorld(GuestPtr<SweptSegmentShape> shape, GuestPtr<Matrix44> bones) {
    SweptSegmentShape& s = *shape;
    const uint32_t c = CollisionFrameParity();
    Mat44 m;
    if (BoneMatrix(bones, s.boneA, m)) native::Store(s.sets[c][0], native::TransformPoint(m, LoadV(s.pointA)));
    if (BoneMatrix(bones, s.boneB, m)) native::Store(s.sets[c][1], native::TransformPoint(m, LoadV(s.pointB)));
}
GUEST_ROUTINE_AT(0x8215C308, SweptSegmentShapeUpdateWorld);

GuestPtr<TriangleShape> ConstructTriangleShape(GuestPtr<TriangleShape> shape, GuestAddress record) {
    TriangleShape& s = *shape;
    WriteHeader(s.header, record, image::kTriangleShapeClass);
    for (uint32_t i = 0; i < 3; ++i) {
        const GuestAddress p = record + 8 + 12 * i;
        StoreV(s.local[i], LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), 1.0f);
    }
    s.bone = Load32(record + 44);
    return shape;
}
GUEST_ROUTINE_AT(0x8215C370, ConstructTriangleShape);

void TriangleShapeUpdateWorld(GuestPtr<TriangleShape> shape, GuestPtr<Matrix44> bones) {
    TriangleShape& s = *shape;
    Mat44 m;
    if (!BoneMatrix(bones, s.bone, m)) return;
    for (int i = 0; i < 3; ++i) native::Store(s.world[i], native::TransformPoint(m, LoadV(s.local[i])));
}
GUEST_ROUTINE_AT(0x8215C428, TriangleShapeUpdateWorld);

void PrepareTriangle(GuestPtr<PreparedTriangle> out, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> p2) {
    Prepare(*out, LoadV(*p0), LoadV(*p1), LoadV(*p2));
}
GUEST_ROUTINE_AT(0x8215C478, PrepareTriangle);

uint8_t TestEdgesThroughTriangle(GuestPtr<PreparedTriangle> triangle, GuestPtr<Float4> q0, GuestPtr<Float4> q1,
                                 GuestPtr<Float4> q2) {
    return EdgesThrough(*triangle, LoadV(*q0), LoadV(*q1), LoadV(*q2)) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8215C750, TestEdgesThroughTriangle);

uint8_t TestSphereAgainstTriangle(GuestPtr<PreparedTriangle> triangle, GuestPtr<Float4> centre, float radius) {
    return SphereAgainst(*triangle, LoadV(*centre), radius) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8215CB30, TestSphereAgainstTriangle);

namespace {

GuestAddress AlignUp16(GuestAddress a) { return (a + 15u) & ~15u; }

uint32_t ShapeBytes(uint16_t kind, uint32_t& recordBytes) {
    switch (kind) {
        case kSphereShapeKind:
            recordBytes = kSphereRecordBytes;
            return sizeof(SphereShape);
        case kSweptSegmentShapeKind:
            recordBytes = kSweptSegmentRecordBytes;
            return sizeof(SweptSegmentShape);
        case kTriangleShapeKind:
            recordBytes = kTriangleRecordBytes;
            return sizeof(TriangleShape);
        default:
            recordBytes = 0;
            return 0;
    }
}

}  // namespace

GuestAddress BuildCollisionShapesBounded(GuestAddress partBlock, GuestAddress records, uint32_t recordBytes,
                                         GuestAddress buffer, uint32_t room, GuestPtr<be<uint32_t>> firstOut,
                                         GuestPtr<be<int32_t>> countOut, GuestPtr<be<uint32_t>> sizeOut) {
    (void)partBlock;
    int32_t count = 0;
    *countOut = 0;
    *firstOut = buffer;
    GuestAddress cursor = buffer;
    GuestAddress previous = 0;
    uint32_t read = 0;  // bytes of records consumed
    const char* why = nullptr;
    // Departure: the builder stops at a kind it
    // does not know (the console neither built nor advanced there, for ever),
    // and at the end of the records or of the room.
    if (recordBytes < 2) {
        why = "no end marker";
    } else {
        uint16_t kind = Load16(records);
        while (!(kind & kShapeRecordEndBit)) {
            uint32_t size = 0;
            const uint32_t bytes = ShapeBytes(kind, size);
            if (bytes == 0) {
                why = "unknown shape kind";
                break;
            }
            if (recordBytes - read < size) {
                why = "record past the data";
                break;
            }
            if (cursor + bytes + 15u < cursor || AlignUp16(cursor + bytes) - buffer > room) {
                why = "shapes past the room";
                break;
            }
            if (previous != 0) {
                GuestPtr<CollisionShape> p(previous);
                p->next = GuestPtr<CollisionShape>(cursor);
                p->nextDistance = cursor - previous;
            }
            const GuestAddress record = records + read;
            if (kind == kSphereShapeKind) ConstructSphereShape(GuestPtr<SphereShape>(cursor), record);
            else if (kind == kSweptSegmentShapeKind)
                ConstructSweptSegmentShape(GuestPtr<SweptSegmentShape>(cursor), record);
            else ConstructTriangleShape(GuestPtr<TriangleShape>(cursor), record);
            previous = cursor;
            cursor += bytes;
            read += size;
            if (recordBytes - read < 4) {
                why = "no end marker";
                break;
            }
            // Departure: the id count takes the ids of the records that follow a shape
            // (the first record's id never counts, as on the console).
            const int32_t id = Load16(records + read + 2);
            if (id >= count) count = id + 1, *countOut = count;
            kind = Load16(records + read);
        }
    }
    if (why != nullptr)
        ZUK_LOG_WARN("io", "collision part data at {:08X} ({} bytes): {} after {} bytes; the shapes end there", records,
                     recordBytes, why, read);
    if (previous == 0) *firstOut = 0;
    const GuestAddress end = AlignUp16(cursor);
    *sizeOut = end - buffer;
    return end;
}
GUEST_ROUTINE(BuildCollisionShapesBounded);

GuestAddress BuildCollisionShapes(GuestAddress partBlock, GuestAddress records, GuestAddress buffer,
                                  GuestPtr<be<uint32_t>> firstOut, GuestPtr<be<int32_t>> countOut,
                                  GuestPtr<be<uint32_t>> sizeOut) {
    // Without bounds the records and the room reach to the end of the address
    // space; unknown kinds still end the list.
    return BuildCollisionShapesBounded(partBlock, records, 0u - records, buffer, 0u - buffer, firstOut, countOut,
                                       sizeOut);
}
GUEST_ROUTINE_AT(0x8215CD78, BuildCollisionShapes);

namespace {

// The shapes' operations hand their points to the triangle routines in place:
// a field of a shape or a triangle of the scratch, by guest address.
GuestPtr<Float4> FieldAt(GuestAddress base, size_t offset) { return GuestPtr<Float4>(base + offset); }

GuestPtr<PreparedTriangle> ScratchTriangle(GuestPtr<ShapeScratch> scratch, uint32_t i) {
    return GuestPtr<PreparedTriangle>(scratch.Address() + i * sizeof(PreparedTriangle));
}

// A swept segment's end points in place: current A and B, previous A and B.
struct SegmentPointers {
    GuestPtr<Float4> ac, bc, ap, bp;
};

SegmentPointers PointersOf(GuestPtr<SweptSegmentShape> s) {
    const uint32_t c = CollisionFrameParity();
    const GuestAddress sets = s.Address() + offsetof(SweptSegmentShape, sets);
    const GuestAddress current = sets + c * 2 * sizeof(Float4);
    const GuestAddress previous = sets + (c ^ 1u) * 2 * sizeof(Float4);
    return {GuestPtr<Float4>(current), GuestPtr<Float4>(current + sizeof(Float4)), GuestPtr<Float4>(previous),
            GuestPtr<Float4>(previous + sizeof(Float4))};
}

bool SphereTouches(GuestPtr<PreparedTriangle> t, GuestPtr<CollisionShape> sphere) {
    return TestSphereAgainstTriangle(t, FieldAt(sphere.Address(), offsetof(SphereShape, world)),
                                     AsSphere(sphere)->radius) != 0;
}

// The two triangles of another swept segment's quad against a prepared triangle.
bool QuadThrough(GuestPtr<PreparedTriangle> t, const SegmentPointers& p) {
    return TestEdgesThroughTriangle(t, p.ac, p.bc, p.ap) != 0 || TestEdgesThroughTriangle(t, p.bc, p.ap, p.bp) != 0;
}

}  // namespace

uint8_t SweptSegmentShapeTestContact(GuestPtr<SweptSegmentShape>, GuestPtr<CollisionShape> other,
                                     GuestPtr<ShapeScratch> scratch) {
    const GuestPtr<PreparedTriangle> t0 = ScratchTriangle(scratch, 0), t1 = ScratchTriangle(scratch, 1);
    const uint8_t kind = other->kind;
    if (kind == kSphereShapeKind) return (SphereTouches(t0, other) || SphereTouches(t1, other)) ? 1 : 0;
    if (kind == kSweptSegmentShapeKind) {
        const SegmentPointers p = PointersOf(AsSegment(other));
        return (QuadThrough(t0, p) || QuadThrough(t1, p)) ? 1 : 0;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x8215CE90, SweptSegmentShapeTestContact);

void SweptSegmentShapePrepare(GuestPtr<SweptSegmentShape> shape, GuestPtr<ShapeScratch> scratch) {
    const SegmentPointers p = PointersOf(shape);
    PrepareTriangle(ScratchTriangle(scratch, 0), p.ac, p.bc, p.bp);
    PrepareTriangle(ScratchTriangle(scratch, 1), p.ap, p.bp, p.ac);
}
GUEST_ROUTINE_AT(0x8215D000, SweptSegmentShapePrepare);

uint8_t TriangleShapeTestContact(GuestPtr<TriangleShape>, GuestPtr<CollisionShape> other,
                                 GuestPtr<ShapeScratch> scratch) {
    const GuestPtr<PreparedTriangle> t = ScratchTriangle(scratch, 0);
    switch (other->kind) {
        case kSphereShapeKind:
            return SphereTouches(t, other) ? 1 : 0;
        case kSweptSegmentShapeKind:
            return QuadThrough(t, PointersOf(AsSegment(other))) ? 1 : 0;
        case kTriangleShapeKind: {
            const GuestAddress o = other.Address() + offsetof(TriangleShape, world);
            return TestEdgesThroughTriangle(t, FieldAt(o, 0), FieldAt(o, sizeof(Float4)),
                                            FieldAt(o, 2 * sizeof(Float4)));
        }
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x8215D088, TriangleShapeTestContact);

void TriangleShapePrepare(GuestPtr<TriangleShape> shape, GuestPtr<ShapeScratch> scratch) {
    const GuestAddress w = shape.Address() + offsetof(TriangleShape, world);
    PrepareTriangle(ScratchTriangle(scratch, 0), FieldAt(w, 0), FieldAt(w, sizeof(Float4)),
                    FieldAt(w, 2 * sizeof(Float4)));
    scratch->triangles[1].valid = 0;
}
GUEST_ROUTINE_AT(0x8215D160, TriangleShapePrepare);

float ShapeNoPenetrationDepth(GuestPtr<CollisionShape>, GuestPtr<CollisionShape>, GuestAddress) {
    return LoadFloat(image::kZero);
}
GUEST_ROUTINE(ShapeNoPenetrationDepth);

}  // namespace game::fight
