// Collision meshes of a model resource (PCM elements): a triangle soup with
// one plane per face, read from the model file's PCM records and used by the
// mesh shapes' pair tests and casts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

struct ModelResource;

// A 92-byte element of the resource's PCM list (also called the collision
// mesh data). Vertices are three floats, 12 bytes each, in the mesh's own
// frame; faces are CollisionFace (wideFaces 0) or CollisionFaceWide records.
struct CollisionMeshData {
    GuestPtr<ModelResource> owner;  // +0x00
    char name[32];                  // +0x04  at most 31 characters
    be<uint32_t> word24;            // +0x24  cleared on initialisation, not read
    be<uint32_t> vertexCount;       // +0x28
    be<uint32_t> wideFaces;         // +0x2C  0: 24-byte faces, 16-bit indices; else 32-byte, 32-bit
    be<uint32_t> faceCount;         // +0x30
    be<uint32_t> vertices;          // +0x34  vertex array, or 0
    be<uint32_t> faces;             // +0x38  face array, or 0
    framework::Float4 boxMin;       // +0x3C  box in the mesh's frame
    framework::Float4 boxMax;       // +0x4C
};
static_assert(offsetof(CollisionMeshData, name) == 0x04);
static_assert(offsetof(CollisionMeshData, word24) == 0x24);
static_assert(offsetof(CollisionMeshData, vertexCount) == 0x28);
static_assert(offsetof(CollisionMeshData, wideFaces) == 0x2C);
static_assert(offsetof(CollisionMeshData, faceCount) == 0x30);
static_assert(offsetof(CollisionMeshData, vertices) == 0x34);
static_assert(offsetof(CollisionMeshData, faces) == 0x38);
static_assert(offsetof(CollisionMeshData, boxMin) == 0x3C);
static_assert(offsetof(CollisionMeshData, boxMax) == 0x4C);
static_assert(sizeof(CollisionMeshData) == 0x5C);

// A face: its plane (normal . p = distance) and its three vertex indices.
struct CollisionFace {
    be<float> normal[3];    // +0x00
    be<float> distance;     // +0x0C
    be<uint16_t> index[3];  // +0x10
    be<uint16_t> half16;    // +0x16  not read
};
static_assert(offsetof(CollisionFace, distance) == 0x0C && offsetof(CollisionFace, index) == 0x10);
static_assert(sizeof(CollisionFace) == 0x18);

struct CollisionFaceWide {
    be<float> normal[3];    // +0x00
    be<float> distance;     // +0x0C
    be<uint32_t> index[3];  // +0x10
    be<uint32_t> word1C;    // +0x1C  not read
};
static_assert(offsetof(CollisionFaceWide, index) == 0x10);
static_assert(sizeof(CollisionFaceWide) == 0x20);

// The fields of a PCM record of the model file the reader uses. This gives
// their layout: they are read field by field at these offsets, never bound as
// a record (only the checked preparation holds a file's records to word
// boundaries).
struct PcmRecord {
    be<uint32_t> word00;       // +0x00
    be<uint32_t> dataOffset;   // +0x04  from the record to its data area
    be<uint32_t> kind;         // +0x08
    char name[32];             // +0x0C
    be<uint32_t> vertexCount;  // +0x2C
    be<uint32_t> vertexArray;  // +0x30  from the data area
    be<uint32_t> word34;       // +0x34
    be<uint32_t> faceCount;    // +0x38
    be<uint32_t> faceArray;    // +0x3C  from the data area
    be<uint32_t> word40;       // +0x40
    framework::Float4 box[2];  // +0x44  minimum, maximum
    be<uint32_t> wideFaces;    // +0x64  from section version 0.0.2
};
static_assert(offsetof(PcmRecord, vertexCount) == 0x2C && offsetof(PcmRecord, vertexArray) == 0x30);
static_assert(offsetof(PcmRecord, faceCount) == 0x38 && offsetof(PcmRecord, faceArray) == 0x3C);
static_assert(offsetof(PcmRecord, box) == 0x44 && offsetof(PcmRecord, wideFaces) == 0x64);
static_assert(sizeof(PcmRecord) == 0x68);

// Owner set, name empty, every count, array and box word 0 (guest 0x822BDFF8).
void InitCollisionMesh(GuestPtr<CollisionMeshData> mesh, GuestPtr<ModelResource> owner);
// Stores the counts and the flag and allocates both arrays, cleared; arrays
// held before are not freed (guest 0x822BE038).
void AllocateCollisionMeshArrays(GuestPtr<CollisionMeshData> mesh, uint32_t vertexCount, uint32_t wideFaces,
                                 uint32_t faceCount);
// Copies name, counts, arrays and box into fresh arrays of `destination`
// (guest 0x822BB798).
void CopyCollisionMesh(GuestPtr<CollisionMeshData> destination, GuestPtr<CollisionMeshData> source);
// Frees the element's arrays (guest 0x822BB668).
void ReleaseCollisionMeshArrays(GuestAddress element);
// The face width of a PCM record: its +100 word from section version 0.0.2,
// else 0. Sizing and reading both take it from here.
uint32_t PcmRecordWideFaces(GuestAddress header, GuestAddress record);
// Fills a sized element from its PCM record of a prepared block (guest
// 0x822BB6C8; also called ReadCollisionMesh).
void ReadCollisionMeshData(GuestPtr<CollisionMeshData> mesh, GuestAddress header, GuestAddress record);

}  // namespace game::render
