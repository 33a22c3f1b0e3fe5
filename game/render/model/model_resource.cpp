#include "game/records/image_constants.h"
#include "game/render/model/model_resource.h"

#include <cstring>

#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/morph_targets.h"
#include "game/render/model/node_transform.h"
#include "game/render/materials/texture_entry.h"

namespace game::render {

namespace {

// Byte-wise equality of a name field with a terminated text. A field of
// `fieldSize` bytes without a terminator ends at its size.
bool NameEquals(GuestAddress field, uint32_t fieldSize, GuestAddress text) {
    const char* a = reinterpret_cast<const char*>(HostPtr(field));
    const char* b = reinterpret_cast<const char*>(HostPtr(text));
    for (uint32_t i = 0; i < fieldSize; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == '\0') return true;
    }
    return b[fieldSize] == '\0';
}

constexpr uint32_t kNodeNameSize = 32;
// Mesh and texture-entry names are built by the loader and terminated; the
// comparison still stops after a bound.
constexpr uint32_t kElementNameBound = 260;

GuestPtr<NodeList> NodesOf(GuestPtr<ModelResource> resource) {
    return GuestPtr<NodeList>(resource.Address() + offsetof(ModelResource, nodes));
}

uint32_t EntryAt(GuestAddress object, uint32_t offset, uint32_t index) {
    return Load32(Load32(object + offset) + 4 * index);
}

// Calls `visit` with every nonzero entry of the element list, begin to end.
template <class Visit>
void ForEachEntry(ElementList& list, Visit visit) {
    const GuestAddress begin = list.items.begin, end = list.items.end;
    if (end <= begin) return;
    for (GuestAddress at = begin; at < end; at += 4)
        if (const GuestAddress entry = Load32(at)) visit(entry);
}

// The first entry whose name (at `nameOffset` in the entry) equals `name`, or 0.
GuestAddress FindEntryNamed(ElementList& list, uint32_t nameOffset, GuestAddress name) {
    GuestAddress found = 0;
    ForEachEntry(list, [&](GuestAddress entry) {
        if (found == 0 && NameEquals(entry + nameOffset, kElementNameBound, name)) found = entry;
    });
    return found;
}

// Slot 0 of the object's class table with 1: destroy and free.
void DeleteThroughClass(GuestAddress object) { CallVirtual<void>(object, 0, 1u); }

// Begin, end and capacity 0; the fourth word is left alone.
void EmptyVector(ElementList& list) {
    list.items.begin = 0;
    list.items.end = 0;
    list.items.capacity = 0;
}

void FreeVector(ElementList& list) {
    if (list.items.begin != 0) platform::OperatorDelete(list.items.begin);
    EmptyVector(list);
}

// Every node of the list but the root, then the root: links cleared, then
// destroyed through its class table; `unlink` takes each node but the root
// out of the list first. Next links are read before a node goes.
void DestroyNodes(GuestPtr<ModelResource> resource, bool unlink) {
    const GuestAddress root = resource->root.Address();
    const uint32_t limit = resource->nodes.count;
    auto destroy = [&](GuestPtr<SceneNode> node) {
        node->firstChild = nullptr;
        node->parent = nullptr;
        node->nextSibling = nullptr;
        if (unlink && node.Address() != root) ListUnlinkNode(NodesOf(resource), GuestPtr<ListMember>(node.Address()));
        DeleteThroughClass(node.Address());
    };
    GuestAddress at = resource->nodes.first;
    for (uint32_t steps = 0; at != 0 && steps < limit; ++steps) {
        GuestPtr<SceneNode> node(at);
        at = node->member.next;
        if (node.Address() != root) destroy(node);
    }
    if (resource->root) destroy(resource->root);
    resource->root = nullptr;
}

// One bit per tree level: the force a level's nodes are updated with. Levels
// past the bits are forced, which rebuilds more than needed but never less.
class LevelForces {
public:
    void Set(uint32_t level, bool force) {
        if (level >= kLevels) return;
        if (force) bits_[level / 64] |= uint64_t{1} << (level % 64);
        else bits_[level / 64] &= ~(uint64_t{1} << (level % 64));
    }
    bool Get(uint32_t level) const { return level >= kLevels || (bits_[level / 64] >> (level % 64)) & 1; }

private:
    static constexpr uint32_t kLevels = 4096;
    uint64_t bits_[kLevels / 64] = {};
};

}  // namespace

