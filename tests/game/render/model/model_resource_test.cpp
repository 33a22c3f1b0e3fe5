#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_elements.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/morph_targets.h"
#include "game/render/model/node_transform.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/texture_entry.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"

namespace game::render::testing {
namespace {

using framework::Float4;
using guest::testing::FakeRoutine;

class ModelResourceTest : public device_testing::DeviceTest {
protected:
    ModelResourceTest() {
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        resource_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        std::memset(HostPtr(resource_.Address()), 0xCD, sizeof(ModelResource));
        ModelResourceConstruct(resource_);
    }
    GuestPtr<ModelResource> r() const { return resource_; }
    GuestPtr<NodeList> Nodes() const { return GuestPtr<NodeList>(resource_.Address() + 4); }
    GuestPtr<SceneNode> Named(const std::string& name, GuestPtr<SceneNode> parent = nullptr) {
        GuestPtr<SceneNode> node = CreateResourceNode(resource_);
        std::strncpy(node->name, name.c_str(), 31);
        if (parent) SetNodeParent(node, parent);
        return node;
    }
    std::vector<GuestAddress> ListOrder(GuestPtr<NodeList> list) {
        std::vector<GuestAddress> out;
        for (GuestAddress at = list->first; at != 0 && out.size() < 100; at = GuestPtr<ListMember>(at)->next)
            out.push_back(at);
        return out;
    }
    GuestPtr<ModelResource> resource_;
};

// The empty slot routine the class tables name: it returns at once and writes nothing.
TEST_F(ModelResourceTest, TheEmptySlotRoutineChangesNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    CallGuest<void>(GUEST_ADDRESS_OF(EmptyModelResourceSlot));
    EXPECT_EQ(before.Changes(), "");
}

TEST_F(ModelResourceTest, ConstructionLeavesOneRootAndEmptyLists) {
    EXPECT_EQ(r()->classWord, image::kModelResourceClass);
    EXPECT_EQ(r()->nodes.count, 1u);
    EXPECT_EQ(r()->nodes.first, r()->root.Address());
    EXPECT_EQ(r()->nodes.last, r()->root.Address());
    EXPECT_EQ(r()->root->transformMode, kRootTransformMode);
    EXPECT_FALSE(r()->root->parent);
    for (const ElementList& list : r()->elementLists) {
        EXPECT_EQ(list.items.begin, 0u);
        EXPECT_EQ(list.items.end, 0u);
        EXPECT_EQ(list.word0C, 0xCDCDCDCDu);  // the fourth word is not written
    }
    EXPECT_EQ(r()->directory[0], 0);
    for (uint32_t offset = 464; offset <= 469; ++offset) EXPECT_EQ(Load8(r().Address() + offset), 1u) << offset;
    EXPECT_EQ(r()->word248, 0u);
    EXPECT_EQ(float(r()->sphereRadius), 0.0f);
}

TEST_F(ModelResourceTest, ListUnlinkAndAppend) {
    GuestPtr<NodeList> other(Alloc(sizeof(NodeList)));
    GuestPtr<ListMember> only(Alloc(sizeof(ListMember)));
    ListAppendNode(other, only);
    EXPECT_EQ(other->count, 1u);
    // The only node: first and last 0, its own links left as they were.
    only->previous = 0x1234;
    only->next = 0;
    only->previous = 0;
    ListUnlinkNode(other, only);
    EXPECT_EQ(other->first, 0u);
    EXPECT_EQ(other->last, 0u);
    EXPECT_EQ(other->count, 0u);
    EXPECT_EQ(only->owningList, 0u);

    // A node of another list leaves it when appended here.
    GuestPtr<ListMember> a(Alloc(sizeof(ListMember))), b(Alloc(sizeof(ListMember)));
    ListAppendNode(other, a);
    ListAppendNode(other, b);
    GuestPtr<SceneNode> root = r()->root;
    EXPECT_EQ(ListAppendNode(Nodes(), a), a);
    EXPECT_EQ(other->count, 1u);
    EXPECT_EQ(other->first, b.Address());
    EXPECT_EQ(r()->nodes.count, 2u);
    EXPECT_EQ(ListOrder(Nodes()), (std::vector<GuestAddress>{root.Address(), a.Address()}));
    EXPECT_EQ(a->owningList, Nodes().Address());
    // The last node of three.
    GuestPtr<ListMember> c(Alloc(sizeof(ListMember)));
    ListAppendNode(Nodes(), c);
    ListUnlinkNode(Nodes(), c);
    EXPECT_EQ(r()->nodes.last, a.Address());
    EXPECT_EQ(a->next, 0u);
    ClearNodeList(other);
    EXPECT_EQ(other->count, 0u);
    EXPECT_EQ(b->owningList, 0u);

    // A list that lost its last word: unlinking its last node takes the
    // node's previous instead of reading near guest 0.
    GuestPtr<NodeList> broken(Alloc(sizeof(NodeList)));
    GuestPtr<ListMember> x(Alloc(sizeof(ListMember))), y(Alloc(sizeof(ListMember)));
    ListAppendNode(broken, x);
    ListAppendNode(broken, y);
    broken->last = 0;
    ListUnlinkNode(broken, y);
    EXPECT_EQ(broken->last, x.Address());
    EXPECT_EQ(x->next, 0u);
}

TEST_F(ModelResourceTest, FindsNodesByNameAndNewNodesHangUnderTheRoot) {
    std::strncpy(r()->root->name, "root", 31);
    GuestPtr<SceneNode> arm = Named("arm");
    GuestPtr<SceneNode> hand = Named("hand", arm);
    EXPECT_EQ(arm->parent, r()->root);
    EXPECT_EQ(r()->root->firstChild, arm);
    for (const auto& [name, expected] : std::vector<std::pair<std::string, GuestAddress>>{
             {"root", r()->root.Address()}, {"arm", arm.Address()}, {"hand", hand.Address()}, {"foot", 0}, {"", 0}}) {
        const GuestAddress text = PlaceString(name);
        EXPECT_EQ(FindListNodeMatching(r(), text).Address(), expected) << name;
        EXPECT_EQ(FindNamedNode(r(), text, 0).Address(), expected) << name;
        EXPECT_EQ(FindNamedNode(r(), text, 1).Address(), expected) << name;
    }
    // A 31-character name matches only its own 31 characters.
    const std::string longName(31, 'x');
    GuestPtr<SceneNode> longNode = Named(longName);
    EXPECT_EQ(FindListNodeMatching(r(), PlaceString(longName)), longNode);
    EXPECT_FALSE(FindListNodeMatching(r(), PlaceString(longName + "y")));
    EXPECT_EQ(GetNodeIndex(hand), 2);
}

TEST_F(ModelResourceTest, FindsMeshesAndTextureEntriesAndReadsEntries) {
    GuestAddress meshes = Alloc(12), textures = Alloc(8);
    GuestAddress meshA = PlaceString("body"), meshB = PlaceString("face");
    GuestAddress texA = Alloc(64), texB = Alloc(64);
    std::strcpy(reinterpret_cast<char*>(HostPtr(texA + 12)), "skin");
    std::strcpy(reinterpret_cast<char*>(HostPtr(texB + 12)), "eyes");
    Store32(meshes, meshA), Store32(meshes + 4, 0), Store32(meshes + 8, meshB);
    Store32(textures, texA), Store32(textures + 4, texB);
    r()->elementLists[kMeshList].items.begin = meshes;
    r()->elementLists[kMeshList].items.end = meshes + 12;
    r()->elementLists[kTextureList].items.begin = textures;
    r()->elementLists[kTextureList].items.end = textures + 8;
    EXPECT_EQ(FindMeshByName(r(), PlaceString("face")), meshB);
    EXPECT_EQ(FindMeshByName(r(), PlaceString("hair")), 0u);
    EXPECT_EQ(FindTextureEntryByName(r(), PlaceString("eyes")), texB);
    EXPECT_EQ(FindTextureEntryByName(r(), PlaceString("ski")), 0u);
    EXPECT_EQ(GetPointerArrayEntryAt16(r().Address(), 2), meshB);
    EXPECT_EQ(GetPointerArrayEntryAt48(r().Address(), 1), texB);
    for (uint32_t list : {kMaterialList, kPmuList, kPcmList}) r()->elementLists[list].items.begin = meshes;
    EXPECT_EQ(GetPointerArrayEntryAt32(r().Address(), 0), meshA);
    EXPECT_EQ(GetPointerArrayEntryAt96(r().Address(), 2), meshB);
    EXPECT_EQ(GetPointerArrayEntryAt128(r().Address(), 0), meshA);
}

TEST_F(ModelResourceTest, TreeWalkRunsOnlyWhenFlaggedInPreorderAndForcesSubtrees) {
    // root -> child -> grandchild, and a sibling of the child.
    GuestPtr<SceneNode> child = Named("child");
    GuestPtr<SceneNode> grandchild = Named("grandchild", child);
    GuestPtr<SceneNode> sibling = Named("sibling");
    UpdateNodeTree(r());
    EXPECT_EQ(r()->treeChanged, 1);  // nodes were rebuilt: the next refresh walks again
    UpdateNodeTree(r());
    EXPECT_EQ(r()->treeChanged, 0);

    // A clear flag touches nothing.
    SetNodeLocalMatrix(child, PlaceMat(device_testing::kIdentity), 0);
    child->translation.x = 9.0f;
    r()->treeChanged = 0;
    child->flags = child->flags | kNodeTranslationDirty;
    UpdateNodeTree(r());
    EXPECT_NE(uint32_t(child->flags) & kNodeTranslationDirty, 0u);

    // A moved root rebuilds its whole subtree, each node after its parent.
    SetNodeTranslation(r()->root, PlaceVec(1, 0, 0, 1));
    child->flags = child->flags & ~kNodeTranslationDirty;
    UpdateNodeTree(r());
    for (GuestPtr<SceneNode> n : {child, grandchild, sibling})
        EXPECT_FLOAT_EQ(float(n->worldMatrix.m[3][0]), 1.0f) << n->name;

    // Every node rebuilds when forced, once.
    for (GuestPtr<SceneNode> n : {r()->root, child, grandchild, sibling}) n->flags = n->flags | kNodeLocalChanged;
    r()->treeChanged = 1;
    UpdateNodeTree(r());
    for (GuestPtr<SceneNode> n : {r()->root, child, grandchild, sibling})
        EXPECT_EQ(uint32_t(n->flags) & kNodeLocalChanged, 0u);
}

TEST_F(ModelResourceTest, TreeWalkVisitsInPreorder) {
    // Each node's translation is its parent's x + 1 in world space only when
    // the parent was updated first; a walk out of order would leave a stale x.
    GuestPtr<SceneNode> child = Named("child");
    GuestPtr<SceneNode> grandchild = Named("grandchild", child);
    GuestPtr<SceneNode> sibling = Named("sibling");
    for (GuestPtr<SceneNode> n : {child, grandchild, sibling}) SetNodeTranslation(n, PlaceVec(1, 0, 0, 1));
    UpdateNodeTree(r());
    EXPECT_FLOAT_EQ(float(child->worldMatrix.m[3][0]), 1.0f);
    EXPECT_FLOAT_EQ(float(grandchild->worldMatrix.m[3][0]), 2.0f);
    EXPECT_FLOAT_EQ(float(sibling->worldMatrix.m[3][0]), 1.0f);
}

TEST_F(ModelResourceTest, CyclicTreesWideFansAndDeepChainsEnd) {
    // A chain deeper than the console's 44 pending siblings, each with a
    // sibling leaf, and a fan of 200 children under the root.
    GuestPtr<SceneNode> parent = r()->root;
    std::vector<GuestPtr<SceneNode>> chain;
    for (int i = 0; i < 60; ++i) {
        GuestPtr<SceneNode> next = Named("c" + std::to_string(i), parent);
        Named("leaf" + std::to_string(i), parent);
        SetNodeTranslation(next, PlaceVec(1, 0, 0, 1));
        chain.push_back(next);
        parent = next;
    }
    for (int i = 0; i < 200; ++i) Named("fan" + std::to_string(i));
    UpdateNodeTree(r());
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_FLOAT_EQ(float(chain[i]->worldMatrix.m[3][0]), float(i + 1)) << i;

    // A sibling chain that loops back, and a child link pointing at an
    // ancestor: the walk ends within the node count.
    GuestPtr<SceneNode> a = chain[0], b = chain[1];
    b->nextSibling = a;
    chain.back()->firstChild = r()->root;
    r()->treeChanged = 1;
    UpdateNodeTree(r());
    SUCCEED();
}

TEST_F(ModelResourceTest, DestroyingANodeMovesItsChildrenToItsParentInOrder) {
    GuestPtr<SceneNode> keep = Named("keep");
    GuestPtr<SceneNode> middle = Named("middle");
    std::vector<GuestPtr<SceneNode>> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(Named("kid", middle));
    DeleteSceneNode(middle, 1);
    std::vector<GuestAddress> children;
    for (GuestPtr<SceneNode> c = r()->root->firstChild; c && children.size() < 10; c = c->nextSibling)
        children.push_back(c.Address());
    EXPECT_EQ(children,
              (std::vector<GuestAddress>{keep.Address(), kids[0].Address(), kids[1].Address(), kids[2].Address()}));
    EXPECT_EQ(r()->nodes.count, 5u);  // the middle node left the list
    for (GuestPtr<SceneNode> k : kids) EXPECT_EQ(k->parent, r()->root);

    // The root destroyed with children left on it: they become roots, and
    // the destruction ends (the console re-parented them to the root itself).
    GuestPtr<SceneNode> root = r()->root;
    SceneNodeDestruct(root);
    EXPECT_FALSE(root->firstChild);
    EXPECT_FALSE(keep->parent);
    EXPECT_EQ(root->member.classWord, kListMemberClassAddress);
}

TEST_F(ModelResourceTest, ResetLeavesANewRootOnly) {
    for (int i = 0; i < 4; ++i) Named("n" + std::to_string(i));
    ASSERT_EQ(r()->nodes.count, 5u);
    r()->treeChanged = 0;
    ResetNodeList(r());
    EXPECT_EQ(r()->nodes.count, 1u);
    EXPECT_NE(r()->root.Address(), 0u);
    EXPECT_EQ(r()->nodes.first, r()->root.Address());
    EXPECT_EQ(r()->root->transformMode, kRootTransformMode);
    EXPECT_EQ(r()->treeChanged, 1);
}

TEST_F(ModelResourceTest, DestructionTearsDownEveryListInOrder) {
    std::vector<std::string> calls;
    // A mesh is released through its bindings' class table.
    const GuestAddress bindingSlot = 0x82110300;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> bindingDelete(bindingSlot);
    bindingDelete.Invokes([&](GuestAddress binding, uint32_t) {
        calls.push_back("mesh");
        platform::OperatorDelete(binding);
        return binding;
    });
    const GuestAddress bindingTable = PlaceVtable({bindingSlot});
    // Materials and shapes are destroyed through their class tables.
    const GuestAddress slotAddress = 0x82110100;
    FakeRoutine<void(GuestAddress, uint32_t)> classSlot(slotAddress);
    classSlot.Invokes([&](GuestAddress object, uint32_t flags) {
        calls.push_back(Load32(object + 4) == 1 ? "material" : "shape");
        EXPECT_EQ(flags, 1u);
    });
    const GuestAddress table = PlaceVtable({slotAddress});

    auto fill = [&](uint32_t list, std::vector<GuestAddress> entries) {
        const GuestAddress words = platform::OperatorNew(4 * static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) Store32(words + 4 * static_cast<uint32_t>(i), entries[i]);
        r()->elementLists[list].items.begin = words;
        r()->elementLists[list].items.end = words + 4 * static_cast<uint32_t>(entries.size());
    };
    auto element = [&](uint32_t size) { return platform::OperatorNew(size); };
    const GuestAddress meshRecord = element(256);
    std::memset(HostPtr(meshRecord), 0, 256);
    const GuestAddress binding = element(sizeof(MeshNodeBinding));
    std::memset(HostPtr(binding), 0, sizeof(MeshNodeBinding));
    Store32(binding, bindingTable);
    const GuestAddress bindings = platform::OperatorNew(4);
    Store32(bindings, binding);
    GuestPtr<ModelMesh>(meshRecord)->bindings.items.begin = bindings;
    GuestPtr<ModelMesh>(meshRecord)->bindings.items.end = bindings + 4;
    GuestPtr<ModelMesh>(meshRecord)->bindings.items.capacity = bindings + 4;
    fill(kMeshList, {meshRecord, 0});
    const GuestAddress material = element(16);
    Store32(material, table), Store32(material + 4, 1);
    fill(kMaterialList, {material});
    // A texture entry with a single texture: its release deletes the texture
    // through the texture's class table (slot 1, freeing it).
    const GuestAddress textureDelete = 0x82110200;
    FakeRoutine<void(GuestAddress, uint32_t)> deleteTexture(textureDelete);
    deleteTexture.Invokes([&](GuestAddress, uint32_t flags) {
        calls.push_back("texture");
        EXPECT_EQ(flags, 1u);
    });
    GuestPtr<TextureEntry> entry(element(sizeof(TextureEntry)));
    TextureEntryConstruct(entry, r());
    entry->texture = PlaceObject(PlaceVtable({0, textureDelete}), 144);
    fill(kTextureList, {entry.Address()});
    // A morph set with a target and a detail group with a level: their
    // destructors free both and the level's node loses its back reference.
    GuestPtr<PblElement> pbl(element(sizeof(PblElement)));
    PblElementConstruct(pbl, r(), GuestPtr<ModelMesh>(nullptr));
    AddPblTarget(pbl, GuestPtr<ModelMesh>(nullptr), 0.5f);
    fill(kPblList, {pbl.Address()});
    GuestPtr<SceneNode> levelNode(Alloc(sizeof(SceneNode)));
    GuestPtr<PloElement> plo(element(sizeof(PloElement)));
    PloElementConstruct(plo, r(), GuestPtr<SceneNode>(nullptr));
    AddPloLevel(plo, levelNode, 2.0f);
    ASSERT_EQ(levelNode->nodeListObject, plo.Address());
    fill(kPloList, {plo.Address()});
    fill(kPmuList, {element(16)});
    const GuestAddress shape = element(16);
    Store32(shape, table), Store32(shape + 4, 2);
    fill(kPcoList, {shape});
    // A collision mesh with arrays: its release frees them (the sanitizer
    // reports a block left behind or freed twice).
    GuestPtr<CollisionMeshData> pcm(element(sizeof(CollisionMeshData)));
    InitCollisionMesh(pcm, r());
    AllocateCollisionMeshArrays(pcm, 3, 0, 1);
    fill(kPcmList, {pcm.Address()});
    GuestPtr<PbtElement> pbt(element(sizeof(PbtElement)));
    InitPbtElement(pbt, r());
    pbt->arrayA = platform::OperatorNew(8);
    fill(kPbtList, {pbt.Address()});
    GuestPtr<PikElement> pik(element(sizeof(PikElement)));
    InitDirectionRecord(pik, r().Address());
    pik->links = GuestPtr<PikChainLink>(platform::OperatorNew(sizeof(PikChainLink)));
    fill(kPikList, {pik.Address()});
    Named("a");
    Named("b");
    const GuestAddress indexList = platform::OperatorNew(8);
    r()->indexListsB[1].items.begin = indexList;

    ModelResourceDestruct(r());
    EXPECT_EQ(calls, (std::vector<std::string>{"mesh", "shape", "material", "texture"}));
    EXPECT_EQ(levelNode->nodeListObject, 0u);
    EXPECT_FALSE(r()->root);
    EXPECT_EQ(r()->nodes.count, 0u);
    EXPECT_EQ(r()->nodes.first, 0u);
    for (const ElementList& list : r()->elementLists) EXPECT_EQ(list.items.begin, 0u);
    EXPECT_EQ(r()->indexListsB[1].items.begin, 0u);
    // The mesh's vectors were cleared by its destruction.
    EXPECT_EQ(Load32(meshRecord + 64), 0u);
}

TEST_F(ModelResourceTest, NodeRecordAndCopyFillEverySettingButTheLinks) {
    GuestAddress section = Alloc(20);
    std::memcpy(HostPtr(section), "PTR", 3);
    GuestAddress record = Alloc(284);
    std::memcpy(HostPtr(record + 12), "0123456789012345678901234567890123456789", 32);  // no terminator
    Store32(record + 8, 2);
    for (uint32_t i = 0; i < 4; ++i) {
        StoreFloat(record + 60 + 4 * i, 1.0f + float(i));        // translation
        StoreFloat(record + 76 + 4 * i, 0.0f);                   // rotation
        StoreFloat(record + 92 + 4 * i, 2.0f);                   // scale
        StoreFloat(record + 124 + 4 * i, 3.0f);                  // scale pivot
        StoreFloat(record + 172 + 4 * i, 4.0f);                  // rotate pivot translation
        StoreFloat(record + 188 + 4 * i, i == 0 ? 0.5f : 0.0f);  // post-rotation
    }
    for (uint32_t i = 0; i < 16; ++i) StoreFloat(record + 204 + 4 * i, float(i));
    Store32(record + 268, 0);
    Store32(record + 272, 1);
    StoreFloat(record + 276, 6.5f);
    struct Case {
        int8_t version[3];
        float value;
    };
    for (const Case& c : {Case{{2, 0, 1}, 0.0f}, Case{{2, 0, 2}, 6.5f}}) {
        std::memcpy(HostPtr(section + 4), c.version, 3);
        GuestPtr<SceneNode> node = Named("x");
        ReadNodeRecord(node, section, record);
        EXPECT_EQ(std::string(node->name), "0123456789012345678901234567890");  // 31 characters, terminated
        EXPECT_EQ(node->transformMode, 2);
        EXPECT_FLOAT_EQ(float(node->translation.z), 3.0f);
        EXPECT_FLOAT_EQ(float(node->restTranslation.w), 4.0f);
        EXPECT_FLOAT_EQ(float(node->restScale.y), 2.0f);
        EXPECT_FLOAT_EQ(float(node->rotatePivotTranslation.x), 4.0f);
        EXPECT_FLOAT_EQ(float(node->offsetMatrix.m[3][3]), 15.0f);
        EXPECT_EQ(node->facingKind, 1);
        EXPECT_FLOAT_EQ(float(node->recordValue), c.value);
        EXPECT_EQ(uint32_t(node->flags) & kNodeActive, 0u);
        EXPECT_NE(uint32_t(node->flags) & kNodeHasPostRotation, 0u);
        EXPECT_EQ(uint32_t(node->flags) & kNodeHasPreRotation, 0u);
        EXPECT_EQ(uint32_t(node->restFlags) & kNodeComponentsDirty, kNodeComponentsDirty & kNodeInitialFlags);
        EXPECT_EQ(uint32_t(node->flags) & kNodeComponentsDirty, kNodeComponentsDirty);

        GuestPtr<SceneNode> copy = Named("copy");
        GuestPtr<SceneNode> copyParent = copy->parent;
        CopySceneNode(copy, node);
        EXPECT_STREQ(copy->name, node->name);
        EXPECT_EQ(copy->transformMode, 2);
        EXPECT_FLOAT_EQ(float(copy->translation.z), 3.0f);
        EXPECT_FLOAT_EQ(float(copy->recordValue), c.value);
        EXPECT_FLOAT_EQ(float(copy->offsetMatrix.m[2][1]), 9.0f);
        EXPECT_EQ(uint32_t(copy->flags) & kNodeActive, 0u);
        EXPECT_EQ(copy->parent, copyParent);  // links are not copied
    }
}

}  // namespace
}  // namespace game::render::testing
