// The model resource and its scene nodes: a resource holds its nodes in one
// intrusive list (creation order, the root first) and as a tree of parent,
// sibling and child links.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::render {

struct ModelResource;

// Base part of every list member: the list it is in and its neighbours.
struct ListMember {
    be<uint32_t> classWord;       // +0x00
    be<GuestAddress> owningList;  // +0x04
    be<GuestAddress> previous;    // +0x08
    be<GuestAddress> next;        // +0x0C
};
static_assert(sizeof(ListMember) == 0x10);

// Flag word bits of a scene node.
inline constexpr uint32_t kNodeActive = 0x1;
inline constexpr uint32_t kNodeShown = 0x2;

struct SceneNode {
    ListMember member;                         // +0x000
    GuestPtr<ModelResource> owner;             // +0x010
    be<int32_t> transformMode;                 // +0x014
    be<int32_t> facingKind;                    // +0x018
    be<uint32_t> flags;                        // +0x01C
    char name[32];                             // +0x020
    framework::Float4 translation;             // +0x040
    framework::Float4 rotation;                // +0x050  three angles
    framework::Float4 quaternion;              // +0x060
    framework::Float4 scale;                   // +0x070
    framework::Matrix44 rotationMatrix;        // +0x080
    framework::Matrix44 scaleMatrix;           // +0x0C0
    framework::Matrix44 inverseSourceScale;    // +0x100
    framework::Matrix44 localMatrix;           // +0x140
    framework::Matrix44 worldMatrix;           // +0x180
    framework::Matrix44 drawWorldMatrix;       // +0x1C0
    framework::Float4 preRotation;             // +0x200
    GuestPtr<SceneNode> parent;                // +0x210
    GuestPtr<SceneNode> nextSibling;           // +0x214
    GuestPtr<SceneNode> firstChild;            // +0x218
    GuestPtr<SceneNode> scaleSource;           // +0x21C
    framework::Float4 restTranslation;         // +0x220
    framework::Float4 restRotation;            // +0x230
    framework::Float4 restScale;               // +0x240
    be<uint32_t> restFlags;                    // +0x250
    uint8_t pad_254[12];                       // +0x254
    framework::Float4 scalePivot;              // +0x260
    framework::Float4 scalePivotTranslation;   // +0x270
    framework::Float4 rotatePivot;             // +0x280
    framework::Float4 rotatePivotTranslation;  // +0x290
    framework::Float4 postRotation;            // +0x2A0
    framework::Matrix44 offsetMatrix;          // +0x2B0
    framework::Matrix44 skinMatrix;            // +0x2F0
    be<float> recordValue;                     // +0x330
    be<GuestAddress> nodeListObject;           // +0x334
    uint8_t pad_338[8];                        // +0x338
};
static_assert(offsetof(SceneNode, owner) == 16 && offsetof(SceneNode, transformMode) == 20);
static_assert(offsetof(SceneNode, facingKind) == 24 && offsetof(SceneNode, flags) == 28);
static_assert(offsetof(SceneNode, name) == 32 && offsetof(SceneNode, translation) == 64);
static_assert(offsetof(SceneNode, rotation) == 80 && offsetof(SceneNode, quaternion) == 96);
static_assert(offsetof(SceneNode, scale) == 112 && offsetof(SceneNode, rotationMatrix) == 128);
static_assert(offsetof(SceneNode, scaleMatrix) == 192 && offsetof(SceneNode, inverseSourceScale) == 256);
static_assert(offsetof(SceneNode, localMatrix) == 320 && offsetof(SceneNode, worldMatrix) == 384);
static_assert(offsetof(SceneNode, drawWorldMatrix) == 448 && offsetof(SceneNode, preRotation) == 512);
static_assert(offsetof(SceneNode, parent) == 528 && offsetof(SceneNode, nextSibling) == 532);
static_assert(offsetof(SceneNode, firstChild) == 536 && offsetof(SceneNode, scaleSource) == 540);
static_assert(offsetof(SceneNode, restTranslation) == 544 && offsetof(SceneNode, restRotation) == 560);
static_assert(offsetof(SceneNode, restScale) == 576 && offsetof(SceneNode, restFlags) == 592);
static_assert(offsetof(SceneNode, scalePivot) == 608 && offsetof(SceneNode, scalePivotTranslation) == 624);
static_assert(offsetof(SceneNode, rotatePivot) == 640 && offsetof(SceneNode, rotatePivotTranslation) == 656);
static_assert(offsetof(SceneNode, postRotation) == 672 && offsetof(SceneNode, offsetMatrix) == 688);
static_assert(offsetof(SceneNode, skinMatrix) == 752 && offsetof(SceneNode, recordValue) == 816);
static_assert(offsetof(SceneNode, nodeListObject) == 820);
static_assert(sizeof(SceneNode) == 832);

