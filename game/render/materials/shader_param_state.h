// The shader parameter state: the singleton of change bytes with their
// constant handlers, the shader registry (nodes found by id through per-type
// id tables with a ring of recent lookups, and by 16-byte name key through a
// balanced tree over the sorted node vector) and the current shaders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::render {

struct ShaderConstantTable;

// One entry of an id table: the set file entry's name key and its id (its
// flag word); unloaded entries keep id 0xFFFFFFFF.
struct ShaderIdEntry {
    uint8_t key[16];      // +0x00
    be<uint32_t> id;      // +0x10
    be<uint32_t> word14;  // +0x14
};
static_assert(offsetof(ShaderIdEntry, id) == 16);
static_assert(sizeof(ShaderIdEntry) == 24);

// The recent-lookup ring of an id table: at most 15 of its 16 slots hold
// {id, index}; empty when oldest == next.
struct ShaderLookupRing {
    struct Slot {
        be<uint32_t> id;     // +0x00
        be<uint32_t> index;  // +0x04
    };
    Slot slots[16];       // +0x00
    be<uint32_t> oldest;  // +0x80
    be<uint32_t> next;    // +0x84
    be<uint32_t> mask;    // +0x88  15
};
static_assert(offsetof(ShaderLookupRing, oldest) == 128);
static_assert(offsetof(ShaderLookupRing, mask) == 136);
static_assert(sizeof(ShaderLookupRing) == 140);

inline constexpr uint32_t kShaderChangeCount = 11;

struct ShaderParamState {
    platform::WordVector nodes;                   // +0x000  ShaderConstantTable pointers, reserved for 2048
    be<uint32_t> word00C;                         // +0x00C
    platform::WordVector boundThisFrame;          // +0x010  reserved for 128
    be<uint32_t> word01C;                         // +0x01C
    GuestPtr<ShaderConstantTable> treeRoot;       // +0x020
    GuestPtr<ShaderConstantTable> currentVertex;  // +0x024
    GuestPtr<ShaderConstantTable> currentPixel;   // +0x028
    be<uint32_t> word02C;                         // +0x02C
    TextureObject texturesA[5];                   // +0x030
    GuestPtr<ShaderIdEntry> vertexIds;            // +0x300
    be<uint32_t> vertexIdCount;                   // +0x304
    ShaderLookupRing vertexRing;                  // +0x308
    GuestPtr<ShaderIdEntry> pixelIds;             // +0x394
    be<uint32_t> pixelIdCount;                    // +0x398
    ShaderLookupRing pixelRing;                   // +0x39C
    ShaderIdEntry missingEntry;                   // +0x428  key all 0xFF, id 0
    be<float> floats440[4];                       // +0x440  0, 0, 1, the image's float
    TextureObject texturesB[3];                   // +0x450
    // Change bytes 0..10; the names below are those set elsewhere.
    uint8_t viewChanged;                            // +0x600  the view matrix changed
    uint8_t projectionChanged;                      // +0x601  the projection matrix changed
    uint8_t viewProjChanged;                        // +0x602  either of the two above
    uint8_t screenChanged;                          // +0x603  the screen matrix (slot 3) changed
    uint8_t dirLightsChanged;                       // +0x604  a directional light changed
    uint8_t fogChanged;                             // +0x605  the fog changed
    uint8_t vectorAChanged;                         // +0x606
    uint8_t vectorBChanged;                         // +0x607
    uint8_t shadowMatrixChanged;                    // +0x608
    uint8_t shadowLightChanged;                     // +0x609
    uint8_t shadowViewProjChanged;                  // +0x60A
    uint8_t pad_60B;                                // +0x60B
    be<GuestAddress> handlers[kShaderChangeCount];  // +0x60C
    uint8_t pad_638[8];                             // +0x638
};
static_assert(offsetof(ShaderParamState, boundThisFrame) == 16);
static_assert(offsetof(ShaderParamState, treeRoot) == 32);
static_assert(offsetof(ShaderParamState, currentVertex) == 36);
static_assert(offsetof(ShaderParamState, currentPixel) == 40);
static_assert(offsetof(ShaderParamState, texturesA) == 48);
static_assert(offsetof(ShaderParamState, vertexIds) == 768);
static_assert(offsetof(ShaderParamState, vertexIdCount) == 772);
static_assert(offsetof(ShaderParamState, vertexRing) == 776);
static_assert(offsetof(ShaderParamState, vertexRing.oldest) == 904);
static_assert(offsetof(ShaderParamState, pixelIds) == 916);
static_assert(offsetof(ShaderParamState, pixelIdCount) == 920);
static_assert(offsetof(ShaderParamState, pixelRing) == 924);
static_assert(offsetof(ShaderParamState, pixelRing.oldest) == 1052);
static_assert(offsetof(ShaderParamState, missingEntry) == 1064);
static_assert(offsetof(ShaderParamState, floats440) == 1088);
static_assert(offsetof(ShaderParamState, texturesB) == 1104);
static_assert(offsetof(ShaderParamState, viewChanged) == 1536);
static_assert(offsetof(ShaderParamState, fogChanged) == 1541);
static_assert(offsetof(ShaderParamState, shadowViewProjChanged) == 1546);
static_assert(offsetof(ShaderParamState, handlers) == 1548);
static_assert(sizeof(ShaderParamState) == 1600);