void WalkNodeTree(GuestPtr<ModelResource> resource) {
    resource->treeChanged = 0;
    GuestPtr<SceneNode> node = resource->root;
    if (!node) return;
    // Departure: the console kept the pending siblings on a stack of 44 words in its
    // frame and followed links for ever; this walk climbs back through the
    // parent links instead (no stack to overflow) and stops after as many
    // nodes as the resource has, so a cyclic tree ends.
    const uint32_t limit = resource->nodes.count;
    LevelForces forces;
    uint32_t level = 0;
    for (uint32_t steps = 0; node && steps < limit; ++steps) {
        const uint32_t result = UpdateNodeWorldMatrix(node, forces.Get(level) ? 1 : 0) & 0xFF;
        if (result) resource->treeChanged = 1;
        if (node->firstChild) {
            node = node->firstChild;
            forces.Set(++level, result != 0);
            continue;
        }
        for (;;) {
            if (node->nextSibling) {
                node = node->nextSibling;
                break;
            }
            if (level == 0) {
                node = nullptr;
                break;
            }
            node = node->parent;
            --level;
            if (!node) break;
        }
    }
}
GUEST_ROUTINE_AT(0x822ABE68, UpdateNodeTree);  // the inline flag test in model_resource.h

void ListUnlinkNode(GuestPtr<NodeList> list, GuestPtr<ListMember> node) {
    if (node->owningList != 0) node->owningList = 0;
    const GuestAddress previous = node->previous, next = node->next;
    if (previous != 0 && next != 0) {
        GuestPtr<ListMember>(previous)->next = next;
        GuestPtr<ListMember>(next)->previous = previous;
    } else if (next != 0) {
        list->first = next;
        GuestPtr<ListMember>(next)->previous = 0;
    } else if (previous != 0) {
        // Departure: the console takes the previous node of the list's current last
        // node, which is this node's previous when the list is sound; a list
        // without a last node takes this node's previous rather than reading
        // near guest 0.
        const GuestAddress last = list->last;
        list->last = last != 0 ? GuestAddress(GuestPtr<ListMember>(last)->previous) : previous;
        GuestPtr<ListMember>(previous)->next = 0;
    } else {
        list->first = 0;
        list->last = 0;
    }
    list->count = list->count - 1;
}
GUEST_ROUTINE_AT(0x822ABF40, ListUnlinkNode);

GuestPtr<SceneNode> FindListNodeMatching(GuestPtr<ModelResource> resource, GuestAddress name) {
    GuestPtr<SceneNode> root = resource->root;
    if (root && NameEquals(root.Address() + offsetof(SceneNode, name), kNodeNameSize, name)) return root;
    const uint32_t limit = resource->nodes.count;
    GuestAddress at = resource->nodes.first;
    for (uint32_t steps = 0; at != 0 && steps < limit; ++steps, at = GuestPtr<SceneNode>(at)->member.next)
        if (NameEquals(at + offsetof(SceneNode, name), kNodeNameSize, name)) return GuestPtr<SceneNode>(at);
    return GuestPtr<SceneNode>(nullptr);
}
GUEST_ROUTINE_AT(0x822AC050, FindListNodeMatching);

GuestPtr<SceneNode> FindNamedNode(GuestPtr<ModelResource> resource, GuestAddress name, uint32_t) {
    // The console compares in place when asked to; the answer is the same.
    return FindListNodeMatching(resource, name);
}
GUEST_ROUTINE_AT(0x822AC0E0, FindNamedNode);

uint32_t GetPointerArrayEntryAt16(GuestAddress object, uint32_t index) { return EntryAt(object, 16, index); }
GUEST_ROUTINE_AT(0x822AC180, GetPointerArrayEntryAt16);

GuestAddress FindMeshByName(GuestPtr<ModelResource> resource, GuestAddress name) {
    return FindEntryNamed(resource->elementLists[kMeshList], 0, name);
}
GUEST_ROUTINE_AT(0x822AC190, FindMeshByName);

uint32_t GetPointerArrayEntryAt32(GuestAddress object, uint32_t index) { return EntryAt(object, 32, index); }
GUEST_ROUTINE_AT(0x822AC200, GetPointerArrayEntryAt32);

uint32_t GetPointerArrayEntryAt48(GuestAddress object, uint32_t index) { return EntryAt(object, 48, index); }
GUEST_ROUTINE_AT(0x822AC210, GetPointerArrayEntryAt48);

GuestAddress FindTextureEntryByName(GuestPtr<ModelResource> resource, GuestAddress name) {
    return FindEntryNamed(resource->elementLists[kTextureList], 12, name);
}
GUEST_ROUTINE_AT(0x822AC220, FindTextureEntryByName);

uint32_t GetPointerArrayEntryAt96(GuestAddress object, uint32_t index) { return EntryAt(object, 96, index); }
GUEST_ROUTINE_AT(0x822AC2A0, GetPointerArrayEntryAt96);

uint32_t GetPointerArrayEntryAt128(GuestAddress object, uint32_t index) { return EntryAt(object, 128, index); }
GUEST_ROUTINE_AT(0x822AC2B0, GetPointerArrayEntryAt128);

