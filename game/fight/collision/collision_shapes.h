// A fighter's collision part block and its shapes: spheres on one bone, swept
// segments between two bones that keep their end points of this and the last
// update, and triangles on one bone. The shapes of a list are built in place
// one after the other from the character's part data and answer four virtual
// operations through their class tables: place in the world, prepare, test a
// contact and measure a penetration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

struct PartListOwner;  // game/records/fighter_record.h

using framework::Float4;
using framework::Matrix44;

// ---- records --------------------------------------------------------------------------

enum ShapeKind : uint8_t { kSphereShapeKind = 0, kSweptSegmentShapeKind = 1, kTriangleShapeKind = 2 };

// The part every shape kind starts with.
struct CollisionShape {
    be<uint32_t> vtable;            // +0x00  class table
    uint8_t pad_04[4];              // +0x04
    be<uint64_t> idMask;            // +0x08  1 << (id & 63), 0 when the id has bit 0x40
    be<uint32_t> attribute;         // +0x10  copied from the part data, not read here
    be<uint16_t> enabled;           // +0x14  1 takes part in the tests
    uint8_t kind;                   // +0x16  ShapeKind
    uint8_t partId;                 // +0x17
    GuestPtr<CollisionShape> next;  // +0x18  0 for the last
    be<uint32_t> nextDistance;      // +0x1C  bytes to the next shape, 0 for the last
};
static_assert(offsetof(CollisionShape, idMask) == 8 && offsetof(CollisionShape, attribute) == 16);
static_assert(offsetof(CollisionShape, enabled) == 20 && offsetof(CollisionShape, kind) == 22);
static_assert(offsetof(CollisionShape, partId) == 23 && offsetof(CollisionShape, next) == 24);
static_assert(offsetof(CollisionShape, nextDistance) == 28);
static_assert(sizeof(CollisionShape) == 32);

struct SphereShape {
    CollisionShape header;  // +0x00
    Float4 centre;          // +0x20  in the bone's frame, w 1.0
    Float4 world;           // +0x30  this update's world centre
    Float4 previous;        // +0x40  the previous update's world centre
    be<float> radius;       // +0x50  in use (settling may enlarge it)
    be<float> baseRadius;   // +0x54
    be<float> pushScale;    // +0x58
    be<uint32_t> bone;      // +0x5C
};
static_assert(offsetof(SphereShape, centre) == 32 && offsetof(SphereShape, world) == 48);
static_assert(offsetof(SphereShape, previous) == 64 && offsetof(SphereShape, radius) == 80);
static_assert(offsetof(SphereShape, baseRadius) == 84 && offsetof(SphereShape, pushScale) == 88);
static_assert(offsetof(SphereShape, bone) == 92);
static_assert(sizeof(SphereShape) == 96);

// Point set s holds end point A at +64 + 32 s and B at +80 + 32 s; the set
// CollisionFrameParity names is this update's, the other the previous one.
struct SweptSegmentShape {
    CollisionShape header;  // +0x00
    Float4 pointA;          // +0x20  in bone A's frame, w 1.0
    Float4 pointB;          // +0x30  in bone B's frame, w 1.0
    Float4 sets[2][2];      // +0x40  [set][0 = A, 1 = B], world
    be<uint32_t> boneA;     // +0x80
    be<uint32_t> boneB;     // +0x84
};
static_assert(offsetof(SweptSegmentShape, pointA) == 32 && offsetof(SweptSegmentShape, pointB) == 48);
static_assert(offsetof(SweptSegmentShape, sets) == 64 && offsetof(SweptSegmentShape, sets[1][1]) == 112);
static_assert(offsetof(SweptSegmentShape, boneA) == 128 && offsetof(SweptSegmentShape, boneB) == 132);
static_assert(sizeof(SweptSegmentShape) == 136);

struct TriangleShape {
    CollisionShape header;  // +0x00
    Float4 local[3];        // +0x20  P0, P1, P2 in the bone's frame, w 1.0
    Float4 world[3];        // +0x50
    be<uint32_t> bone;      // +0x80
    uint8_t pad_84[4];      // +0x84
};
static_assert(offsetof(TriangleShape, local) == 32 && offsetof(TriangleShape, world) == 80);
static_assert(offsetof(TriangleShape, bone) == 128);
static_assert(sizeof(TriangleShape) == 136);

