// Vertex writers of the mesh build: they bring the vertex data of every
// version of the model-data format into the layout of the mesh's geometry
// storage (typed components with half floats, the 3.0.3 packed storage, the
// legacy layouts and the unpacking of packed data with 16-bit positions).
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/draw/command_handlers.h"
#include "guest/kit.h"
#include "game/framework/math/math_routines.h"

namespace game::render {

struct ModelMesh;
struct PmeRecord;

// Vertex format bits.
inline constexpr uint32_t kVertexPosition = 0x1;
inline constexpr uint32_t kVertexNormal = 0x2;
inline constexpr uint32_t kVertexTexCoord0 = 0x4;
inline constexpr uint32_t kVertexColour = 0x40;
inline constexpr uint32_t kVertexBlendWeights = 0x80;
inline constexpr uint32_t kVertexBlendIndices = 0x100;
inline constexpr uint32_t kVertexComponent9 = 0x200;
inline constexpr uint32_t kVertexPacked = 0x400;
inline constexpr uint32_t kVertexDenseWeights = 0x7800;
inline constexpr uint32_t kVertexPlanar = 0x8000;
inline constexpr uint32_t kVertexExtraBlocks = 0x7F0000;
// The component type of a 16-bit half float.
inline constexpr uint32_t kTypeHalf = 6;

// Image constants of the writers (floats of the image, read where used).
inline constexpr GuestAddress kCoordByteScaleAddress = image::kAt82003F60;  // 16-bit coordinate to byte
// Image constants of the unpacker.
inline constexpr GuestAddress kWeightScaleAddress = image::kAt8201523C;  // weights, old coordinates, new positions

// The number of dense weight slots of a format: the first of 0x800 (2),
// 0x1000 (4), 0x2000 (6), 0x4000 (8) in that order, else 0.
uint32_t DenseWeightSlots(uint32_t format);

// Float to 16 bits: times `scale` in single precision, truncated toward zero
// into a signed 32-bit integer (saturating, NaN the minimum), low 16 bits.
uint16_t FloatTo16(float value, float scale);
// Float to byte: truncated into a signed 64-bit integer, low 8 bits.
uint8_t FloatToByte(float value);

// Typed components from 3.1.9: half floats widened, everything else copied
// (guest 0x822B3F20). `section` is not read.
void WriteMeshVerticesTyped(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record,
                            GuestAddress source);
// 3.0.3 to 3.1.4: a plain upload, or the packed storage with its decode
// matrix (guest 0x822B42A0).
void WriteMeshVerticesPacked(GuestPtr<ModelMesh> mesh, GuestPtr<PmeRecord> record, GuestAddress source);
// Below 3.0.3: the components one after another, old forms converted
// (guest 0x822B3C20).
void WriteMeshVerticesLegacy(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record,
                             GuestAddress source);
// out.xyz = v clamped to [lo, hi] per axis; NaN passes; w not written
// (guest 0x822B37B8).
void Vec3Clamp(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> value, GuestPtr<framework::Float4> lo,
               GuestPtr<framework::Float4> hi);
// Expands packed vertices into the storage's full layout (guest 0x822B4618).
// From 3.1.5 it resets the record's position scale and offset and marks the
// record; a marked record is refused (logged, nothing written).
void UnpackMeshVertices(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record,
                        GuestAddress source);
// 1 when the record's positions were unpacked by an earlier build.
bool IsMeshRecordUnpacked(GuestPtr<PmeRecord> record);

}  // namespace game::render
