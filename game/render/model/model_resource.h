// The model resource object: construction and destruction, its node list and
// the intrusive-list routines shared with the graphics device layer's lists,
// the lookups of nodes, meshes and texture entries by name or index, and the
// tree walk that brings every node's world matrix up to date.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/model/scene_node.h"
#include "guest/kit.h"

namespace game::render {

// The root's transform mode.
inline constexpr int32_t kRootTransformMode = 10;

// Element lists of a resource by their index in `elementLists`.
enum ModelElementList : uint32_t {
    kMeshList = 0,      // +0x10
    kMaterialList = 1,  // +0x20
    kTextureList = 2,   // +0x30
    kPblList = 3,       // +0x40
    kPloList = 4,       // +0x50
    kPmuList = 5,       // +0x60
    kPcoList = 6,       // +0x70
    kPcmList = 7,       // +0x80
    kPbtList = 8,       // +0x90
    kPikList = 9,       // +0xA0
};

// Clears the tree flag and walks the node tree (the body of UpdateNodeTree).
void WalkNodeTree(GuestPtr<ModelResource> resource);
// The preorder walk of the node tree: every node after its parent; a node
// that rebuilt its world matrix forces its subtree and sets the tree flag
// again, so the next refresh walks once more. The walk follows child, sibling
// and parent links without a stack of its own, takes at most as many steps as
// the resource has nodes and never follows a null link (guest 0x822ABE68).
// The test of the tree flag is inline, so refreshing an unchanged model costs
// callers one byte test; the walk itself is WalkNodeTree.
inline void UpdateNodeTree(GuestPtr<ModelResource> resource) {
    if (resource->treeChanged) WalkNodeTree(resource);
}
// Removes a node from the list; it trusts that the node is in it. The node's
// own previous and next words are left as they were (guest 0x822ABF40).
void ListUnlinkNode(GuestPtr<NodeList> list, GuestPtr<ListMember> node);
// The node whose name equals `name`, or null; the root first (guest 0x822AC050).
GuestPtr<SceneNode> FindListNodeMatching(GuestPtr<ModelResource> resource, GuestAddress name);
// The same answer as FindListNodeMatching for any `inPlace` (guest 0x822AC0E0).
GuestPtr<SceneNode> FindNamedNode(GuestPtr<ModelResource> resource, GuestAddress name, uint32_t inPlace);
// Word `index` of the array whose begin word is at `object` + 16, + 32, + 48,
// + 96 or + 128 (the mesh, material, texture, PMU and PCM lists of a
// resource); the index is not checked (guest 0x822AC180, 0x822AC200,
// 0x822AC210, 0x822AC2A0, 0x822AC2B0).
uint32_t GetPointerArrayEntryAt16(GuestAddress object, uint32_t index);
uint32_t GetPointerArrayEntryAt32(GuestAddress object, uint32_t index);
uint32_t GetPointerArrayEntryAt48(GuestAddress object, uint32_t index);
uint32_t GetPointerArrayEntryAt96(GuestAddress object, uint32_t index);
uint32_t GetPointerArrayEntryAt128(GuestAddress object, uint32_t index);
// The first mesh of the mesh list whose name (mesh +0) equals `name`, or 0
// (guest 0x822AC190).
GuestAddress FindMeshByName(GuestPtr<ModelResource> resource, GuestAddress name);
// The first texture entry whose name (entry +12) equals `name`, or 0 (guest 0x822AC220).
GuestAddress FindTextureEntryByName(GuestPtr<ModelResource> resource, GuestAddress name);
// Appends the node as the last, first taking it out of the list it is in;
// returns the node (guest 0x822AC2C0).
GuestPtr<ListMember> ListAppendNode(GuestPtr<NodeList> list, GuestPtr<ListMember> node);
// Unlinks every node in order, then clears the three words (guest 0x822AC340).
void ClearNodeList(GuestPtr<NodeList> list);
// A new 832-byte scene node of the resource, appended to its node list
// (guest 0x822AC4D8).
GuestPtr<SceneNode> CreateResourceNode(GuestPtr<ModelResource> resource);
// Destroys every node and gives the resource a new root (guest 0x822AC540).
void ResetNodeList(GuestPtr<ModelResource> resource);
// An empty slot of the resource's class table (guest 0x822AD188).
void EmptyModelResourceSlot();
// The fields of a new resource and its root node (guest 0x822AD3A0).
GuestPtr<ModelResource> ModelResourceConstruct(GuestPtr<ModelResource> resource);
// Destroys the elements, the nodes and the list storage; does not free the
// resource itself (guest 0x822AD518).
void ModelResourceDestruct(GuestPtr<ModelResource> resource);

// Host helpers over a resource's element lists (no guest routines).
// Entry `index` of a list; 0 for a negative index or one past the list.
inline GuestAddress ElementListEntry(GuestPtr<ModelResource> resource, ModelElementList list, int32_t index) {
    if (!resource || index < 0) return 0;
    const platform::WordVector& v = resource->elementLists[list].items;
    if (static_cast<uint32_t>(index) >= (v.end - v.begin) / 4u) return 0;
    return Load32(v.begin + 4u * static_cast<uint32_t>(index));
}
// The first position of `element` in a list, or -1 (also without a resource).
inline int32_t ElementListIndex(GuestPtr<ModelResource> resource, ModelElementList list, GuestAddress element) {
    if (!resource) return -1;
    const platform::WordVector& v = resource->elementLists[list].items;
    for (uint32_t i = 0; i < (v.end - v.begin) / 4u; ++i)
        if (Load32(v.begin + 4 * i) == element) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace game::render