// A triangle in a frame of its own: first point at the origin, second on the
// x axis, third in the plane z = 0.
struct PreparedTriangle {
    Matrix44 toLocal;      // +0x00  rows 0..2 hold u, v, n as columns; row 3 the translation
    Float4 a;              // +0x40  second point, local
    Float4 b;              // +0x50  third point, local
    Float4 bMinusA;        // +0x60  w 1.0
    be<float> aLengthSq;   // +0x70
    be<float> bLengthSq;   // +0x74
    be<float> baLengthSq;  // +0x78
    uint8_t valid;         // +0x7C
    uint8_t hasArea;       // +0x7D
    uint8_t pad_7E[2];     // +0x7E
};
static_assert(offsetof(PreparedTriangle, a) == 64 && offsetof(PreparedTriangle, b) == 80);
static_assert(offsetof(PreparedTriangle, bMinusA) == 96 && offsetof(PreparedTriangle, aLengthSq) == 112);
static_assert(offsetof(PreparedTriangle, bLengthSq) == 116 && offsetof(PreparedTriangle, baLengthSq) == 120);
static_assert(offsetof(PreparedTriangle, valid) == 124 && offsetof(PreparedTriangle, hasArea) == 125);
static_assert(sizeof(PreparedTriangle) == 128);

struct ShapeScratch {
    PreparedTriangle triangles[2];  // +0x00
};
static_assert(sizeof(ShapeScratch) == 256);

// The part data's record sizes, by kind; a kind word with bit 0x8000 ends the
// records.
inline constexpr uint32_t kSphereRecordBytes = 32;
inline constexpr uint32_t kSweptSegmentRecordBytes = 40;
inline constexpr uint32_t kTriangleRecordBytes = 48;
inline constexpr uint16_t kShapeRecordEndBit = 0x8000;

// ---- image data ---------------------------------------------------------------------------

// The class tables (slot 0 Destroy, 1 UpdateWorld, 2 TestContact,
// 3 PenetrationDepth, 4 Prepare) of the base class and the three kinds.
inline constexpr GuestAddress kCollisionShapeClass = image::kCollisionShapeClass;
inline constexpr GuestAddress kSphereShapeClass = image::kSphereShapeClass;

enum ShapeSlot : int32_t {
    kShapeDestroySlot = 0,
    kShapeUpdateWorldSlot = 1,
    kShapeTestContactSlot = 2,
    kShapePenetrationSlot = 3,
    kShapePrepareSlot = 4,
};

// 0 or 1: the swept segments' point set of this update. The contact pass
// flips it.
inline constexpr GuestAddress kCollisionFrameParityAddress = 0x82575EF8;
inline uint32_t CollisionFrameParity() { return Load32(kCollisionFrameParityAddress) & 1u; }

// Writes the four class tables with the registered routines, as the image
// holds them (the loader or a test calls it).
void PlaceFighterShapeClassTables();

// ---- building -------------------------------------------------------------------------------

// Builds the shapes of `records` one after the other at `buffer` and writes the
// list's first shape, id count and byte size (rounded up to 16) through the
// three addresses; answers the end of the shapes rounded up to 16. The id
// count is one more than the largest id of the second record up to the end
// marker. The records end at the end marker or at a kind the builder does not
// know (logged as bad part data).
GuestAddress BuildCollisionShapes(GuestAddress partBlock, GuestAddress records, GuestAddress buffer,
                                  GuestPtr<be<uint32_t>> firstOut, GuestPtr<be<int32_t>> countOut,
                                  GuestPtr<be<uint32_t>> sizeOut);  // 0x8215cd78
// The same, reading at most `recordBytes` of records and building into at most
// `room` bytes from `buffer` (the rounded end included): a record that does
// not fit, or a shape that would not, ends the list there (logged). The
// loaders call this form.
GuestAddress BuildCollisionShapesBounded(GuestAddress partBlock, GuestAddress records, uint32_t recordBytes,
                                         GuestAddress buffer, uint32_t room, GuestPtr<be<uint32_t>> firstOut,
                                         GuestPtr<be<int32_t>> countOut, GuestPtr<be<uint32_t>> sizeOut);

GuestPtr<SphereShape> ConstructSphereShape(GuestPtr<SphereShape> shape, GuestAddress record);  // 0x8215bfe8
GuestPtr<SweptSegmentShape> ConstructSweptSegmentShape(GuestPtr<SweptSegmentShape> shape,
                                                       GuestAddress record);                         // 0x8215c1d0
