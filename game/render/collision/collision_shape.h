// The collision shapes of a model: spheres, boxes, capsules, triangle meshes
// and the plain kinds 6 and 7, built from the model file's PCO records. They
// answer pair tests (do two shapes touch, and what push separates them),
// segment and ray casts, and nearest-point queries. A shape placed by a scene
// node takes part only while the node is active and shown; a shape without a
// node always does and stands at the default node matrix.
//
// Frames: a mesh shape's triangles stay as stored, in the mesh's own frame.
// Every pair test with a mesh brings the other shape into that frame through
// the inverse of the mesh's full matrix (a capsule's axis is row 1 of its
// matrix; mesh pairs use MA x inverse(MB)) and turns the push back to world
// space with the mesh's rotation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/render/model/collision_mesh.h"
#include "guest/kit.h"

namespace game::render {

struct ModelResource;
struct SceneNode;

using framework::Float4;
using framework::Matrix44;

// Type codes (+32).
enum ShapeKind : uint32_t {
    kShapeNone = 0,
    kShapeSphere = 1,
    kShapeBox = 2,
    kShapeCapsuleThree = 3,
    kShapeCapsule = 4,
    kShapeMesh = 5,
    kShapePlainSix = 6,
    kShapePlainSeven = 7,
};

// Class words (guest addresses of the class tables in the image).
inline constexpr GuestAddress kCollisionShapeClass = image::kCollisionShapeClass_25E40;
inline constexpr GuestAddress kSphereShapeClass = image::kSphereShapeClass_25EF8;

// Slots of the shape classes' tables the shapes call.
enum ShapeSlot : uint32_t {
    kShapeSlotDestroy = 0,
    kShapeSlotCollide = 1,
    kShapeSlotNodeMotion = 2,
    kShapeSlotRay = 4,
    kShapeSlotSegment = 5,
    kShapeSlotSetUp = 7,
    kShapeSlotLocked = 11,
    kShapeSlotLockedVertices = 12,
    kShapeSlotLockedIndices = 13,
};

// The common record (also called ModelShape), 192 bytes.
struct CollisionShape {
    be<uint32_t> classWord;                   // +0x00
    be<uint32_t> words04[3];                  // +0x04
    GuestPtr<ModelResource> owner;            // +0x10
    GuestPtr<SceneNode> node;                 // +0x14  or 0
    be<uint32_t> renderMesh;                  // +0x18  model mesh (files 2.1.0 to below 2.1.1)
    GuestPtr<CollisionMeshData> meshData;     // +0x1C  collision mesh (files from 2.1.1)
    be<uint32_t> kind;                        // +0x20  ShapeKind
    be<uint32_t> words24[3];                  // +0x24
    Float4 size;                              // +0x30  box edge lengths
    char name[32];                            // +0x40  at most 31 characters
    uint8_t byte60;                           // +0x60  first byte of a second character field
    uint8_t pad_61[0x1F];                     // +0x61
    be<float> radius;                         // +0x80
    be<float> length;                         // +0x84  capsule: full length of the core segment
    Float4 halfExtents;                       // +0x88
    be<float> boundingRadius;                 // +0x98
    Float4 boundsMin;                         // +0x9C
    Float4 boundsMax;                         // +0xAC
    GuestPtr<CollisionShape> contactPartner;  // +0xBC  the other shape of the last pair found touching
};
static_assert(offsetof(CollisionShape, owner) == 16 && offsetof(CollisionShape, node) == 20);
static_assert(offsetof(CollisionShape, renderMesh) == 24 && offsetof(CollisionShape, meshData) == 28);
static_assert(offsetof(CollisionShape, kind) == 32 && offsetof(CollisionShape, size) == 48);
static_assert(offsetof(CollisionShape, name) == 64 && offsetof(CollisionShape, byte60) == 96);
static_assert(offsetof(CollisionShape, radius) == 128 && offsetof(CollisionShape, length) == 132);
static_assert(offsetof(CollisionShape, halfExtents) == 136 && offsetof(CollisionShape, boundingRadius) == 152);
static_assert(offsetof(CollisionShape, boundsMin) == 156 && offsetof(CollisionShape, boundsMax) == 172);
static_assert(offsetof(CollisionShape, contactPartner) == 188);
static_assert(sizeof(CollisionShape) == 192);

// Spheres and capsules: the pair routine for each type code of the other shape.
struct PairShape {
    CollisionShape base;        // +0x00
    be<uint32_t> pairTable[8];  // +0xC0
};
static_assert(offsetof(PairShape, pairTable) == 192);
static_assert(sizeof(PairShape) == 224);

struct MeshShape {
    CollisionShape base;          // +0x00
    uint8_t locked;               // +0xC0  1 while the render mesh's storages are locked
    uint8_t pad_C1[3];            // +0xC1
    be<uint32_t> lockedVertices;  // +0xC4
    be<uint32_t> lockedIndices;   // +0xC8
    be<uint32_t> wordCC;          // +0xCC
};
static_assert(offsetof(MeshShape, locked) == 192 && offsetof(MeshShape, lockedVertices) == 196);
static_assert(offsetof(MeshShape, lockedIndices) == 200);
static_assert(sizeof(MeshShape) == 208);

// The fields of a PCO record the shapes read. This gives their layout: they
// are read field by field at these offsets, never bound as a record (only
// the checked preparation holds a file's records to word boundaries).
struct ShapeRecord {
    be<uint32_t> word00;      // +0x00
    be<uint32_t> dataOffset;  // +0x04
    be<uint32_t> kind;        // +0x08
    char name[32];            // +0x0C
    be<int32_t> nodeIndex;    // +0x2C
    be<float> radius;         // +0x30
    Float4 size;              // +0x34
    be<float> length;         // +0x44
    be<int32_t> meshIndex;    // +0x48  negative = none
};
static_assert(offsetof(ShapeRecord, kind) == 8 && offsetof(ShapeRecord, nodeIndex) == 44);
static_assert(offsetof(ShapeRecord, radius) == 48 && offsetof(ShapeRecord, size) == 52);
static_assert(offsetof(ShapeRecord, length) == 68 && offsetof(ShapeRecord, meshIndex) == 72);
static_assert(sizeof(ShapeRecord) == 76);

// ---- host-side: image constants ----------------------------------------------------------
// Host memory, not guest memory. Values of the game image the collision code
// reads; the image loader or a test fills them.
struct CollisionImageData {
    // The loader's reference matrix, used for a shape without a node.
    float defaultNodeMatrix[4][4] = {};
    float k0 = 0.0f;                 // push threshold of the sphere tests and ray casts
    float k1 = 0.0f;                 // smallest depth and distance of the sphere tests and ray casts
    float separationEpsilon = 0.0f;  // added to |R| in the oriented-box test
    float reverse = 0.0f;            // the role-exchange factor (-1): turns a push to the other side
    float planeEpsilon = 0.0f;       // E: smallest divisor of the segment-plane test
    float e1 = 0.0f;                 // E1: tolerance of the pair routines
    float e2 = 0.0f;                 // E2, also the contact tolerance T
    float far = 0.0f;                // G: a large distance
    float probeDistance = 0.0f;      // D: probe start of the box-mesh push
    float rayLength = 0.0f;          // L: length of TestShapeRay's segment
    float meshRayLength = 0.0f;      // length of CastRayOnCollisionMesh's segment
};
extern CollisionImageData g_collisionImageData;

// ---- construction, records, bounds and copies --------------------------------------------

// Base fields; a node gets attachment mode 5 and its active flag (guest 0x822BBB08).
// Also called ModelShapeConstruct.
GuestPtr<CollisionShape> ConstructCollisionShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                 GuestPtr<SceneNode> node);
GuestPtr<CollisionShape> ShapeBoxConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                           GuestPtr<SceneNode> node);  // 0x822BD300
GuestPtr<CollisionShape> ConstructMeshShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                            GuestPtr<SceneNode> node);  // 0x822BD390 (also called ShapeMeshConstruct)
// Kind 6 (also called ShapePlainConstructSix).
GuestPtr<CollisionShape> ConstructAuxiliaryShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                 GuestPtr<SceneNode> node);  // 0x822BDF68
GuestPtr<CollisionShape> ShapePlainConstructSeven(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                  GuestPtr<SceneNode> node);  // 0x822BDFB0
GuestPtr<CollisionShape> ShapeCapsuleConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                               GuestPtr<SceneNode> node);  // 0x822C1BC0
GuestPtr<CollisionShape> ShapeSphereConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                              GuestPtr<SceneNode> node);  // 0x822C2090