// An intrusive list of ListMember-based objects.
struct NodeList {
    be<GuestAddress> first;  // +0x00
    be<GuestAddress> last;   // +0x04
    be<uint32_t> count;      // +0x08
};
static_assert(sizeof(NodeList) == 0x0C);

// One of the resource's element lists: a word vector and a fourth word that
// the resource's routines leave alone.
struct ElementList {
    platform::WordVector items;  // +0x00
    be<uint32_t> word0C;         // +0x0C
};
static_assert(sizeof(ElementList) == 0x10);

struct ModelResource {
    be<uint32_t> classWord;        // +0x000
    NodeList nodes;                // +0x004
    ElementList elementLists[10];  // +0x010  meshes +0x10, materials +0x20, textures +0x30, ...
    GuestPtr<SceneNode> root;      // +0x0B0
    char directory[260];           // +0x0B4  folder of loose texture files, empty after construction
    be<float> sphereCentre[4];     // +0x1B8
    be<float> sphereRadius;        // +0x1C8
    be<float> viewDepth;           // +0x1CC
    uint8_t viewTestEnabled;       // +0x1D0
    uint8_t passClassEnabled[3];   // +0x1D1
    uint8_t treeChanged;           // +0x1D4  the node tree needs an update
    uint8_t cullingEnabled;        // +0x1D5
    uint8_t pad_1D6[2];            // +0x1D6
    be<uint32_t> word1D8;          // +0x1D8
    be<uint32_t> counts[3];        // +0x1DC
    ElementList indexListsA[3];    // +0x1E8
    ElementList indexListsB[3];    // +0x218
    be<uint32_t> word248;          // +0x248
    be<uint32_t> word24C;          // +0x24C
};
static_assert(offsetof(ModelResource, nodes) == 4 && offsetof(ModelResource, elementLists) == 16);
static_assert(offsetof(ModelResource, root) == 176 && offsetof(ModelResource, directory) == 180);
static_assert(offsetof(ModelResource, sphereCentre) == 440 && offsetof(ModelResource, sphereRadius) == 456);
static_assert(offsetof(ModelResource, viewDepth) == 460 && offsetof(ModelResource, viewTestEnabled) == 464);
static_assert(offsetof(ModelResource, passClassEnabled) == 465 && offsetof(ModelResource, treeChanged) == 468);
static_assert(offsetof(ModelResource, cullingEnabled) == 469 && offsetof(ModelResource, word1D8) == 472);
static_assert(offsetof(ModelResource, counts) == 476 && offsetof(ModelResource, indexListsA) == 488);
static_assert(offsetof(ModelResource, indexListsB) == 536 && offsetof(ModelResource, word248) == 584);
static_assert(sizeof(ModelResource) == 592);

inline constexpr uint32_t kNodeAncestorsShown = 0x4;
inline constexpr uint32_t kNodeAncestorsActive = 0x8;
inline constexpr uint32_t kNodeLocalChanged = 0x10;
inline constexpr uint32_t kNodeWorldChanged = 0x20;
inline constexpr uint32_t kNodeInheritsTransform = 0x40;
inline constexpr uint32_t kNodeMirrored = 0x80;
inline constexpr uint32_t kNodeHasPreRotation = 0x100;
inline constexpr uint32_t kNodeHasPostRotation = 0x200;
inline constexpr uint32_t kNodeTranslationDirty = 0x1000;
inline constexpr uint32_t kNodeRotationDirty = 0x2000;
inline constexpr uint32_t kNodeScaleDirty = 0x4000;
inline constexpr uint32_t kNodeScaleSourceDirty = 0x8000;
inline constexpr uint32_t kNodeIdentity = 0x10000;
inline constexpr uint32_t kNodeSkinned = 0x20000;

// The component dirty bits: the first update after them recomposes everything.
inline constexpr uint32_t kNodeComponentsDirty =
    kNodeTranslationDirty | kNodeRotationDirty | kNodeScaleDirty | kNodeScaleSourceDirty;
// A new node: every bit from 0x1 to 0x8000.
inline constexpr uint32_t kNodeInitialFlags = 0xFFFF;

// Class words of a scene node and of its list-member base part.
inline constexpr GuestAddress kListMemberClassAddress = image::kAt820258F0;

// The matrix a node's world matrix is compared with by UpdateNodeIdentityFlag.
inline constexpr GuestAddress kNodeReferenceMatrixAddress = 0x8253F3A0;

// Copies a name of the model data (at most 31 characters) into a 32-byte
// field and always terminates it.
void CopyModelName(char* destination, GuestAddress source);

