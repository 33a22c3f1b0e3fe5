// Model instances: the 56-byte record through which the game places one loaded
// model (a data file beginning with the letters PAR: the model data, its
// texture package and the instance description, a block beginning with the
// letters VMP). The record owns the model resource and the tables the
// description asks for: node references, materials with their blend types,
// instance meshes (some with CPU skin copies), bindings, node links and the
// word table. The description is used in place and its binding records are
// changed by the creation, so one loaded block serves one instance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/render/materials/param_block.h"
#include "game/render/model/scene_node.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::render {

struct ModelMesh;
struct TextureSetHolder;

// ---- the instance description (VMP block), as loaded ----------------------------------

struct VmpBlock {
    uint8_t tag[3];                   // +0x00  'V', 'M', 'P'
    uint8_t boundMark;                // +0x03  kVmpBoundMark once an instance was created on it
    be<uint32_t> version;             // +0x04
    be<uint32_t> nodeCount;           // +0x08  NodeRecords (also the part records of the teardown's view)
    be<uint32_t> nodeNameArea;        // +0x0C
    be<uint32_t> nodeRecords;         // +0x10  64 bytes each
    be<uint32_t> materialCount;       // +0x14  version 1 and up
    be<uint32_t> materialEntries;     // +0x18  8 bytes each
    be<uint32_t> meshCount;           // +0x1C  version 2 and up
    be<uint32_t> meshRecords;         // +0x20  52 bytes each
    be<uint32_t> bindingCount;        // +0x24  version 3 and up
    be<uint32_t> bindingRecords;      // +0x28  96 bytes each
    be<uint32_t> linkCount;           // +0x2C  version 4 and up
    be<uint32_t> linkRecords;         // +0x30  260 bytes each
    be<uint32_t> itemCount;           // +0x34  items of the item stream (node scripts)
    be<uint32_t> itemStream;          // +0x38
    be<uint16_t> word3C;              // +0x3C
    be<uint16_t> wordCount;           // +0x3E  words of the word table
    be<uint32_t> word40;              // +0x40
    be<GuestAddress> wordTable;       // +0x44  written at creation
    be<uint32_t> textureAnimCount;    // +0x48  version 5 and up: texture animation records
    be<uint32_t> textureAnimRecords;  // +0x4C
};
static_assert(offsetof(VmpBlock, version) == 4 && offsetof(VmpBlock, nodeCount) == 8);
static_assert(offsetof(VmpBlock, nodeRecords) == 16 && offsetof(VmpBlock, materialCount) == 20);
static_assert(offsetof(VmpBlock, meshCount) == 28 && offsetof(VmpBlock, meshRecords) == 32);
static_assert(offsetof(VmpBlock, bindingCount) == 36 && offsetof(VmpBlock, bindingRecords) == 40);
static_assert(offsetof(VmpBlock, linkCount) == 44 && offsetof(VmpBlock, linkRecords) == 48);
static_assert(offsetof(VmpBlock, itemCount) == 52 && offsetof(VmpBlock, itemStream) == 56);
static_assert(offsetof(VmpBlock, wordCount) == 62 && offsetof(VmpBlock, wordTable) == 68);
static_assert(offsetof(VmpBlock, textureAnimCount) == 72 && offsetof(VmpBlock, textureAnimRecords) == 76);
static_assert(sizeof(VmpBlock) == 80);

// The mark a created instance leaves in its block's fourth byte: the binding
// records' name offsets are pointers from then on, and the node scripts keep
// their state in the block, so a second creation on it is refused.
inline constexpr uint8_t kVmpBoundMark = 0xB1;

inline constexpr uint32_t kVmpNodeRecordSize = 64;
inline constexpr uint32_t kVmpNodeNameOffset = 44;
inline constexpr uint32_t kVmpMaterialEntrySize = 8;
inline constexpr uint32_t kVmpBindingRecordSize = 96;
inline constexpr uint32_t kVmpLinkRecordSize = 260;
inline constexpr uint32_t kVmpLinkNames = 8;
inline constexpr uint32_t kVmpNameSize = 32;
inline constexpr uint32_t kVmpTextureAnimRecordSize = 36;
inline constexpr uint32_t kVmpItemTypes = 14;
// Item sizes by type byte; the item stream holds the node scripts.
inline constexpr uint16_t kVmpItemSizes[kVmpItemTypes] = {16, 16, 32, 32, 16, 16, 16, 64, 1040, 64, 48, 48, 32, 16};

