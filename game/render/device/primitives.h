// Primitive objects: a small vertex set with a material, drawn in one call.
// The record is named as far as the device layer's own users need it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/materials/param_block.h"
#include "guest/kit.h"

namespace game::render {

struct ShaderConstantTable;

// The material a primitive object draws with: a parameter block with a link
// (its `linkEntry`, created at construction) that holds the bound texture,
// and two shader nodes that, when both are set, the material's own shader
// binding binds by their keys.
struct PrimitiveMaterial {
    ParamBlockObject base;                       // +0x000  class word 0x820259B8
    GuestPtr<ShaderConstantTable> vertexShader;  // +0x120
    GuestPtr<ShaderConstantTable> pixelShader;   // +0x124
};
static_assert(offsetof(PrimitiveMaterial, vertexShader) == 288);
static_assert(offsetof(PrimitiveMaterial, pixelShader) == 292);
static_assert(sizeof(PrimitiveMaterial) == 296);

struct PrimitiveObject {
    be<uint32_t> classWord;          // +0x000
    uint8_t pad_004[0x10 - 0x04];    // +0x004
    be<GuestAddress> vertexData;     // +0x010  GPU memory or heap block
    be<uint32_t> vertexAttributes;   // +0x014  allocation attributes of the GPU vertex memory
    be<uint32_t> declAttributes;     // +0x018  allocation attributes of the declaration
    be<GuestAddress> vertexBuffer;   // +0x01C  32-byte vertex-buffer header
    be<GuestAddress> declaration;    // +0x020
    be<uint32_t> capacity;           // +0x024  vertices allocated
    be<uint32_t> vertexCount;        // +0x028  vertices drawn
    be<uint32_t> firstVertex;        // +0x02C
    be<uint32_t> primitiveType;      // +0x030  6 triangle strip, 13 quad list
    be<uint32_t> word034;            // +0x034  blend mode 0..4
    be<uint32_t> blendOp;            // +0x038  blend operation of mode 4
    be<uint32_t> blendSource;        // +0x03C  source factor of mode 4
    be<uint32_t> blendDestination;   // +0x040  destination factor of mode 4
    uint8_t pad_044[0x54 - 0x44];    // +0x044
    be<uint32_t> formatFlags;        // +0x054  kVertexHas* bits
    be<uint32_t> vertexBufferMode;   // +0x058  1 GPU buffer, other user memory
    be<uint32_t> stride;             // +0x05C
    uint8_t elementOffset[5];        // +0x060  position, colour, normal, texture coordinates, point size
    uint8_t byte065;                 // +0x065  depth test
    uint8_t byte066;                 // +0x066  depth write
    uint8_t pad_067;                 // +0x067
    be<uint32_t> word068;            // +0x068  depth function (7 always)
    uint8_t colourWrite[4];          // +0x06C  red, green, blue, alpha
    uint8_t alphaTest;               // +0x070
    uint8_t pad_071;                 // +0x071
    uint8_t threeDimensional;        // +0x072
    uint8_t pad_073[0x80 - 0x73];    // +0x073
    PrimitiveMaterial material;      // +0x080  its colour0 is the primitive's colour
    uint8_t pad_1A8[0x1B0 - 0x1A8];  // +0x1A8
};
static_assert(offsetof(PrimitiveObject, vertexData) == 16);
static_assert(offsetof(PrimitiveObject, vertexAttributes) == 20);
static_assert(offsetof(PrimitiveObject, declAttributes) == 24);
static_assert(offsetof(PrimitiveObject, vertexBuffer) == 28);
static_assert(offsetof(PrimitiveObject, declaration) == 32);
static_assert(offsetof(PrimitiveObject, capacity) == 36);
static_assert(offsetof(PrimitiveObject, vertexCount) == 40);
static_assert(offsetof(PrimitiveObject, firstVertex) == 44);
static_assert(offsetof(PrimitiveObject, primitiveType) == 48);
static_assert(offsetof(PrimitiveObject, word034) == 52);
static_assert(offsetof(PrimitiveObject, blendOp) == 56);
static_assert(offsetof(PrimitiveObject, blendSource) == 60);
static_assert(offsetof(PrimitiveObject, blendDestination) == 64);
static_assert(offsetof(PrimitiveObject, formatFlags) == 84);
static_assert(offsetof(PrimitiveObject, vertexBufferMode) == 88);
static_assert(offsetof(PrimitiveObject, stride) == 92);
static_assert(offsetof(PrimitiveObject, elementOffset) == 96);
static_assert(offsetof(PrimitiveObject, byte065) == 101);
static_assert(offsetof(PrimitiveObject, byte066) == 102);
static_assert(offsetof(PrimitiveObject, word068) == 104);
static_assert(offsetof(PrimitiveObject, colourWrite) == 108);
static_assert(offsetof(PrimitiveObject, alphaTest) == 112);
static_assert(offsetof(PrimitiveObject, threeDimensional) == 114);
static_assert(offsetof(PrimitiveObject, material) == 128);
static_assert(offsetof(PrimitiveObject, material.base.colour0) == 192);
static_assert(offsetof(PrimitiveObject, material.base.linkEntry) == 260);
// The material a primitive draws with (its +128).
inline constexpr uint32_t kPrimitiveMaterialOffset = 0x80;
static_assert(offsetof(PrimitiveObject, material) == kPrimitiveMaterialOffset);
static_assert(sizeof(PrimitiveObject) == 432);

// The draw mode word other code reads during a draw: 0 idle, 4 a plain draw,
// 1 a material pass requested, 2 / 3 the pass runs with / without a world
// matrix.
inline constexpr GuestAddress kPrimitiveDrawModeAddress = 0x825D7AF8;
// The alpha-test reference value and the vertices-per-primitive table (two
// words per primitive type: vertices per primitive, vertices added).
inline constexpr GuestAddress kPrimitiveAlphaReferenceAddress = image::kAt82000958;

inline constexpr uint32_t kPrimitiveTriangleStrip = 6;
inline constexpr uint32_t kPrimitiveQuadList = 13;
// Vertex format bits: two-float positions (0x20) with texture coordinates
// (0x08).
inline constexpr uint32_t kVertexFormatScreenTextured = 0x28;
inline constexpr uint32_t kVertexHasPosition4 = 0x01;
inline constexpr uint32_t kVertexHasColour = 0x02;
inline constexpr uint32_t kVertexHasNormal = 0x04;
inline constexpr uint32_t kVertexHasTexCoord = 0x08;
inline constexpr uint32_t kVertexHasPointSize = 0x10;
inline constexpr uint32_t kVertexHasPosition2 = 0x20;
inline constexpr uint32_t kVertexHasPosition3 = 0x40;
// Byte indices of the element offsets at +0x60.
inline constexpr uint32_t kElementPosition = 0;
inline constexpr uint32_t kElementColour = 1;
inline constexpr uint32_t kElementNormal = 2;
inline constexpr uint32_t kElementTexCoord = 3;
inline constexpr uint32_t kElementPointSize = 4;

// The object's fields at their initial values (nothing to draw, depth test
// and write on, blending off) and its material constructed; returns the object.
GuestPtr<PrimitiveObject> PrimitiveObjectConstruct(GuestPtr<PrimitiveObject> object);
// Gives the object `vertexCount` vertices of the format (kVertexHas* bits):
// element offsets, stride and declaration, the vertex memory (a GPU buffer
// when `vertexBufferMode` is 1, else a heap block) and the material mode;
// two-dimensional positions turn depth test and write off. The object's
// previous vertices must have been released. 1.
uint32_t SetupPrimitiveVertices(GuestPtr<PrimitiveObject> object, uint32_t vertexCount, uint32_t formatFlags,
                                uint32_t vertexBufferMode);
// x and y always, z unless the positions are two-dimensional, w with
// four-float positions.
void SetPrimitiveVertexPosition(GuestPtr<PrimitiveObject> object, uint32_t index, float x, float y, float z, float w);
void SetPrimitiveVertexTexCoord(GuestPtr<PrimitiveObject> object, uint32_t index, float u, float v);
// The vertex data to write: the GPU buffer locked (stream 0 unbound first when
// the device holds it) or the heap block.
GuestAddress LockPrimitiveVertices(GuestPtr<PrimitiveObject> object);
void UnlockPrimitiveVertices(GuestPtr<PrimitiveObject> object);
// Frees the vertex memory, buffer header and declaration, unbinding them first.
void ReleasePrimitiveVertices(GuestPtr<PrimitiveObject> object);
void SetPrimitiveVertexColour(GuestPtr<PrimitiveObject> object, uint32_t index, float r, float g, float b, float a);
// Every vertex's colour, or the material colour when the vertices have none.
void SetPrimitiveColour(GuestPtr<PrimitiveObject> object, float r, float g, float b, float a);
// A range past the capacity draws nothing (both 0).
void SetPrimitiveDrawRange(GuestPtr<PrimitiveObject> object, uint32_t first, uint32_t count);
// Primitives drawn from `vertexCount` vertices of the Direct3D type.
uint32_t PrimitiveCountOf(uint32_t type, uint32_t vertexCount);
// Sets the object's draw states, declaration and stream; 1, or 0 when there is
// nothing to draw, no device or (for a material pass) no shader sets.
uint32_t ApplyPrimitiveStates(GuestPtr<PrimitiveObject> object, uint8_t materialPass);
// Runs the material pass when one was requested, then draws.
void SubmitPrimitiveDraw(GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix);
void ClearPrimitiveDrawMode();
// Binds the texture to the material of an object whose vertices have texture
// coordinates or point sizes; otherwise nothing.
void SetPrimitiveTexture(GuestPtr<PrimitiveObject> object, GuestAddress texture);
// 1 when the states were applied and the draw submitted, else 0.
uint32_t DrawPrimitiveObject(GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix, uint8_t materialPass);

// The material's life cycle. Construction builds the parameter block, the
// class word and the link (guest 0x822A3D50).
GuestPtr<PrimitiveMaterial> PrimitiveMaterialConstruct(GuestPtr<PrimitiveMaterial> material);
// Puts the texture into the material's link (replacing the one held) and
// enables the link while there is a texture (guest 0x822A3DC8).
void BindMaterialTexture(GuestPtr<PrimitiveMaterial> material, GuestAddress texture);
// Empty routines reached through class tables (guest 0x822A3E74, 0x822A463C).
void EmptyPrimitiveRoutine0();
void EmptyPrimitiveRoutine1();
// The class's shader binding (slot 6 of its class table): with both shader
// nodes set, binds them by their keys into the block's shaderA and shaderB
// and answers 1 when both were bound; otherwise the parameter block's own
// binding answers (guest 0x822A3EF8).
uint32_t PrimitiveMaterialBindShaders(GuestPtr<PrimitiveMaterial> material, GuestAddress mesh, uint32_t extraA,
                                      uint32_t extraB);
// Drops the link's texture, destroys and frees the link, then the parameter
// block's own teardown.
void PrimitiveMaterialDestructBase(GuestPtr<PrimitiveMaterial> material);
// The destructor, then frees the material when bit 0 of `flags` is set;
// returns the material (guest 0x822A4010).
GuestPtr<PrimitiveMaterial> DeletePrimitiveMaterial(GuestPtr<PrimitiveMaterial> material, uint32_t flags);

}  // namespace game::render
