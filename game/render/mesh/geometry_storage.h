// Geometry storage: one mesh's vertices and indices with the description of
// its vertex layout, in heap memory (kind 0: drawn by copying the referenced
// range into the command stream) or in device buffers (kind 1: drawn
// directly). Also the vertex declarations built from the description, the
// binding of a storage to the device and the small routines the mesh builders
// use on storages.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "game/framework/math/math_routines.h"

namespace game::render {

inline constexpr uint32_t kGeometryComponentCount = 10;

// Storage kinds.
inline constexpr uint32_t kGeometryHeap = 0;
inline constexpr uint32_t kGeometryBuffers = 1;

// Index formats: halfwords, words; a requested 2 (bytes in the model file) is
// stored as halfwords, the mesh build widens the bytes.
inline constexpr uint32_t kIndex16 = 0;
inline constexpr uint32_t kIndex32 = 1;
inline constexpr uint32_t kIndex8 = 2;

// Memory attributes of the kind-1 data blocks and of the declaration.
inline constexpr uint32_t kGeometryBufferAttributes = 0xBC004002;
inline constexpr uint32_t kGeometryDeclarationAttributes = 0x24000000;

// Offsets the mesh and collision code rely on are fixed; the fields of the
// storage's own bookkeeping sit where those leave room: the buffers' memory
// attributes at +0x0C, the vertex data size at +0x80, the extra element count
// at +0xB2, the four reserved bytes at +0xB4 and the two trailing words at
// +0xB8.
struct GeometryStorage {
    be<GuestAddress> vertexBuffer;                           // +0x000  kind 1: 32-byte vertex-buffer header
    be<GuestAddress> vertexDeclaration;                      // +0x004
    be<GuestAddress> indexBuffer;                            // +0x008  kind 1: 32-byte index-buffer header
    be<uint32_t> bufferAttributes;                           // +0x00C  kind 1: 0xBC004002
    be<uint32_t> declarationAttributes;                      // +0x010  0x24000000
    be<uint32_t> referenceCount;                             // +0x014  1 at construction
    be<uint32_t> kind;                                       // +0x018
    be<uint32_t> primitiveMode;                              // +0x01C  mode of the last draw
    be<uint32_t> formatFlags;                                // +0x020  bit j = component j present
    be<uint32_t> vertexCount;                                // +0x024
    be<uint32_t> stride;                                     // +0x028
    be<uint32_t> typeCodes[kGeometryComponentCount];         // +0x02C
    be<GuestAddress> vertexData;                             // +0x054
    be<uint32_t> componentOffsets[kGeometryComponentCount];  // +0x058
    be<uint32_t> vertexDataSize;                             // +0x080
    be<uint32_t> indexFormat;                                // +0x084
    be<uint32_t> indexCount;                                 // +0x088
    be<GuestAddress> indexData;                              // +0x08C
    framework::Float4 boundsMinimum;                         // +0x090
    framework::Float4 boundsMaximum;                         // +0x0A0
    uint8_t constructionFlagA;                               // +0x0B0  1 at construction
    uint8_t constructionFlagB;                               // +0x0B1  0 at construction
    uint8_t extraElementCount;                               // +0x0B2  set bits among 0x04..0x20 of the flags
    uint8_t pad_0B3;                                         // +0x0B3
    uint8_t reserved[4];                                     // +0x0B4
    be<uint32_t> trailingWords[2];                           // +0x0B8
    framework::Matrix44 decodeMatrix;                        // +0x0C0
    uint8_t stageMap[4];                                     // +0x100  texture-coordinate set per stage
    uint8_t texCoordSetCount;                                // +0x104
    uint8_t pad_105[3];                                      // +0x105
    be<GuestAddress> auxBlock;                               // +0x108
    be<uint32_t> auxBlockSize;                               // +0x10C
};
static_assert(offsetof(GeometryStorage, vertexDeclaration) == 4 && offsetof(GeometryStorage, indexBuffer) == 8);
static_assert(offsetof(GeometryStorage, bufferAttributes) == 12);
static_assert(offsetof(GeometryStorage, declarationAttributes) == 16 &&
              offsetof(GeometryStorage, referenceCount) == 20);
static_assert(offsetof(GeometryStorage, kind) == 24 && offsetof(GeometryStorage, primitiveMode) == 28);
static_assert(offsetof(GeometryStorage, formatFlags) == 32 && offsetof(GeometryStorage, vertexCount) == 36);
static_assert(offsetof(GeometryStorage, stride) == 40 && offsetof(GeometryStorage, typeCodes) == 44);
static_assert(offsetof(GeometryStorage, vertexData) == 84 && offsetof(GeometryStorage, componentOffsets) == 88);
static_assert(offsetof(GeometryStorage, vertexDataSize) == 128 && offsetof(GeometryStorage, indexFormat) == 132);
static_assert(offsetof(GeometryStorage, indexCount) == 136 && offsetof(GeometryStorage, indexData) == 140);
static_assert(offsetof(GeometryStorage, boundsMinimum) == 144 && offsetof(GeometryStorage, boundsMaximum) == 160);
static_assert(offsetof(GeometryStorage, constructionFlagA) == 176 &&
              offsetof(GeometryStorage, constructionFlagB) == 177);
static_assert(offsetof(GeometryStorage, extraElementCount) == 178 && offsetof(GeometryStorage, reserved) == 180);
static_assert(offsetof(GeometryStorage, trailingWords) == 184 && offsetof(GeometryStorage, decodeMatrix) == 192);
static_assert(offsetof(GeometryStorage, stageMap) == 256 && offsetof(GeometryStorage, texCoordSetCount) == 260);
static_assert(offsetof(GeometryStorage, auxBlock) == 264 && offsetof(GeometryStorage, auxBlockSize) == 268);
static_assert(sizeof(GeometryStorage) == 272);

// One element of a vertex declaration's list (the platform's layout).
struct VertexElement {
    be<uint16_t> stream;  // +0x00  0xFF ends the list
    be<uint16_t> offset;  // +0x02
    be<uint32_t> type;    // +0x04
    uint8_t method;       // +0x08
    uint8_t usage;        // +0x09
    uint8_t usageIndex;   // +0x0A
    uint8_t pad_0B;       // +0x0B
};
static_assert(offsetof(VertexElement, offset) == 2 && offsetof(VertexElement, type) == 4);
static_assert(offsetof(VertexElement, method) == 8 && offsetof(VertexElement, usageIndex) == 10);
static_assert(sizeof(VertexElement) == 12);

// A mesh draw group: one material's index range of a mesh.
struct MeshDrawGroup {
    be<GuestAddress> material;          // +0x00  an element of the owner's material list
    be<uint32_t> mode;                  // +0x04  primitive type
    be<uint32_t> firstIndex;            // +0x08
    be<uint32_t> indexCount;            // +0x0C
    be<uint32_t> minVertex;             // +0x10
    be<uint32_t> maxVertex;             // +0x14
    be<GuestAddress> materialOverride;  // +0x18  applied instead of +0 when set
};
static_assert(offsetof(MeshDrawGroup, minVertex) == 16 && offsetof(MeshDrawGroup, materialOverride) == 24);
static_assert(sizeof(MeshDrawGroup) == 28);

// Tables of the game image.
// Declaration type of blend indices (component 8) of type code 1.
inline constexpr uint32_t kBlendIndexByteType = 0x001A2286;

// ---- host memory: values of the game image ---------------------------------------------

struct GeometryImageData {
    // Type codes copied into every new storage.
    uint32_t defaultTypeCodes[kGeometryComponentCount] = {};
    // The device's primitive type for draw modes 0 (list) and 1 (strip).
    uint32_t primitiveTypes[2] = {};
};
// Filled by the image loader or a test.
extern GeometryImageData g_geometryImageData;

// ---- mesh routines -----------------------------------------------------------------------

// The storage release (guest 0x822B85B0).
void ReleaseMeshGeometry(GuestPtr<GeometryStorage> storage);
// Index count x 4 for words, x 1 for bytes, else x 2 (guest 0x822B85B8).
uint32_t GetIndexDataSize(GuestPtr<GeometryStorage> storage);
// Stage map byte `stage` = `set` (guest 0x822B85F0).
void SetGeometryStageSlot(GuestPtr<GeometryStorage> storage, uint32_t stage, uint32_t set);
// Draws one draw group's index range (guest 0x822B8600).
uint32_t DrawGroupIndexRange(GuestPtr<GeometryStorage> storage, GuestPtr<MeshDrawGroup> group);
// The storage's own copy of `size` bytes at `source` (guest 0x822B8618).
void CopyGeometryAuxBlock(GuestPtr<GeometryStorage> storage, GuestAddress source, uint32_t size);

// ---- the storage ---------------------------------------------------------------------------

// Builds the element list and creates the storage's vertex declaration; the
// declaration word is overwritten without releasing an earlier one (guest 0x822C4788).
void CreateVertexDeclaration(GuestPtr<GeometryStorage> storage);
// Frees every buffer and clears the counts; kind and type codes stay
// (guest 0x822C4B70).
void ReleaseGeometryBuffers(GuestPtr<GeometryStorage> storage);
// The vertex data to write (kind 1: taken off the device first, then locked),
// or 0 (guest 0x822C4CF0).
GuestAddress LockVertexStorage(GuestPtr<GeometryStorage> storage);
void UnlockVertexStorage(GuestPtr<GeometryStorage> storage);  // guest 0x822C4DA0
// Copies `count` vertices from `source` into the storage from vertex `first`
// (guest 0x822C4DC0).
void UploadVertexStorage(GuestPtr<GeometryStorage> storage, uint32_t first, uint32_t count, GuestAddress source);
// The same for the indices; the lock flags are not read (guest 0x822C4E90).
GuestAddress LockIndexStorage(GuestPtr<GeometryStorage> storage, uint32_t flags);
void UnlockIndexStorage(GuestPtr<GeometryStorage> storage);  // guest 0x822C4F30
// An empty routine kept at its address (guest 0x822C4F4C).
void NoOpGeometryRoutine();
// Copies `count` indices from `source` to index `first` (guest 0x822C4F50).
// Also called WriteIndexStorage.
void WriteGeometryIndices(GuestPtr<GeometryStorage> storage, uint32_t first, uint32_t count, GuestAddress source);
// Sets the declaration and, for kind 1, stream 0 and the indices (guest 0x822C5028).
void BindGeometryStorage(GuestPtr<GeometryStorage> storage);
// Draws and answers the primitives drawn: mode 0 count / 3, mode 1 count - 2,
// else 0; 0 when the device refuses an inline draw (guest 0x822C50B8).
uint32_t DrawGeometryStorage(GuestPtr<GeometryStorage> storage, uint32_t mode, uint32_t start, uint32_t count,
                             uint32_t minVertex, uint32_t maxVertex);
// Clears the device's indices and streams 0 to 4; the argument is not read
// (guest 0x822C52D8). Also called UnbindVertexStreams.
void ClearDeviceGeometryBindings(GuestAddress unused);
// Sets the vertex buffer as stream `stream` + 1 (guest 0x822C53A8).
void BindGeometryStream(GuestPtr<GeometryStorage> storage, uint32_t stream);
// Recomputes offsets and stride and creates a declaration whose streams 1..4
// repeat components 0 and 1; returns 1 (guest 0x822C53F0).
uint32_t CreateMultiStreamVertexDeclaration(GuestPtr<GeometryStorage> storage);
// Constructs the record and creates its buffers; `spare` is not read
// (guest 0x822C5928). Also called GeometryStorageConstruct.
void InitGeometryStorage(GuestPtr<GeometryStorage> storage, uint32_t kind, uint32_t flags, uint32_t vertexCount,
                         uint32_t indexFormat, uint32_t indexCount, uint32_t spare, GuestAddress typeCodes);
// Releases and creates the buffers of an existing record (address unknown).
void CreateGeometryBuffers(GuestPtr<GeometryStorage> storage, uint32_t kind, uint32_t flags, uint32_t vertexCount,
                           uint32_t indexFormat, uint32_t indexCount, uint32_t spare, GuestAddress typeCodes);

}  // namespace game::render
