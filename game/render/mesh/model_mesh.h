// Model meshes: the mesh record, its node bindings and draw groups, the
// storage link and shader key, the build from a PME record of the model
// data, the copy for a second model and the release.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/model/model_data.h"
#include "game/render/model/scene_node.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

// Word vectors (begin, end, capacity) of a mesh that its destruction frees.
inline constexpr uint32_t kMeshVectorOffsets[6] = {200, 120, 96, 80, 64, 40};
// Binding lists per render-mode class c: begin word at +64 + 16c, end at +68 + 16c.
inline constexpr uint32_t kMeshBindingListsOffset = 64;
// The depth key of a binding.
inline constexpr uint32_t kBindingDepthKeyOffset = 124;
// The wrapper byte that enables the sort.
inline constexpr uint32_t kWrapperSortEnableOffset = 257;
// The wrapper byte that allows skinning.
inline constexpr uint32_t kWrapperSkinningOffset = 262;

// Class words of a node binding and of its base part.

// Image constants the mesh code reads where it uses them.
inline constexpr GuestAddress kMeshOneAddress = image::kOne;    // 1.0
inline constexpr GuestAddress kMeshZeroAddress = image::kZero;  // 0.0
// The morph weight above which a mesh counts as blended.

// Mesh kinds: the record's kind 6 is stored as 1 with the instanced-palette
// flag; a second node binding turns kind 1 into 3.
inline constexpr uint32_t kMeshKindSingle = 1;
inline constexpr uint32_t kMeshKindMulti = 3;
inline constexpr uint32_t kMeshKindMorph = 5;
inline constexpr uint32_t kMeshKindInstanced = 6;

// The first active weight of a morph target set (its record belongs to the
// morph targets).
inline constexpr uint32_t kPblFirstWeightOffset = 88;

// The node binding's base part (a scene object with a bounding sphere).
struct MeshNodeBindingBase {
    be<uint32_t> classWord;  // +0x00
    be<uint32_t> word04;     // +0x04
    be<uint32_t> word08;     // +0x08
    be<uint32_t> word0C;     // +0x0C
    uint8_t sphereComputed;  // +0x10
    uint8_t pad_11[3];       // +0x11
    be<float> sphere[4];     // +0x14  centre x, y, z, w
    be<float> sphereRadius;  // +0x24
};
static_assert(offsetof(MeshNodeBindingBase, sphereComputed) == 16 && offsetof(MeshNodeBindingBase, sphere) == 20);
static_assert(offsetof(MeshNodeBindingBase, sphereRadius) == 36);
static_assert(sizeof(MeshNodeBindingBase) == 40);

// One scene node a mesh is drawn at.
struct MeshNodeBinding {
    MeshNodeBindingBase base;    // +0x00
    GuestPtr<SceneNode> node;    // +0x28
    be<GuestAddress> mesh;       // +0x2C
    uint8_t block48[32];         // +0x30
    be<uint32_t> lightCount;     // +0x50  light selection
    uint8_t lightSelection[32];  // +0x54
    be<uint32_t> lightMask;      // +0x74
    uint8_t visible;             // +0x78
    uint8_t pad_79[3];           // +0x79
    be<float> depthKey;          // +0x7C
    be<uint32_t> nodeIndex;      // +0x80
    be<uint32_t> detailLevel;    // +0x84
    be<GuestAddress> skeleton;   // +0x88  a MeshSkeleton, or 0
    be<GuestAddress> selfSlot;   // +0x8C  the binding's own address
};
static_assert(offsetof(MeshNodeBinding, node) == 40 && offsetof(MeshNodeBinding, mesh) == 44);
static_assert(offsetof(MeshNodeBinding, block48) == 48 && offsetof(MeshNodeBinding, lightCount) == 80);
static_assert(offsetof(MeshNodeBinding, lightMask) == 116 && offsetof(MeshNodeBinding, visible) == 120);
static_assert(offsetof(MeshNodeBinding, depthKey) == 124 && offsetof(MeshNodeBinding, nodeIndex) == 128);
static_assert(offsetof(MeshNodeBinding, detailLevel) == 132 && offsetof(MeshNodeBinding, skeleton) == 136);
static_assert(offsetof(MeshNodeBinding, selfSlot) == 140);
static_assert(sizeof(MeshNodeBinding) == 144);

// The bones a binding can lend its mesh, and its morph set for a kind-5 mesh.
struct MeshSkeleton {
    be<GuestAddress> pblElement;  // +0x00
    platform::WordVector bones;   // +0x04  scene node pointers
    be<uint32_t> word10;          // +0x10
    GuestPtr<SceneNode> root;     // +0x14
};
static_assert(offsetof(MeshSkeleton, bones) == 4 && offsetof(MeshSkeleton, root) == 20);
static_assert(sizeof(MeshSkeleton) == 24);