// A material entry (8 bytes).
struct VmpMaterialEntry {
    be<uint32_t> flags;      // +0  kMaterialAlphaTest, kMaterialLateCopy, kMaterialClearSelectors
    be<uint32_t> blendType;  // +4  0..11; 2 also clears the selectors
};
static_assert(sizeof(VmpMaterialEntry) == 8);
inline constexpr uint32_t kMaterialAlphaTest = 0x100;
inline constexpr uint32_t kMaterialLateCopy = 0x200;
inline constexpr uint32_t kMaterialClearSelectors = 0x8;

// A mesh record (52 bytes).
struct VmpMeshRecord {
    be<uint16_t> word00;          // +0x00
    be<uint16_t> flags;           // +0x02  kMeshDepthSorted, kMeshSkinned
    char name[32];                // +0x04  the model mesh's name
    be<uint32_t> indexCount;      // +0x24  three per triangle
    be<uint32_t> indexList;       // +0x28  32-bit vertex indexes
    be<uint32_t> vertexCount;     // +0x2C  skinned vertices (versions before 6)
    be<uint32_t> sourceVertices;  // +0x30
};
static_assert(offsetof(VmpMeshRecord, indexCount) == 36 && offsetof(VmpMeshRecord, sourceVertices) == 48);
static_assert(sizeof(VmpMeshRecord) == 52);
inline constexpr uint32_t kVmpMeshRecordSize = 52;
inline constexpr uint32_t kVmpMeshNameSize = 32;
inline constexpr uint16_t kMeshDepthSorted = 0x1;
inline constexpr uint16_t kMeshSkinned = 0x2;
// Source vertices of a skinned mesh without a CPU skin copy: position,
// four weights, four 32-bit bone ids; of any other mesh: a position.
inline constexpr uint32_t kSkinSourceVertexSize = 48;
inline constexpr uint32_t kPlainSourceVertexSize = 16;

// A binding record (96 bytes).
struct VmpBindingRecord {
    uint8_t byte00;                  // +0x00
    uint8_t materialNameCount;       // +0x01  N
    uint8_t nodeNameCount;           // +0x02  M
    uint8_t kind;                    // +0x03  handler 0..13
    uint8_t handlerData[76];         // +0x04
    be<GuestAddress> materialNames;  // +0x50  an offset in the file, a pointer once bound
    be<GuestAddress> nodeNames;      // +0x54
    uint8_t tail[8];                 // +0x58
};
static_assert(offsetof(VmpBindingRecord, materialNames) == 80 && offsetof(VmpBindingRecord, nodeNames) == 84);
static_assert(sizeof(VmpBindingRecord) == kVmpBindingRecordSize);

// Checks that the `size` bytes at `block` hold a description every reader of
// it stays inside: the tag, each section's records by version, every name
// terminated inside its field or the block, index lists and source vertices
// inside the block with indexes below their vertex counts, binding name
// tables, window matrices and texture-animation records inside, the item stream's items up to
// its count inside (a type above 13 ends it) and each link's item below that
// count. 1 when accepted.
uint32_t ValidateVmpBlock(GuestAddress block, uint32_t size);
// The end of the validated item stream (the address after its last item).
GuestAddress VmpItemStreamEnd(GuestPtr<VmpBlock> block);

// ---- per-instance records ---------------------------------------------------------------

// A CPU copy of a skinned mesh (40 bytes).
struct CpuSkinMesh {
    be<uint32_t> vertexCount;            // +0x00
    be<GuestAddress> sourceVertices;     // +0x04  64 bytes each
    be<GuestAddress> drawableVertices;   // +0x08  64 bytes each
    be<GuestAddress> triangles;          // +0x0C  12 bytes each
    platform::WordVector triangleOrder;  // +0x10  triangle pointers in drawing order
    be<uint32_t> reserved;               // +0x1C
    be<GuestAddress> boneMatrices;       // +0x20  pointers to the bones' skinning matrices
    be<GuestAddress> bindMatrices;       // +0x24  one Matrix44 per bone
};
static_assert(offsetof(CpuSkinMesh, triangleOrder) == 16 && offsetof(CpuSkinMesh, boneMatrices) == 32);
static_assert(sizeof(CpuSkinMesh) == 40);

struct SkinTriangle {
    be<uint16_t> index[3];  // +0
    be<uint16_t> pad;       // +6
    be<float> key;          // +8
};
static_assert(sizeof(SkinTriangle) == 12);
inline constexpr uint32_t kSkinVertexSize = 64;

