// Primitive objects: a small vertex set with a material, drawn in one call.
// The record is named as far as the device layer's own users need it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

struct PrimitiveObject {
    uint8_t pad_000[0x30];          // +0x000
    be<uint32_t> primitiveType;     // +0x030  6 triangle strip, 13 quad list
    be<uint32_t> word034;           // +0x034
    uint8_t pad_038[0x65 - 0x38];   // +0x038
    uint8_t byte065;                // +0x065  depth test
    uint8_t byte066;                // +0x066  depth write
    uint8_t pad_067;                // +0x067
    be<uint32_t> word068;           // +0x068  depth function (7 always)
    uint8_t colourWrite[4];         // +0x06C  red, green, blue, alpha
    uint8_t pad_070[0x1B0 - 0x70];  // +0x070
};
static_assert(offsetof(PrimitiveObject, primitiveType) == 48);
static_assert(offsetof(PrimitiveObject, word034) == 52);
static_assert(offsetof(PrimitiveObject, byte065) == 101);
static_assert(offsetof(PrimitiveObject, byte066) == 102);
static_assert(offsetof(PrimitiveObject, word068) == 104);
static_assert(offsetof(PrimitiveObject, colourWrite) == 108);
// The material a primitive draws with (its +128).
inline constexpr uint32_t kPrimitiveMaterialOffset = 0x80;
static_assert(sizeof(PrimitiveObject) == 432);

inline constexpr uint32_t kPrimitiveTriangleStrip = 6;
inline constexpr uint32_t kPrimitiveQuadList = 13;
// Vertex format bits: two-float positions (0x20) with texture coordinates
// (0x08).
inline constexpr uint32_t kVertexFormatScreenTextured = 0x28;

GuestPtr<PrimitiveObject> PrimitiveObjectConstruct(GuestPtr<PrimitiveObject> object);
// Gives the object `vertexCount` vertices of the format; 1.
uint32_t SetupPrimitiveVertices(GuestPtr<PrimitiveObject> object, uint32_t vertexCount, uint32_t formatFlags,
                                uint32_t vertexBufferMode);
void SetPrimitiveVertexPosition(GuestPtr<PrimitiveObject> object, uint32_t index, float x, float y, float z, float w);
void SetPrimitiveVertexTexCoord(GuestPtr<PrimitiveObject> object, uint32_t index, float u, float v);
void SetPrimitiveTexture(GuestPtr<PrimitiveObject> object, GuestAddress texture);
// 1 when the states were applied and the draw submitted, else 0.
uint32_t DrawPrimitiveObject(GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix, uint8_t materialPass);

}  // namespace game::render