// A mesh of a model resource (a plain record without a class word).
struct ModelMesh {
    char name[32];                      // +0x00
    be<uint32_t> kind;                  // +0x20
    GuestPtr<ModelResource> owner;      // +0x24
    ElementList bindings;               // +0x28  MeshNodeBinding pointers
    be<GuestAddress> drawnBinding;      // +0x38
    be<GuestAddress> previousBinding;   // +0x3C
    ElementList passQueues[3];          // +0x40  self-slot addresses per pass class
    GuestPtr<GeometryStorage> storage;  // +0x70
    be<GuestAddress> pblElement;        // +0x74
    ElementList drawGroups;             // +0x78  MeshDrawGroup pointers
    be<int32_t> appliedGroup;           // +0x88
    be<GuestAddress> appliedMaterial;   // +0x8C
    uint8_t state1Flag;                 // +0x90  record +116
    uint8_t state8Flag;                 // +0x91  record +132
    uint8_t state7Flag;                 // +0x92
    uint8_t passMode1;                  // +0x93  record +124
    uint8_t keyFlagA;                   // +0x94  record +128
    uint8_t passMode2;                  // +0x95  record +136
    uint8_t flag96;                     // +0x96  record +140
    uint8_t keyFlagB;                   // +0x97  record +192
    uint8_t state2Flag;                 // +0x98  record +248
    uint8_t cachedStateFlag;            // +0x99  record +244
    uint8_t colourWrite[4];             // +0x9A
    uint8_t keyFlagC;                   // +0x9E
    uint8_t halfDraw;                   // +0x9F  record +188
    be<uint32_t> blendKind;             // +0xA0  record +120
    uint8_t alphaSwitch;                // +0xA4  record +252
    uint8_t alphaChoice;                // +0xA5  record +212
    uint8_t passMode0;                  // +0xA6  record +200
    uint8_t pad_A7;                     // +0xA7
    framework::Float4 sphereCentre;     // +0xA8
    be<float> sphereRadius;             // +0xB8
    be<float> viewDepth;                // +0xBC
    uint8_t anyBindingShown;            // +0xC0
    uint8_t queuedThisFrame[3];         // +0xC1
    uint8_t skinned;                    // +0xC4
    uint8_t pad_C5[3];                  // +0xC5
    ElementList bones;                  // +0xC8  scene node pointers
    GuestPtr<SceneNode> rootBone;       // +0xD8
    be<uint32_t> bindingCount;          // +0xDC
    uint8_t instancedPalette;           // +0xE0
    uint8_t pad_E1[3];                  // +0xE1
    be<uint32_t> shaderKeyA;            // +0xE4
    be<uint32_t> shaderKeyB;            // +0xE8
};
static_assert(offsetof(ModelMesh, kind) == 32 && offsetof(ModelMesh, owner) == 36);
static_assert(offsetof(ModelMesh, bindings) == 40 && offsetof(ModelMesh, drawnBinding) == 56);
static_assert(offsetof(ModelMesh, previousBinding) == 60 && offsetof(ModelMesh, passQueues) == 64);
static_assert(offsetof(ModelMesh, storage) == 112 && offsetof(ModelMesh, pblElement) == 116);
static_assert(offsetof(ModelMesh, drawGroups) == 120 && offsetof(ModelMesh, appliedGroup) == 136);
static_assert(offsetof(ModelMesh, appliedMaterial) == 140 && offsetof(ModelMesh, state1Flag) == 144);
static_assert(offsetof(ModelMesh, keyFlagA) == 148 && offsetof(ModelMesh, keyFlagB) == 151);
static_assert(offsetof(ModelMesh, state2Flag) == 152 && offsetof(ModelMesh, cachedStateFlag) == 153);
static_assert(offsetof(ModelMesh, colourWrite) == 154 && offsetof(ModelMesh, keyFlagC) == 158);
static_assert(offsetof(ModelMesh, halfDraw) == 159 && offsetof(ModelMesh, blendKind) == 160);
static_assert(offsetof(ModelMesh, alphaSwitch) == 164 && offsetof(ModelMesh, passMode0) == 166);
static_assert(offsetof(ModelMesh, sphereCentre) == 168 && offsetof(ModelMesh, sphereRadius) == 184);
static_assert(offsetof(ModelMesh, viewDepth) == 188 && offsetof(ModelMesh, anyBindingShown) == 192);
static_assert(offsetof(ModelMesh, queuedThisFrame) == 193 && offsetof(ModelMesh, skinned) == 196);
static_assert(offsetof(ModelMesh, bones) == 200 && offsetof(ModelMesh, rootBone) == 216);
static_assert(offsetof(ModelMesh, bindingCount) == 220 && offsetof(ModelMesh, instancedPalette) == 224);
static_assert(offsetof(ModelMesh, shaderKeyA) == 228 && offsetof(ModelMesh, shaderKeyB) == 232);
static_assert(sizeof(ModelMesh) == 236);