// One mesh of the instance (24 bytes).
struct InstanceMesh {
    be<GuestAddress> record;            // +0x00  its VmpMeshRecord
    GuestPtr<ModelMesh> mesh;           // +0x04  the model's mesh of that name
    be<GuestAddress> indices;           // +0x08  32-bit vertex indexes in the block
    be<GuestAddress> drawableVertices;  // +0x0C  owned: 16 bytes per skinned vertex (versions before 6)
    be<GuestAddress> sourceVertices;    // +0x10  in the block
    GuestPtr<CpuSkinMesh> skin;         // +0x14  versions 6 and up, skinned meshes
};
static_assert(sizeof(InstanceMesh) == 24);

// A binding (12 bytes), also the render set-up entry of a listed model.
struct InstanceBinding {
    GuestPtr<VmpBindingRecord> record;  // +0
    be<GuestAddress> materialSlots;     // +4  N TextureSetHolder pointers
    be<GuestAddress> nodePoses;         // +8  M 32-byte poses
};
static_assert(sizeof(InstanceBinding) == 12);
inline constexpr uint32_t kNodePoseSize = 32;

// A node link (68 bytes).
struct LinkSlot {
    be<GuestAddress> nodes[8];   // +0x00
    be<GuestAddress> meshes[8];  // +0x20  the mesh carrying a node whose word +20 is 1
    be<GuestAddress> script;     // +0x40  the selected item of the item stream
};
static_assert(sizeof(LinkSlot) == 68);

struct ModelInstance {
    be<uint32_t> optionsHigh;            // +0x00  the creation options as one doubleword
    be<uint32_t> options;                // +0x04  bit 0: CPU skin copies; bit 1: node table
    GuestPtr<ModelResource> model;       // +0x08  592 bytes, owned
    GuestPtr<VmpBlock> vmp;              // +0x0C  not owned
    be<GuestAddress> nodes;              // +0x10  one node pointer per NodeRecord
    be<uint32_t> meshCount;              // +0x14
    GuestPtr<InstanceMesh> meshes;       // +0x18
    be<uint32_t> materialCount;          // +0x1C
    be<GuestAddress> materials;          // +0x20  InstanceMaterial pointers
    GuestPtr<InstanceBinding> bindings;  // +0x24  a count word precedes element 0
    GuestPtr<LinkSlot> links;            // +0x28
    be<GuestAddress> textureAnims;       // +0x2C  in the block; teardown leaves it
    be<GuestAddress> words;              // +0x30  the window factors
    be<GuestAddress> itemStreamEnd;      // +0x34  end of the block's item stream, bounding the node scripts
};
static_assert(offsetof(ModelInstance, model) == 8 && offsetof(ModelInstance, vmp) == 12);
static_assert(offsetof(ModelInstance, nodes) == 16 && offsetof(ModelInstance, meshes) == 24);
static_assert(offsetof(ModelInstance, materials) == 32 && offsetof(ModelInstance, bindings) == 36);
static_assert(offsetof(ModelInstance, links) == 40 && offsetof(ModelInstance, textureAnims) == 44);
static_assert(offsetof(ModelInstance, words) == 48);
inline constexpr uint32_t kModelInstanceRecordSize = 56;
static_assert(sizeof(ModelInstance) == kModelInstanceRecordSize);

// A material of the instance: a parameter block of its own class with its
// entry's address after the base.
struct InstanceMaterial {
    ParamBlockObject base;             // +0x000
    GuestPtr<VmpMaterialEntry> entry;  // +0x120
    uint8_t pad_124[12];               // +0x124
};
static_assert(offsetof(InstanceMaterial, entry) == 288);
static_assert(sizeof(InstanceMaterial) == 304);

// The class table of instance materials (image data): slot 0 deletes, slot 1
// copies, slot 6 binds the shaders; the others are the base's.
// Set while the view pass draws its late stage.
inline constexpr GuestAddress kLateStageFlagAddress = 0x825B04F8;
// The binding handlers by kind: 14 routine addresses of the image, 0 for none.
inline constexpr uint32_t kBindingHandlerCount = 14;
inline constexpr GuestAddress kBindingHandlerTableAddress = 0x82531038;

// ---- host memory: values of the game image ---------------------------------------------

struct ModelInstanceImageData {
    // The key of a mesh that is not depth-sorted, and the factor of a
    // triangle's key.
    float unsortedPartKey = 0.0f;
    float triangleKeyFactor = 0.0f;
};
// Filled by the image loader or a test.
extern ModelInstanceImageData g_modelInstanceImageData;