// Fills the shape from its PCO record (also called ReadModelShape; guest 0x822BAA80).
void ReadShapeRecord(GuestPtr<CollisionShape> shape, GuestAddress header, GuestPtr<ShapeRecord> record);
// ReadShapeRecord, then ComputeShapeBounds.
void LoadShapeFromRecord(GuestPtr<CollisionShape> shape, GuestAddress header, GuestPtr<ShapeRecord> record);
void ComputeShapeBounds(GuestPtr<CollisionShape> shape);
// Copies the description; the mesh link goes to the record at the same
// position of the destination's model (guest 0x822BE238).
void CopyCollisionShape(GuestPtr<CollisionShape> destination, GuestPtr<CollisionShape> source);
// Index of the record in its owner's PCM list, or -1.
int32_t FindMeshDataIndex(GuestPtr<CollisionMeshData> mesh);

GuestPtr<CollisionShape> DestroyBaseShape(GuestPtr<CollisionShape> shape, uint32_t flags);
void DestroyMeshShapeBody(GuestPtr<MeshShape> shape);  // 0x822BD490 (also called ShapeMeshDestruct)
GuestPtr<MeshShape> DestroyMeshShape(GuestPtr<MeshShape> shape, uint32_t flags);
// Unlocks the render mesh's storages (also called ReleaseMeshGeometry; guest 0x822BB610).
void UnlockShapeGeometry(GuestPtr<MeshShape> shape);
void LockShapeGeometry(GuestPtr<MeshShape> shape);                  // 0x822BB5A8
uint8_t IsMeshGeometryLocked(GuestPtr<MeshShape> shape);            // 0x822BD3E8 (also called IsShapeGeometryLocked)
GuestAddress GetLockedVertexData(GuestPtr<MeshShape> shape);        // 0x822BD3F0
GuestAddress GetMeshShapeLockedIndices(GuestPtr<MeshShape> shape);  // 0x822BD440 (also called GetLockedIndexData)

}  // namespace game::render