// A PME record of a prepared model-data block (words in the guest's order).
// Offsets of data are relative to the record's data block (record + dataOffset).
struct PmeRecord {
    PmdRecordHead head;               // +0x00  first word, data offset, kind, name
    be<uint32_t> word2C;              // +0x2C
    be<int32_t> primaryNode;          // +0x30
    be<uint32_t> word34;              // +0x34
    be<uint32_t> word38;              // +0x38
    be<uint32_t> primitiveType;       // +0x3C
    be<uint32_t> vertexFormat;        // +0x40
    be<uint32_t> vertexCount;         // +0x44
    be<uint32_t> vertexOffset;        // +0x48
    be<int32_t> vertexSize;           // +0x4C
    be<uint32_t> indexCount;          // +0x50
    be<uint32_t> indexOffset;         // +0x54
    be<int32_t> indexSize;            // +0x58
    be<uint32_t> groupCount;          // +0x5C
    be<uint32_t> groupOffset;         // +0x60
    be<uint32_t> groupSize;           // +0x64
    be<uint32_t> boneCount;           // +0x68
    be<uint32_t> boneOffset;          // +0x6C
    be<uint32_t> word70;              // +0x70
    be<uint32_t> settings[7];         // +0x74  +116 .. +140
    framework::Float4 boundsMinimum;  // +0x90
    framework::Float4 boundsMaximum;  // +0xA0
    be<int32_t> bindingCount;         // +0xB0
    be<uint32_t> bindingOffset;       // +0xB4
    be<uint32_t> wordB8;              // +0xB8
    be<uint32_t> halfDraw;            // +0xBC  from 3.0.1
    be<uint32_t> keyFlagB;            // +0xC0  from 3.0.4
    be<uint32_t> indexFormat;         // +0xC4  from 3.0.5
    be<uint32_t> passMode0;           // +0xC8  from 3.0.6
    be<uint32_t> auxOffset;           // +0xCC  from 3.1.0
    be<uint32_t> auxSize;             // +0xD0  from 3.1.0
    be<uint32_t> alphaChoice;         // +0xD4  from 3.1.1
    be<uint32_t> storageFlagB;        // +0xD8  from 3.1.2
    be<float> positionOffset[3];      // +0xDC  from 3.1.2
    be<float> positionScale[3];       // +0xE8  from 3.1.2
    be<uint32_t> cachedStateFlag;     // +0xF4  from 3.1.3
    be<uint32_t> state2Flag;          // +0xF8  from 3.1.3
    be<uint32_t> alphaSwitch;         // +0xFC  from 3.1.7
    be<uint32_t> stageSets[4];        // +0x100 from 3.1.8
    be<uint32_t> typeCodes[10];       // +0x110 from 3.1.9
};
static_assert(offsetof(PmeRecord, word2C) == 44 && offsetof(PmeRecord, primaryNode) == 48);
static_assert(offsetof(PmeRecord, primitiveType) == 60 && offsetof(PmeRecord, vertexFormat) == 64);
static_assert(offsetof(PmeRecord, vertexCount) == 68 && offsetof(PmeRecord, vertexOffset) == 72);
static_assert(offsetof(PmeRecord, vertexSize) == 76 && offsetof(PmeRecord, indexCount) == 80);
static_assert(offsetof(PmeRecord, indexOffset) == 84 && offsetof(PmeRecord, indexSize) == 88);
static_assert(offsetof(PmeRecord, groupCount) == 92 && offsetof(PmeRecord, groupSize) == 100);
static_assert(offsetof(PmeRecord, boneCount) == 104 && offsetof(PmeRecord, boneOffset) == 108);
static_assert(offsetof(PmeRecord, settings) == 116 && offsetof(PmeRecord, boundsMinimum) == 144);
static_assert(offsetof(PmeRecord, boundsMaximum) == 160 && offsetof(PmeRecord, bindingCount) == 176);
static_assert(offsetof(PmeRecord, bindingOffset) == 180 && offsetof(PmeRecord, halfDraw) == 188);
static_assert(offsetof(PmeRecord, keyFlagB) == 192 && offsetof(PmeRecord, indexFormat) == 196);
static_assert(offsetof(PmeRecord, passMode0) == 200 && offsetof(PmeRecord, auxOffset) == 204);
static_assert(offsetof(PmeRecord, auxSize) == 208 && offsetof(PmeRecord, alphaChoice) == 212);
static_assert(offsetof(PmeRecord, storageFlagB) == 216 && offsetof(PmeRecord, positionOffset) == 220);
static_assert(offsetof(PmeRecord, positionScale) == 232 && offsetof(PmeRecord, cachedStateFlag) == 244);
static_assert(offsetof(PmeRecord, state2Flag) == 248 && offsetof(PmeRecord, alphaSwitch) == 252);
static_assert(offsetof(PmeRecord, stageSets) == 256 && offsetof(PmeRecord, typeCodes) == 272);
static_assert(sizeof(PmeRecord) == 312);