GuestPtr<TriangleShape> ConstructTriangleShape(GuestPtr<TriangleShape> shape, GuestAddress record);  // 0x8215c370

// Slot 0 of every class: writes the base class table; bit 0 of `flags` frees
// the shape.
// Also called CollisionShape::Destroy.
GuestPtr<CollisionShape> DestroyCollisionShape(GuestPtr<CollisionShape> shape, uint32_t flags);  // 0x8215c2c0

// ---- triangle geometry ---------------------------------------------------------------------

// Puts the triangle P0, P1, P2 into a frame of its own; coinciding points
// leave it invalid.
void PrepareTriangle(GuestPtr<PreparedTriangle> out, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                     GuestPtr<Float4> p2);  // 0x8215c478
// 1 when an edge of the world triangle Q0, Q1, Q2 passes through the
// prepared triangle's interior (an edge point counts as inside).
uint8_t TestEdgesThroughTriangle(GuestPtr<PreparedTriangle> triangle, GuestPtr<Float4> q0, GuestPtr<Float4> q1,
                                 GuestPtr<Float4> q2);  // 0x8215c750
// 1 when the sphere touches the prepared triangle.
uint8_t TestSphereAgainstTriangle(GuestPtr<PreparedTriangle> triangle, GuestPtr<Float4> centre,
                                  float radius);  // 0x8215cb30

// ---- the classes' operations ---------------------------------------------------------------

// The overlap of two spheres: (ra + rb) - distance, 0.0 when they do not
// overlap or only touch.
float SphereOverlapDepth(GuestPtr<Float4> a, float radiusA, GuestPtr<Float4> b, float radiusB);  // 0x8215b368

// Also called SphereShape::UpdateWorld.
void SphereShapeUpdateWorld(GuestPtr<SphereShape> shape, GuestPtr<Matrix44> bones);  // 0x8215c080
uint8_t SphereShapeTestContact(GuestPtr<SphereShape> shape, GuestPtr<CollisionShape> other,
                               GuestPtr<ShapeScratch> scratch);  // 0x8215c0c0 (also called SphereShape::TestContact)
// Also called SphereShape::PenetrationDepth.
float SphereShapePenetrationDepth(GuestPtr<SphereShape> shape, GuestPtr<CollisionShape> other,
                                  GuestAddress scratch);  // 0x8215c138
// Also called SphereShape::Prepare.
void SphereShapePrepare(GuestPtr<SphereShape> shape, GuestPtr<ShapeScratch> scratch);  // 0x8215c1c0
// Also called SweptSegmentShape::UpdateWorld.
void SweptSegmentShapeUpdateWorld(GuestPtr<SweptSegmentShape> shape, GuestPtr<Matrix44> bones);  // 0x8215c308
// Also called SweptSegmentShape::TestContact.
uint8_t SweptSegmentShapeTestContact(GuestPtr<SweptSegmentShape> shape, GuestPtr<CollisionShape> other,
                                     GuestPtr<ShapeScratch> scratch);  // 0x8215ce90
// Also called SweptSegmentShape::Prepare.
void SweptSegmentShapePrepare(GuestPtr<SweptSegmentShape> shape, GuestPtr<ShapeScratch> scratch);  // 0x8215d000
// Also called TriangleShape::UpdateWorld.
void TriangleShapeUpdateWorld(GuestPtr<TriangleShape> shape, GuestPtr<Matrix44> bones);  // 0x8215c428
// Also called TriangleShape::TestContact.
uint8_t TriangleShapeTestContact(GuestPtr<TriangleShape> shape, GuestPtr<CollisionShape> other,
                                 GuestPtr<ShapeScratch> scratch);  // 0x8215d088
// Also called TriangleShape::Prepare.
void TriangleShapePrepare(GuestPtr<TriangleShape> shape, GuestPtr<ShapeScratch> scratch);  // 0x8215d160
// The penetration of a segment or a triangle: 0.0 (only spheres push bodies
// apart).
float ShapeNoPenetrationDepth(GuestPtr<CollisionShape> shape, GuestPtr<CollisionShape> other, GuestAddress scratch);

// The first contact-list shape of `partId`: a sphere's current centre twice,
// then its previous centre twice; another kind's current A, B, then previous
// A, B. Writes nothing when no shape has the id.
void GetShapeEndPoints(GuestPtr<PartListOwner> block, int32_t partId, GuestPtr<Float4> out);  // 0x8215be60

}  // namespace game::fight