// ---- the record ---------------------------------------------------------------------------

// Writes 0 to every field. Also called ClearRecord56.
void ClearModelInstance(GuestPtr<ModelInstance> instance);  // 0x821F2E90
// The number of node records, 0 without a description. Also called GetHeaderWord8.
uint32_t GetInstancePartCount(GuestPtr<ModelInstance> instance);  // 0x821F2EC8
// The first node record, 0 without a description. Also called GetHeaderDataPointer.
GuestAddress GetInstancePartRecords(GuestPtr<ModelInstance> instance);  // 0x821F2EE8
// Releases everything the instance owns and clears it; safe on a cleared one.
void DestroyModelInstance(GuestPtr<ModelInstance> instance);  // 0x821F5538
// Fills `instance` from a data file (letters PAR) of `size` bytes and loads
// its model; the loader's success flag, or 0. Departure: the size is an argument
// the console did not have: the description is validated against its entry's
// bytes and the loader gets its blocks' sizes.
uint8_t CreateModelInstance(GuestPtr<ModelInstance> instance, GuestAddress data, uint32_t options,
                            uint32_t size);  // 0x821F5910

// ---- bindings -------------------------------------------------------------------------------

// The address of 32-byte item `index` of a binding's item table, 0 when the
// record or the table is missing or the index is not below the record's
// byte +2. Also called GetRenderSetEntry.
GuestAddress LookupSetEntry32(GuestAddress binding, int32_t index);  // 0x82207EC8
// Fills one binding from its record; the record's name offsets become
// pointers. Also called BuildSetupEntry.
void BindInstanceRecord(GuestPtr<InstanceBinding> binding, GuestPtr<VmpBlock> vmp, GuestPtr<VmpBindingRecord> record,
                        GuestPtr<ModelResource> model);  // 0x82207F00
void ReleaseInstanceBinding(GuestPtr<InstanceBinding> binding);
// Bit 1: the array form (count word ahead); bit 0: free the block. The block's address.
GuestAddress DeleteInstanceBindings(GuestPtr<InstanceBinding> bindings, uint32_t flags);
// Also called GetInstanceSetupCount.
uint32_t GetInstanceBindingCount(GuestPtr<ModelInstance> instance);
uint32_t IsInstanceBindingIndexValid(GuestPtr<ModelInstance> instance, uint32_t index);
GuestPtr<InstanceBinding> GetInstanceBinding(GuestPtr<ModelInstance> instance, uint32_t index);
// Runs every binding's handler (the table's entry for the record's kind,
// kinds 0..13) with `argument`; the stage's model task hands its draw node.
// Also called ApplyObjectTypeHandlers.
void RunInstanceBindings(GuestPtr<ModelInstance> instance, GuestAddress argument);  // 0x822086B8
// A new borrowed holder {block, 1, borrowed}. Also called NewSetupTextureRef.
GuestPtr<TextureSetHolder> WrapBorrowedBlock(GuestAddress block);

// ---- materials ------------------------------------------------------------------------------

GuestPtr<InstanceMaterial> DeleteInstanceMaterial(GuestPtr<InstanceMaterial> material, uint32_t flags);
// Slot 6: skipped (0) for a late-copy entry outside the late stage; clears
// the selectors' bits 0x800 and 0x200 for entries that ask; then binds the
// base's shaders.
uint32_t InstanceMaterialCopySurfaces(GuestPtr<InstanceMaterial> material, GuestPtr<ModelMesh> target,
                                      uint32_t colourSelector, uint32_t depthSelector);  // 0x821F2E40
// Sets the wrapper's blend and alpha-test states for the entry's blend type.
void ApplyInstanceMaterialBlend(GuestPtr<InstanceMaterial> material);  // 0x821F3FD8
void EmptyInstanceRoutineA();                                          // 0x821F3E08
void EmptyInstanceRoutineB();                                          // 0x821F3E30
uint32_t GetInstanceWord268(GuestAddress object);                      // 0x821F3FC8

// ---- CPU skin meshes ------------------------------------------------------------------------

// Frees the order list's storage, clears the list and, with bit 0, frees the record.
// Also called DeletePartBuffer.
GuestPtr<CpuSkinMesh> DeleteCpuSkinMesh(GuestPtr<CpuSkinMesh> skin, uint32_t flags);

}  // namespace game::render