// The settings words of a PME record by their offset.
inline constexpr uint32_t kPmeSettingState1 = 0;     // +116
inline constexpr uint32_t kPmeSettingBlendKind = 1;  // +120
inline constexpr uint32_t kPmeSettingPass1 = 2;      // +124
inline constexpr uint32_t kPmeSettingKeyA = 3;       // +128
inline constexpr uint32_t kPmeSettingState8 = 4;     // +132
inline constexpr uint32_t kPmeSettingPass2 = 5;      // +136
inline constexpr uint32_t kPmeSetting140 = 6;        // +140

// A draw group record as the file stores it (24 bytes from 3.0.5, at least
// 16 before).
struct PmeGroupRecord {
    be<uint32_t> material;       // +0x00  index in the owner's material list
    be<uint32_t> firstIndex;     // +0x04
    be<uint32_t> indexCount;     // +0x08
    be<uint32_t> primitiveType;  // +0x0C  from 2.2.0
    be<uint32_t> minVertex;      // +0x10  from 3.0.5
    be<uint32_t> maxVertex;      // +0x14  from 3.0.5
};
static_assert(offsetof(PmeGroupRecord, primitiveType) == 12 && sizeof(PmeGroupRecord) == 24);

// The word the first build of a record whose positions it unpacked leaves in
// the record's minimum bound's fourth word (which the build overwrites in any
// case): the unpacking resets the record's position scale and offset, so a
// second build of the same loaded block would decode every position wrongly
// and is refused instead.
inline constexpr uint32_t kMeshUnpackedMark = 0x554E504Bu;

// ---- records of the mesh -----------------------------------------------------------------

// The base part's constructor: class word, +4..+12 cleared, byte +16 = 1,
// the sphere cleared (guest 0x822C5A08).
GuestPtr<MeshNodeBindingBase> MeshNodeBindingBaseConstruct(GuestPtr<MeshNodeBindingBase> binding);
// Writes the base class word (guest 0x822C5A48).
void MeshNodeBindingDestructBase(GuestPtr<MeshNodeBindingBase> binding);
// The base destructor, then OperatorDelete when bit 0 of `flags` is set
// (guest 0x822C5A58).
GuestPtr<MeshNodeBindingBase> MeshNodeBindingBaseDelete(GuestPtr<MeshNodeBindingBase> binding, uint32_t flags);
// The binding's constructor (guest 0x822B3938).
GuestPtr<MeshNodeBinding> MeshNodeBindingConstruct(GuestPtr<MeshNodeBinding> binding);
// Slot 0 of the binding's class table (guest 0x822B4158).
GuestPtr<MeshNodeBinding> MeshNodeBindingDelete(GuestPtr<MeshNodeBinding> binding, uint32_t flags);

// ---- storage link, shader key and accessors ----------------------------------------------

// out = component-wise maximum / minimum of a and b; b wins on equality and
// when either is not a number (guest 0x822B3838, 0x822B38B8).
void Vec4Max(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b);
void Vec4Min(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b);
// Shader key words +228 and +232 from the storage's format and set count and
// the mesh's flag bytes (guest 0x822B39D0).
void ComputeMeshShaderKey(GuestPtr<ModelMesh> mesh);
// Creates and constructs the mesh's storage (0 when the allocation fails),
// the skinning byte and the shader key. The component table, the ninth
// argument, lies in the caller's frame; `unused` travels in r10 and is not
// read (guest 0x822B3A98).
void CreateMeshStorage(GuestPtr<ModelMesh> mesh, uint32_t kind, uint32_t format, uint32_t vertexCount,
                       uint32_t indexFormat, uint32_t indexCount, uint32_t flagWord, uint32_t unused,
                       GuestAddress typeTable);