// Construction and destruction.
// Constructor values, then SetNodeParent(node, 0): a new node becomes the last
// child of its owner's root when the owner has one (guest 0x822B2050).
GuestPtr<SceneNode> SceneNodeConstruct(GuestPtr<SceneNode> node, GuestPtr<ModelResource> owner);
// Moves the children to the node's parent (or the owner's root), detaches the
// node and unlinks it from the list it is in (guest 0x822B2328).
void SceneNodeDestruct(GuestPtr<SceneNode> node);
// Slot 0 of the node's class table: the destructor, then OperatorDelete when
// bit 0 of `flags` is set (guest 0x822B23A0).
GuestPtr<SceneNode> DeleteSceneNode(GuestPtr<SceneNode> node, uint32_t flags);
// Fills the node from a PTR record of a prepared block; `section` is the PTR
// section header (guest 0x822B1DE8).
void ReadNodeRecord(GuestPtr<SceneNode> node, GuestAddress section, GuestAddress record);
// Copies one node's settings into another; links are not copied (guest 0x822B1358).
void CopySceneNode(GuestPtr<SceneNode> destination, GuestPtr<SceneNode> source);

// Tree links. Every walk along a sibling chain stops after as many steps as
// the resource has nodes and never follows a null link, so a chain that is
// cyclic or lacks the node it looks for still ends.
// Removes the node from its parent's child list; parent and next sibling
// become 0 (guest 0x822B0F18).
void DetachNodeFromParent(GuestPtr<SceneNode> node);
// Detaches the node and appends it as the last child of `parent`, or of the
// owner's root when `parent` is 0; sets flag 0x10 (guest 0x822B1D70).
void SetNodeParent(GuestPtr<SceneNode> node, GuestPtr<SceneNode> parent);
// Position of the node in its owner's node list, -1 when it has no owner or
// is not in the list (guest 0x822B1D30).
int32_t GetNodeIndex(GuestPtr<SceneNode> node);

// Flag setters (value: the new state of the bit, low byte). The active and
// shown bits mark the tree when they change; the others never do.
// Sets or clears the active bit (0x1); when it changes, marks the tree of the
// node's parent's owner, or of its own owner, for an update (guest 0x822B1128).
void SetObjectFlagBit0(GuestPtr<SceneNode> node, uint32_t value);
void SetNodeShown(GuestPtr<SceneNode> node, uint32_t value);              // 0x2 (guest 0x822B1188)
void SetNodeInheritsTransform(GuestPtr<SceneNode> node, uint32_t value);  // 0x40 (guest 0x822B1228)
void SetNodeWorldChanged(GuestPtr<SceneNode> node, uint32_t value);       // 0x20 (guest 0x822B1248)
void SetNodeSkinned(GuestPtr<SceneNode> node, uint32_t value);            // 0x20000 (guest 0x822B1338)

// Component setters.
void SetNodeTransformMode(GuestPtr<SceneNode> node, int32_t mode);                           // guest 0x822B11E8
void SetNodeScaleSource(GuestPtr<SceneNode> node, GuestPtr<SceneNode> source);               // guest 0x822B1268
void SetNodeTranslation(GuestPtr<SceneNode> node, GuestPtr<framework::Float4> translation);  // guest 0x822B0F90
// The three angles; the quaternion from them too when `withQuaternion` is
// nonzero (guest 0x822B0FF0).
void SetNodeRotation(GuestPtr<SceneNode> node, GuestPtr<framework::Float4> angles, uint32_t withQuaternion);
// Also flags every child whose scale source is this node (guest 0x822B10A0).
void SetNodeScale(GuestPtr<SceneNode> node, GuestPtr<framework::Float4> scale);
// Flag 0x100 / 0x200: set when x, y or z is nonzero or a NaN (guest 0x822B0EB0,
// 0x822B0E48).
void SetNodePreRotation(GuestPtr<SceneNode> node, GuestPtr<framework::Float4> angles);
void SetNodePostRotation(GuestPtr<SceneNode> node, GuestPtr<framework::Float4> angles);
// A local matrix given directly: flag 0x10 as `localChanged` says, the
// component dirty bits cleared; marks the node's own owner (guest 0x822B0D78).
void SetNodeLocalMatrix(GuestPtr<SceneNode> node, GuestPtr<framework::Matrix44> matrix, uint32_t localChanged);
// A world matrix given directly (guest 0x822B0DF0).
void SetNodeWorldMatrix(GuestPtr<SceneNode> node, GuestPtr<framework::Matrix44> matrix);
// Flag 0x10000 when the world matrix equals the reference matrix (guest 0x822B12D0).
void UpdateNodeIdentityFlag(GuestPtr<SceneNode> node);
// The rotate pivot transformed by the world matrix as a row vector (guest 0x822B1280).
void GetNodePivotWorldPosition(GuestPtr<framework::Float4> out, GuestPtr<SceneNode> node);

}  // namespace game::render
