#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/materials/param_block.h"
#include "game/render/mesh/bone_palette.h"
#include "mesh_fixture.h"
#include "support/fake_routine.h"

namespace game::render::mesh_testing {
namespace {

using guest::testing::FakeRoutine;

TEST_F(MeshTest, ConstructionWritesTheTableAndNothingElse) {
    GuestPtr<ModelMesh> mesh = NewMesh();
    const GuestAddress m = mesh.Address();
    EXPECT_EQ(Load8(m), 0u);
    EXPECT_EQ(Load8(m + 1), 0xEEu);  // only the first and last name bytes
    EXPECT_EQ(Load8(m + 31), 0u);
    EXPECT_EQ(mesh->kind, 1u);
    EXPECT_EQ(mesh->owner.Address(), r().Address());
    for (uint32_t offset : {40u, 64u, 80u, 96u, 120u, 200u}) {
        EXPECT_EQ(Load32(m + offset), 0u) << offset;
        EXPECT_EQ(Load32(m + offset + 8), 0u) << offset;
        EXPECT_EQ(Load32(m + offset + 12), 0xEEEEEEEEu) << offset;  // the fourth word is not written
    }
    EXPECT_EQ(mesh->appliedGroup, -1);
    const uint8_t bytes[] = {0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(Load8(m + 144 + k), bytes[k]) << 144 + k;
    EXPECT_EQ(Load8(m + 164), 0u);
    EXPECT_EQ(Load8(m + 166), 1u);
    EXPECT_EQ(Load8(m + 167), 0xEEu);
    EXPECT_EQ(float(mesh->sphereRadius), 1.0f);
    EXPECT_EQ(float(mesh->viewDepth), 0.0f);
    EXPECT_EQ(Load32(m + 192), 0x01010101u);
    EXPECT_EQ(Load8(m + 196), 0u);
    EXPECT_EQ(Load8(m + 197), 0xEEu);
    EXPECT_EQ(Load32(m + 216) | Load32(m + 220) | Load32(m + 228) | Load32(m + 232), 0u);
    EXPECT_EQ(Load8(m + 224), 0u);
    EXPECT_EQ(Load8(m + 225), 0xEEu);
    DestroyModelMesh(m);
}

TEST_F(MeshTest, BindingRecordsAndTheirDestructors) {
    GuestPtr<MeshNodeBinding> b(platform::OperatorNew(sizeof(MeshNodeBinding)));
    std::memset(HostPtr(b.Address()), 0xAB, sizeof(MeshNodeBinding));
    MeshNodeBindingConstruct(b);
    EXPECT_EQ(b->base.classWord, image::kMeshNodeBindingClass);
    EXPECT_EQ(b->base.sphereComputed, 1);
    EXPECT_EQ(Load8(b.Address() + 17), 0xABu);  // the pad after the byte
    for (uint32_t offset = 4; offset < 16; offset += 4) EXPECT_EQ(Load32(b.Address() + offset), 0u);
    for (uint32_t offset = 20; offset < 120; offset += 4) EXPECT_EQ(Load32(b.Address() + offset), 0u) << offset;
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(Load8(b.Address() + 121), 0xABu);
    for (uint32_t offset = 124; offset < 144; offset += 4) EXPECT_EQ(Load32(b.Address() + offset), 0u) << offset;
    // Deleting without freeing leaves the base class word; through the
    // class table with 1 frees it (the sanitizer sees a double free otherwise).
    EXPECT_EQ(MeshNodeBindingDelete(b, 0).Address(), b.Address());
    EXPECT_EQ(b->base.classWord, image::kMeshNodeBindingBaseClass);
    GuestPtr<MeshNodeBindingBase> base(Alloc(sizeof(MeshNodeBindingBase)));
    MeshNodeBindingBaseConstruct(base);
    EXPECT_EQ(base->classWord, image::kMeshNodeBindingBaseClass);
    EXPECT_EQ(MeshNodeBindingBaseDelete(base, 0).Address(), base.Address());
    MeshNodeBindingConstruct(b);
    EXPECT_EQ(CallVirtual<GuestAddress>(b.Address(), 0, 1u), b.Address());
}

TEST_F(MeshTest, ShaderKeysAndTheSkinningByteFollowTheStorageAndFlags) {
    struct Case {
        uint32_t format;
        uint8_t flag148, flag151, flag158;
        uint32_t keyA, keyB;
        uint8_t skinned;
    };
    const Case cases[] = {
        {0x1C1, 0, 0, 0, 0x8002, 0, 1}, {0x1C1, 1, 0, 1, 0x8092, 0x20080, 1}, {0x1C1, 0, 0, 1, 0x8002, 0, 1},
        {0x001, 0, 0, 0, 0, 0, 0},      {0x001, 0, 1, 0, 0x800, 0x200, 0},    {0x00D, 1, 1, 0, 0x850, 0x20200, 0},
        {0x1401, 0, 0, 0, 0x2, 0, 1},   {0x0C41, 0, 0, 0, 0x8002, 0, 1},
    };
    for (const Case& c : cases) {
        GuestPtr<ModelMesh> mesh = NewMesh();
        mesh->keyFlagA = c.flag148;
        mesh->keyFlagB = c.flag151;
        mesh->keyFlagC = c.flag158;
        // The component table is the ninth argument, in the caller's frame.
        const GuestAddress codes = Alloc(40);
        for (uint32_t j = 0; j < 10; ++j) Store32(codes + 4 * j, kDefaultCodes[j]);
        CallGuest<void>(GUEST_ADDRESS_OF(CreateMeshStorage), mesh, kGeometryHeap, c.format, 2u, 0u, 0u, 1u, 0u, codes);
        ASSERT_TRUE(mesh->storage);
        EXPECT_EQ(uint32_t(mesh->shaderKeyA), c.keyA) << std::hex << c.format;
        EXPECT_EQ(uint32_t(mesh->shaderKeyB), c.keyB) << std::hex << c.format;
        EXPECT_EQ(mesh->skinned, c.skinned) << std::hex << c.format;
        EXPECT_EQ(uint32_t(mesh->storage->auxBlock), 0u);
        DestroyModelMesh(mesh.Address());
    }
    // A type table in the frame reaches the storage: code 4 for the position.
    GuestPtr<ModelMesh> mesh = NewMesh();
    const GuestAddress codes = Alloc(40);
    for (uint32_t j = 0; j < 10; ++j) Store32(codes + 4 * j, j == 0 ? 4 : kDefaultCodes[j]);
    CallGuest<void>(GUEST_ADDRESS_OF(CreateMeshStorage), mesh, kGeometryHeap, 0x1u, 1u, 0u, 0u, 1u, 0u, codes);
    EXPECT_EQ(uint32_t(mesh->storage->typeCodes[0]), 4u);
    // Two texture sets give key bit 0x40; SetMeshKind and SetMeshPblElement recompute.
    mesh->storage->texCoordSetCount = 2;
    mesh->keyFlagB = 0;
    SetMeshKind(mesh, 5);
    EXPECT_EQ(mesh->kind, 5u);
    EXPECT_EQ(uint32_t(mesh->shaderKeyA), 0x40u);
    mesh->storage->texCoordSetCount = 1;
    SetMeshPblElement(mesh, 0x1234);
    EXPECT_EQ(uint32_t(mesh->shaderKeyA), 0u);
    EXPECT_EQ(uint32_t(mesh->pblElement), 0x1234u);
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshTest, AccessorsOfMorphSetsBindingsAndTheModel) {
    GuestPtr<ModelMesh> mesh = NewMesh();
    // A kind-5 mesh whose drawn binding has no skeleton answers its own set.
    GuestPtr<MeshNodeBinding> binding(Alloc(sizeof(MeshNodeBinding)));
    MeshNodeBindingConstruct(binding);
    mesh->kind = 5;
    mesh->pblElement = 0x5000;
    mesh->drawnBinding = binding.Address();
    EXPECT_EQ(GetMeshPblElement(mesh), 0x5000u);
    GuestPtr<MeshSkeleton> skeleton(Alloc(sizeof(MeshSkeleton)));
    binding->skeleton = skeleton.Address();
    EXPECT_EQ(GetMeshPblElement(mesh), 0x5000u);  // the skeleton's word is 0
    skeleton->pblElement = 0x6000;
    EXPECT_EQ(GetMeshPblElement(mesh), 0x6000u);
    mesh->kind = 1;
    EXPECT_EQ(GetMeshPblElement(mesh), 0x5000u);
    EXPECT_EQ(GetMeshBindingBlock80(mesh), binding.Address() + 80);
    mesh->drawnBinding = 0;
    EXPECT_EQ(GetMeshBindingBlock80(mesh), 0u);

    // Blended: kind 5 with a set, or a first weight above the threshold (NaN is not).
    const GuestAddress pbl = Alloc(96);
    mesh->pblElement = 0;
    mesh->kind = 5;
    EXPECT_EQ(IsMeshBlended(mesh), 0u);
    mesh->pblElement = pbl;
    EXPECT_EQ(IsMeshBlended(mesh), 1u);
    mesh->kind = 1;
    for (auto [weight, blended] : std::vector<std::pair<float, uint32_t>>{
             {0.5f, 1}, {kBlendThreshold, 0}, {0.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        StoreFloat(pbl + kPblFirstWeightOffset, weight);
        EXPECT_EQ(IsMeshBlended(mesh), blended) << weight;
    }

    // Its index in the owner's mesh list.
    GuestPtr<ModelMesh> other = NewMesh();
    const GuestAddress list = platform::OperatorNew(8);
    Store32(list, other.Address());
    Store32(list + 4, mesh.Address());
    r()->elementLists[kMeshList].items.begin = list;
    r()->elementLists[kMeshList].items.end = list + 8;
    EXPECT_EQ(GetMeshIndexInModel(mesh), 1);
    r()->elementLists[kMeshList].items.end = list + 4;
    EXPECT_EQ(GetMeshIndexInModel(mesh), -1);
    r()->elementLists[kMeshList].items.begin = 0;
    r()->elementLists[kMeshList].items.end = 0;
    platform::OperatorDelete(list);

    // Vector maxima and minima: b wins on equality and NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GuestPtr<framework::Float4> a = PlaceVec(1, nan, 3, 4), b = PlaceVec(2, 0, 3, -1), out = PlaceVec(9, 9, 9, 9);
    Vec4Max(out, a, b);
    EXPECT_EQ(ReadVec(out.Address()), (device_testing::Vec{2, 0, 3, 4}));
    Vec4Min(out, a, b);
    EXPECT_EQ(ReadVec(out.Address()), (device_testing::Vec{1, 0, 3, -1}));
    DestroyModelMesh(other.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshTest, BindingsQueuesDetailLevelsAndLights) {
    Nodes(4);
    GuestPtr<ModelMesh> mesh = NewMesh();
    CreateMeshStorage(mesh, kGeometryHeap, 0x1, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(GetMeshPassOwnerWord132(mesh), 0u);  // no binding at all
    Node(1)->flags = 0x7;
    Node(2)->flags = 0x3;  // bits 0 and 1 without bit 2: hidden
    GuestPtr<MeshNodeBinding> first = AddMeshNodeBinding(mesh, Node(1));
    EXPECT_EQ(mesh->kind, 1u);  // the first binding never changes the kind
    GuestPtr<MeshNodeBinding> second = AddMeshNodeBinding(mesh, Node(2));
    EXPECT_EQ(mesh->kind, 3u);
    EXPECT_EQ(first->visible, 1);
    EXPECT_EQ(second->visible, 0);
    EXPECT_EQ(second->nodeIndex, 2u);
    EXPECT_EQ(second->selfSlot, second.Address());
    EXPECT_EQ(second->mesh, mesh.Address());
    EXPECT_EQ(second->base.sphereComputed, 1);
    for (const ElementList& q : mesh->passQueues) EXPECT_EQ((q.items.capacity - q.items.begin) / 4, 2u);
    // A kind-0 mesh keeps its kind.
    GuestPtr<ModelMesh> plain = NewMesh();
    plain->kind = 0;
    AddMeshNodeBinding(plain, Node(1));
    AddMeshNodeBinding(plain, Node(3));
    EXPECT_EQ(plain->kind, 0u);

    // The detail level: drawn binding, else the first queued of the pass
    // class, else the first binding.
    first->detailLevel = 1;
    second->detailLevel = 2;
    EXPECT_EQ(GetMeshPassOwnerWord132(mesh), 1u);
    Store32(mesh->passQueues[0].items.begin, second.Address() + 140);
    mesh->passQueues[0].items.end = mesh->passQueues[0].items.begin + 4;
    EXPECT_EQ(GetMeshPassOwnerWord132(mesh), 2u);
    mesh->drawnBinding = first.Address();
    EXPECT_EQ(GetMeshPassOwnerWord132(mesh), 1u);

    first->lightCount = 3, first->lightMask = 0xF0, second->lightCount = 1, second->lightMask = 1;
    Store32(first.Address() + 84, 0x77);
    ClearMeshBindingBlocks(mesh);
    EXPECT_EQ(first->lightCount | first->lightMask | second->lightCount | second->lightMask, 0u);
    EXPECT_EQ(Load32(first.Address() + 84), 0x77u);
    DestroyModelMesh(plain.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshTest, DrawGroupRangesFromIndices) {
    struct Case {
        uint32_t indexFormat;
        std::vector<uint32_t> indices;
        uint32_t first, count, lowest, highest;
    };
    const Case cases[] = {
        {kIndex16, {5, 0x7FFF, 9}, 0, 3, 5, 9},
        {kIndex16, {5, 0x7FFF, 9}, 0, 0, 0xFFFFFFFF, 0},
        {kIndex32, {0xFFFFFFFF}, 0, 1, 0xFFFFFFFF, 0},
        {kIndex32, {7, 0xFFFFFFFF, 3, 12}, 1, 3, 3, 12},
        {kIndex16, {4, 8, 2}, 1, 10, 2, 8},  // the scan stops at the data's end
    };
    const std::vector<GuestAddress> materials = Materials(r(), 2);
    for (const Case& c : cases) {
        GuestPtr<ModelMesh> mesh = NewMesh();
        CreateMeshStorage(mesh, kGeometryHeap, 0x1, 16, c.indexFormat, static_cast<uint32_t>(c.indices.size()), 1, 0,
                          0);
        for (size_t i = 0; i < c.indices.size(); ++i) {
            if (c.indexFormat == kIndex32) Store32(mesh->storage->indexData + 4 * uint32_t(i), c.indices[i]);
            else Store16(mesh->storage->indexData + 2 * uint32_t(i), static_cast<uint16_t>(c.indices[i]));
        }
        GuestPtr<MeshDrawGroup> g = AddDrawGroupFromIndices(mesh, materials[1], 5, c.first, c.count);
        EXPECT_EQ(uint32_t(g->minVertex), c.lowest);
        EXPECT_EQ(uint32_t(g->maxVertex), c.highest);
        EXPECT_EQ(g->material, materials[1]);
        EXPECT_EQ(uint32_t(g->mode), 5u);
        EXPECT_EQ(uint32_t(g->materialOverride), 0u);
        EXPECT_EQ(GetPointerArrayEntryAt120(mesh.Address(), 0), g.Address());
        DestroyModelMesh(mesh.Address());
    }
    // Without indices: [first, first + count].
    GuestPtr<ModelMesh> mesh = NewMesh();
    CreateMeshStorage(mesh, kGeometryHeap, 0x1, 16, 0, 0, 1, 0, 0);
    GuestPtr<MeshDrawGroup> g = AddDrawGroupFromIndices(mesh, 0, 4, 10, 6);
    EXPECT_EQ(uint32_t(g->minVertex), 10u);
    EXPECT_EQ(uint32_t(g->maxVertex), 16u);
    // A stored record: material by index, the words in the record's order; a
    // material index past the list leaves the slot empty.
    GuestPtr<PmeGroupRecord> rec(Alloc(sizeof(PmeGroupRecord)));
    rec->material = 1, rec->firstIndex = 3, rec->indexCount = 9, rec->primitiveType = 5, rec->minVertex = 2,
    rec->maxVertex = 8;
    g = AddDrawGroupFromRecord(mesh, rec);
    EXPECT_EQ(g->material, materials[1]);
    EXPECT_EQ(uint32_t(g->mode), 5u);
    EXPECT_EQ(uint32_t(g->firstIndex), 3u);
    EXPECT_EQ(uint32_t(g->indexCount), 9u);
    EXPECT_EQ(uint32_t(g->minVertex), 2u);
    EXPECT_EQ(uint32_t(g->maxVertex), 8u);
    rec->material = 2;
    EXPECT_EQ(uint32_t(AddDrawGroupFromRecord(mesh, rec)->material), 0u);
    EXPECT_EQ(WordCountOf(mesh->drawGroups), 3u);
    const GuestAddress capacity = mesh->drawGroups.items.capacity;
    DeleteMeshDrawGroups(mesh);
    EXPECT_EQ(WordCountOf(mesh->drawGroups), 0u);
    EXPECT_EQ(uint32_t(mesh->drawGroups.items.capacity), capacity);
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshTest, BonesAndTheRootBone) {
    Nodes(6);
    // N3's parent is N2, N2's parent is N1.
    SetNodeParent(Node(2), Node(1));
    SetNodeParent(Node(3), Node(2));
    struct Case {
        std::vector<uint32_t> bones;
        uint32_t root;
    };
    const Case cases[] = {{{3, 1, 2}, 1}, {{3, 2, 1}, 1}, {{1, 2, 3}, 1}, {{4}, 4}, {{3, 2}, 2}};
    for (const Case& c : cases) {
        GuestPtr<ModelMesh> mesh = NewMesh();
        for (uint32_t b : c.bones) AddMeshBone(mesh, Node(b));
        EXPECT_EQ(mesh->rootBone.Address(), Node(c.root).Address());
        EXPECT_NE(uint32_t(Node(c.bones[0])->flags) & kNodeSkinned, 0u);
        DestroyModelMesh(mesh.Address());
    }
    GuestPtr<ModelMesh> mesh = NewMesh();
    UpdateMeshRootBone(mesh);
    EXPECT_FALSE(mesh->rootBone);
    AddMeshBone(mesh, nullptr);  // no node, no bone
    EXPECT_EQ(WordCountOf(mesh->bones), 0u);
    // Parent links in a loop end the climb: 4 -> 5 -> 3 -> 5 ...
    Node(4)->parent = Node(5);
    Node(5)->parent = Node(3);
    Node(3)->parent = Node(5);
    for (uint32_t b : {4u, 5u, 3u}) AddMeshBone(mesh, Node(b));
    EXPECT_TRUE(mesh->rootBone);
    DestroyModelMesh(mesh.Address());
}

class PaletteTest : public MeshTest {
protected:
    // A mesh with `count` bones; bone i's skinning matrix has i + 1 in every
    // element of row 0 and its facing kind is 0.
    GuestPtr<ModelMesh> SkinnedMesh(uint32_t count) {
        Nodes(count + 1);
        GuestPtr<ModelMesh> mesh = NewMesh();
        for (uint32_t i = 0; i < count; ++i) {
            GuestPtr<SceneNode> n = Node(i + 1);
            n->facingKind = 0;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    n->skinMatrix.m[row][col] = row == 0 ? float(i + 1) : float(row * 4 + col);
            AddMeshBone(mesh, n);
        }
        return mesh;
    }
};

TEST_F(PaletteTest, LimitsByRenderMode) {
    GuestPtr<ModelMesh> mesh = SkinnedMesh(40);
    const GuestAddress out = Alloc(48 * 48);
    for (auto [mode, expected] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 34}, {0, 40}, {1, 40}, {2, 40}}) {
        w()->renderMode = mode;
        std::memset(HostPtr(out), 0, 48 * 48);
        EXPECT_EQ(BuildBoneMatrices(mesh, out, 0), expected) << mode;
        EXPECT_EQ(Load32(kBonePaletteCountAddress), expected);
        // Register 3p + k holds column k: row 0's element is p + 1.
        EXPECT_EQ(LoadFloat(out + 48 * (expected - 1)), float(expected));
        EXPECT_EQ(LoadFloat(out + 48 * (expected - 1) + 16 + 4), 5.0f);    // column 1, row 1
        EXPECT_EQ(LoadFloat(out + 48 * (expected - 1) + 32 + 12), 14.0f);  // column 2, row 3
        if (expected < 48) {
            EXPECT_EQ(Load32(out + 48 * expected), 0u);
        }
    }
    DestroyModelMesh(mesh.Address());
}

TEST_F(PaletteTest, InstancedPaletteSkipsBonesThatAreNotShown) {
    GuestPtr<ModelMesh> mesh = SkinnedMesh(3);
    mesh->instancedPalette = 1;
    Node(1)->flags = 7 | kNodeSkinned;
    Node(2)->flags = 3 | kNodeSkinned;
    Node(3)->flags = 15 | kNodeSkinned;
    const GuestAddress out = Alloc(48 * 3);
    EXPECT_EQ(BuildBoneMatrices(mesh, out, 0), 2u);
    EXPECT_EQ(Load32(kBonePaletteCountAddress), 2u);
    EXPECT_EQ(LoadFloat(out), 1.0f);
    EXPECT_EQ(LoadFloat(out + 48), 3.0f);
    // An empty list writes nothing and sets the count to 0.
    GuestPtr<ModelMesh> empty = NewMesh();
    EXPECT_EQ(BuildBoneMatrices(empty, out, 0), 0u);
    EXPECT_EQ(Load32(kBonePaletteCountAddress), 0u);
    DestroyModelMesh(empty.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(PaletteTest, SecondMatrixModeAndSkeletonBones) {
    GuestPtr<ModelMesh> mesh = SkinnedMesh(12);
    const auto identity = device_testing::kIdentity;
    for (uint32_t i = 1; i <= 12; ++i) {
        for (int k = 0; k < 16; ++k) {
            Node(i)->offsetMatrix.m[k / 4][k % 4] = identity[k];
            Node(i)->drawWorldMatrix.m[k / 4][k % 4] = identity[k];
        }
        Node(i)->drawWorldMatrix.m[3][0] = float(100 + i);
    }
    Store32(kBonePaletteCountAddress, 77);
    const GuestAddress out = Alloc(48 * 12);
    EXPECT_EQ(BuildBoneMatrices(mesh, out, 1), 12u);
    EXPECT_EQ(Load32(kBonePaletteCountAddress), 77u);
    EXPECT_EQ(LoadFloat(out + 48 * 4 + 12), 105.0f);      // column 0, row 3 of bone 4
    EXPECT_EQ(float(Node(1)->skinMatrix.m[0][0]), 1.0f);  // skinning matrices untouched
    // A binding with a skeleton of 10 bones lends bones 0..9.
    GuestPtr<MeshSkeleton> skeleton(Alloc(sizeof(MeshSkeleton)));
    Nodes(23);
    const GuestAddress bones = Alloc(40);
    for (uint32_t i = 0; i < 10; ++i) Store32(bones + 4 * i, Node(13 + i).Address());
    skeleton->bones.begin = bones;
    skeleton->bones.end = bones + 40;
    skeleton->root = Node(13);
    GuestPtr<MeshNodeBinding> binding(Alloc(sizeof(MeshNodeBinding)));
    MeshNodeBindingConstruct(binding);
    binding->skeleton = skeleton.Address();
    mesh->drawnBinding = binding.Address();
    EXPECT_EQ(GetMeshBone(mesh, 9).Address(), Node(22).Address());
    EXPECT_EQ(GetMeshBone(mesh, 10).Address(), Node(11).Address());
    EXPECT_EQ(GetMeshRootBone(mesh, -1).Address(), Node(13).Address());
    mesh->drawnBinding = 0;
    EXPECT_EQ(GetMeshRootBone(mesh, -1).Address(), mesh->rootBone.Address());
    // The root's skinning matrix: offset x world.
    GuestPtr<framework::Matrix44> skin = PlaceMat(device_testing::kIdentity);
    for (int k = 0; k < 16; ++k) mesh->rootBone->worldMatrix.m[k / 4][k % 4] = identity[k];
    mesh->rootBone->worldMatrix.m[3][2] = 6.0f;
    EXPECT_EQ(GetRootBoneSkinMatrix(mesh, skin, -1), skin.Address());
    EXPECT_EQ(float(skin->m[3][2]), 6.0f);
    DestroyModelMesh(mesh.Address());
}

TEST_F(PaletteTest, SkinningSwitch) {
    GuestPtr<ModelMesh> mesh = NewMesh();
    mesh->skinned = 1;
    Store8(w().Address() + kWrapperSkinningOffset, 1);
    EXPECT_EQ(GetModelByte196IfEnabled(mesh), 0u);  // no storage
    CreateMeshStorage(mesh, kGeometryHeap, 0x181, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(GetModelByte196IfEnabled(mesh), 1u);
    Store8(w().Address() + kWrapperSkinningOffset, 0);
    EXPECT_EQ(GetModelByte196IfEnabled(mesh), 0u);
    DestroyModelMesh(mesh.Address());
}

}  // namespace
}  // namespace game::render::mesh_testing