GuestPtr<ListMember> ListAppendNode(GuestPtr<NodeList> list, GuestPtr<ListMember> node) {
    if (node->owningList != 0) ListUnlinkNode(GuestPtr<NodeList>(node->owningList), node);
    node->owningList = list.Address();
    node->next = 0;
    const GuestAddress last = list->last;
    node->previous = last;
    list->last = node.Address();
    if (last != 0) GuestPtr<ListMember>(last)->next = node.Address();
    else list->first = node.Address();
    list->count = list->count + 1;
    return node;
}
GUEST_ROUTINE_AT(0x822AC2C0, ListAppendNode);

void ClearNodeList(GuestPtr<NodeList> list) {
    const uint32_t limit = list->count;
    GuestAddress at = list->first;
    for (uint32_t steps = 0; at != 0 && steps < limit; ++steps) {
        GuestPtr<ListMember> node(at);
        at = node->next;
        ListUnlinkNode(list, node);
    }
    list->first = 0;
    list->last = 0;
    list->count = 0;
}
GUEST_ROUTINE_AT(0x822AC340, ClearNodeList);

GuestPtr<SceneNode> CreateResourceNode(GuestPtr<ModelResource> resource) {
    GuestPtr<SceneNode> node(platform::OperatorNew(sizeof(SceneNode)));
    SceneNodeConstruct(node, resource);
    ListAppendNode(NodesOf(resource), GuestPtr<ListMember>(node.Address()));
    return node;
}
GUEST_ROUTINE_AT(0x822AC4D8, CreateResourceNode);

void ResetNodeList(GuestPtr<ModelResource> resource) {
    DestroyNodes(resource, true);
    ClearNodeList(NodesOf(resource));
    resource->root = CreateResourceNode(resource);
    SetNodeTransformMode(resource->root, kRootTransformMode);
}
GUEST_ROUTINE_AT(0x822AC540, ResetNodeList);

void EmptyModelResourceSlot() {}
GUEST_ROUTINE_AT(0x822AD188, EmptyModelResourceSlot);

GuestPtr<ModelResource> ModelResourceConstruct(GuestPtr<ModelResource> resource) {
    ModelResource& r = *resource;
    r.classWord = image::kModelResourceClass;
    r.nodes.first = 0;
    r.nodes.last = 0;
    r.nodes.count = 0;
    for (ElementList& list : r.elementLists) EmptyVector(list);
    r.root = nullptr;
    r.directory[0] = 0;
    for (auto& word : r.sphereCentre) word = 0.0f;
    r.sphereRadius = 0.0f;
    r.viewDepth = 0.0f;
    r.viewTestEnabled = 1;
    for (uint8_t& b : r.passClassEnabled) b = 1;
    r.treeChanged = 1;
    r.cullingEnabled = 1;
    r.word1D8 = 0;
    for (auto& count : r.counts) count = 0;
    for (ElementList* lists : {r.indexListsA, r.indexListsB})
        for (int i = 0; i < 3; ++i) EmptyVector(lists[i]);
    r.word248 = 0;
    r.word24C = 0;
    r.root = CreateResourceNode(resource);
    SetNodeTransformMode(r.root, kRootTransformMode);
    return resource;
}
GUEST_ROUTINE_AT(0x822AD3A0, ModelResourceConstruct);

void ModelResourceDestruct(GuestPtr<ModelResource> resource) {
    ModelResource& r = *resource;
    r.classWord = image::kModelResourceClass;
    ForEachEntry(r.elementLists[kPblList], [](GuestAddress e) {
        PblElementDestruct(e);
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kMeshList], [](GuestAddress e) {
        DestroyModelMesh(e);
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPloList], [](GuestAddress e) {
        PloElementDestruct(e);
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPcoList], DeleteThroughClass);

    DestroyNodes(resource, false);

    ForEachEntry(r.elementLists[kMaterialList], DeleteThroughClass);
    ForEachEntry(r.elementLists[kTextureList], [](GuestAddress e) {
        DestroyTextureEntry(e);
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPmuList], [](GuestAddress e) {
        platform::DoNothing();
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPcmList], [](GuestAddress e) {
        ReleaseCollisionMeshArrays(e);
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPbtList], [](GuestAddress e) {
        ReleasePoseBlend(GuestPtr<PbtElement>(e));
        platform::OperatorDelete(e);
    });
    ForEachEntry(r.elementLists[kPikList], [](GuestAddress e) {
        ReleasePikLinks(GuestPtr<PikElement>(e));
        platform::OperatorDelete(e);
    });

    for (int i = 2; i >= 0; --i) FreeVector(r.indexListsB[i]);
    for (int i = 2; i >= 0; --i) FreeVector(r.indexListsA[i]);
    for (int i = 9; i >= 0; --i) FreeVector(r.elementLists[i]);
    ClearNodeList(NodesOf(resource));
}
GUEST_ROUTINE_AT(0x822AD518, ModelResourceDestruct);

}  // namespace game::render