// Locks a model mesh's vertex or index storage and answers its data, and
// the two unlocks (guest 0x822B3B28, 0x822B3B30, 0x822B3B38, 0x822B3B40).
// The vertex lock takes no flags; `lockFlags` passes through unread.
GuestAddress ForwardToModelDataA(GuestAddress mesh, uint32_t lockFlags);
void ForwardToModelDataB(GuestAddress mesh);
GuestAddress ForwardToModelDataC(GuestAddress mesh, uint32_t lockFlags);
void ForwardToModelDataD(GuestAddress mesh);
// +116 = element / +32 = kind, then the shader key (guest 0x822B3B80, 0x822B3B88).
void SetMeshPblElement(GuestPtr<ModelMesh> mesh, GuestAddress element);
void SetMeshKind(GuestPtr<ModelMesh> mesh, uint32_t kind);
// The morph set: a kind-5 mesh's drawn binding's skeleton's, else its own
// (guest 0x822B3B90).
GuestAddress GetMeshPblElement(GuestPtr<ModelMesh> mesh);
// 1 when the mesh has a morph set and is of kind 5 or its first active weight
// is above the threshold (guest 0x822B3BD0).
uint32_t IsMeshBlended(GuestPtr<ModelMesh> mesh);
// The drawn binding + 80, or 0 (guest 0x822B3C08).
GuestAddress GetMeshBindingBlock80(GuestPtr<ModelMesh> mesh);
// Word `index` of the array whose begin word is at `object` + 120 (a mesh's
// draw groups); the index is not checked (guest 0x822B41B0).
uint32_t GetPointerArrayEntryAt120(GuestAddress object, uint32_t index);
// The mesh's position in its owner's mesh list, or -1 (guest 0x822B41C0).
int32_t GetMeshIndexInModel(GuestPtr<ModelMesh> mesh);
// The detail level of the binding that stands for the mesh (guest 0x822B4220).
uint32_t GetMeshPassOwnerWord132(GuestPtr<ModelMesh> mesh);
// Clears every binding's light count and light mask (guest 0x822B5078).
void ClearMeshBindingBlocks(GuestPtr<ModelMesh> mesh);

// ---- draw groups, node bindings and bones ------------------------------------------------

// A new group whose vertex range is scanned from the storage's indices
// (guest 0x822B7308).
GuestPtr<MeshDrawGroup> AddDrawGroupFromIndices(GuestPtr<ModelMesh> mesh, GuestAddress material, uint32_t primitiveType,
                                                uint32_t firstIndex, uint32_t indexCount);
// A new group from a stored group record (guest 0x822B74C8).
GuestPtr<MeshDrawGroup> AddDrawGroupFromRecord(GuestPtr<ModelMesh> mesh, GuestPtr<PmeGroupRecord> record);
// Frees every group and empties the vector (guest 0x822B7550).
void DeleteMeshDrawGroups(GuestPtr<ModelMesh> mesh);
// A new binding of the mesh at `node` (guest 0x822B75A8).
GuestPtr<MeshNodeBinding> AddMeshNodeBinding(GuestPtr<ModelMesh> mesh, GuestPtr<SceneNode> node);
// Appends a bone, marks the node skinned and recomputes the root bone
// (guest 0x822B7858).
void AddMeshBone(GuestPtr<ModelMesh> mesh, GuestPtr<SceneNode> node);

// ---- construction, build, copy and release -----------------------------------------------

// The values of a new mesh; allocates nothing (guest 0x822B6D58).
GuestPtr<ModelMesh> ModelMeshConstruct(GuestPtr<ModelMesh> mesh, GuestPtr<ModelResource> owner);
// Fills a constructed mesh with a storage from its PME record (guest 0x822B7BC0).
void BuildMeshGeometry(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record);
// Fills a mesh of a copied resource from the source's mesh (guest 0x822B78A8).
void CloneModelMesh(GuestPtr<ModelMesh> target, GuestPtr<ModelMesh> source, uint32_t share);
// Releases what a mesh holds: its storage reference, draw groups, node
// bindings and bones (guest 0x822B7AB8).
void ReleaseModelMesh(GuestAddress mesh);
// ReleaseModelMesh, then frees the mesh's vectors and clears them; the mesh
// itself is not freed (guest 0x822B8498).
void DestroyModelMesh(GuestAddress mesh);
// Sorts the binding list of the current render-mode class by depth key,
// ascending, when the wrapper's sort byte is set; a key that is not a number
// sorts after every number (guest 0x822B8538).
void SortMeshPassList(GuestAddress mesh);

}  // namespace game::render