// The word that holds the shader parameter state's address.
inline constexpr GuestAddress kShaderParamStateWordAddress = 0x825D7AE8;
inline GuestPtr<ShaderParamState> ShaderParams() {
    return GuestPtr<ShaderParamState>(Load32(kShaderParamStateWordAddress));
}

// Game-image data: the fourth float of +0x440 and the shadow light's scale.
inline constexpr GuestAddress kShaderParamFloatAddress = image::kAt82000930;
inline constexpr GuestAddress kShadowLightScaleAddress = image::kMinusOne;

// ---- the record and its handlers -----------------------------------------------------------

// The shader parameter state, created on first use; 1.
uint32_t GetShaderParamState();
GuestPtr<ShaderParamState> ShaderParamStateConstruct(GuestPtr<ShaderParamState> state);
// Calls the handler of every set change byte in byte order and clears it.
void RunShaderParamHandlers(GuestPtr<ShaderParamState> state);
// out = a x b as Mat44MultiplyVector makes it (`out` may be `a`), the product
// of the last inputs seen on this thread kept and written again when both
// matrices hold the same bytes (and the floating-point mode is the same):
// the view and projection product is asked for at nearly every draw.
void MultiplyMatricesKeepingLast(GuestAddress out, GuestAddress a, GuestAddress b);
void CommitShadowMatrixConstant(GuestPtr<ShaderParamState> state);          // 0x8229F4D0
void CommitShadowLightConstant(GuestPtr<ShaderParamState> state);           // 0x8229F4F0
void CommitShadowViewProjectionConstant(GuestPtr<ShaderParamState> state);  // 0x8229F560
void CommitViewMatrixConstant(GuestPtr<ShaderParamState> state);            // 0x8229F580
void CommitProjectionMatrixConstant(GuestPtr<ShaderParamState> state);      // 0x8229F5C0
void CommitViewProjectionConstant(GuestPtr<ShaderParamState> state);        // 0x8229F600
void CommitSlot3MatrixConstant(GuestPtr<ShaderParamState> state);           // 0x8229F680
void CommitFogRangeConstant(GuestPtr<ShaderParamState> state);              // 0x8229F6C0
void CommitWrapperVectorAConstant(GuestPtr<ShaderParamState> state);        // 0x8229F6D8
void CommitWrapperVectorBConstant(GuestPtr<ShaderParamState> state);        // 0x8229F730
void CommitDirectionalLightConstants(GuestPtr<ShaderParamState> state);     // 0x8229FBC0

// ---- the registry --------------------------------------------------------------------------

// Builds the id tables and nodes of the vertex and pixel shader sets (data
// files of the given loaded sizes); an entry whose flag word shares a bit
// with its set's exclude mask is not loaded. 1 when loaded; 0 (nothing
// changed) when the sets were loaded before. Also called
// SetupDeviceResources.
uint32_t LoadShaderSets(GuestPtr<ShaderParamState> state, GuestAddress vertexData, GuestAddress pixelData,
                        uint32_t vertexMask, uint32_t pixelMask, uint32_t vertexSize,
                        uint32_t pixelSize);  // 0x822A0B08
// The 16-byte key of a shader name: of a name of 16 characters or more its
// last 16 are taken and the 16th dropped; at most 15 characters.
void MakeShaderNameKey(GuestAddress keyOut, GuestAddress name);
// The entry with the id, or the state's missing entry.
// Also called LookupShaderRecordA.
GuestAddress FindVertexShaderEntry(GuestPtr<ShaderParamState> state, uint32_t id);  // 0x8229FF40
// Also called LookupShaderRecordB.
GuestAddress FindPixelShaderEntry(GuestPtr<ShaderParamState> state, uint32_t id);  // 0x822A0050
// The node with the 16-byte key at `key`, or 0.
// Also called FindShaderNode.
GuestAddress FindShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key);  // 0x8229F460
GuestAddress FindShaderByName(GuestPtr<ShaderParamState> state, GuestAddress name);
// Registers the shader named `name` (a new node only when no node has its
// key) and takes a reference; the address of the node's 16-byte key.
GuestAddress AddShaderByName(GuestPtr<ShaderParamState> state, uint32_t type, GuestAddress data, uint32_t nameIndex,
                             GuestAddress name);
// Drops one reference of the shader whose 16-byte key is at `key`; 1 when it
// was registered, else 0.
uint32_t ReleaseShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key);
// Binds the node with the key; the node, or 0.
GuestAddress SetShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key, GuestAddress a,
                            GuestAddress b);  // 0x822A0800 (also called AcquireShaderNode)
// Makes the node current for its type, applies its parameters and, for a
// vertex shader, the changed constants; 1.
uint32_t BindShader(GuestPtr<ShaderParamState> state, GuestPtr<ShaderConstantTable> node, GuestAddress a,
                    GuestAddress b);  // 0x822A0698
// Unbinds the current vertex and pixel shaders.
void ClearCurrentShaders(GuestPtr<ShaderParamState> state);
// Forgets which shaders were bound this frame.
void EndFrameShaders(GuestPtr<ShaderParamState> state);
// Sorts the node vector by key and rebuilds the name tree over it.
void RebuildShaderIndex(GuestPtr<ShaderParamState> state);
// Says that a tree or a node's key changed: the searches' kept answers are
// dropped (RebuildShaderIndex, a state's construction and a node's key set
// say it themselves).
void NoteShaderTreeChanged();

}  // namespace game::render
