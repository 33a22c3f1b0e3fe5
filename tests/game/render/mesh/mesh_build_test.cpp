#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/mesh/bone_palette.h"
#include "game/render/materials/param_block.h"
#include "mesh_fixture.h"
#include "support/fake_routine.h"
#include "standins/crt/heap.h"
#include "support/log_capture.h"

namespace game::render::mesh_testing {

namespace mesh_allocation_testing {

int g_allocations = 0;

// Installed as the game's allocation hook: counts, then allocates as usual.
GuestAddress CountingMeshAllocation(uint32_t size, uint32_t alignment) {
    ++g_allocations;
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountingMeshAllocation);

}  // namespace mesh_allocation_testing

namespace {

using guest::testing::FakeRoutine;
using guest::testing::LogCapture;

class MeshBuildTest : public MeshTest {
protected:
    MeshBuildTest() {
        Nodes(6);
        for (uint32_t i = 0; i < 6; ++i) Node(i)->flags = 0x7;
        materials_ = Materials(r(), 3);
    }
    // Position-only vertices with x = i.
    static Bytes Positions(uint32_t count) {
        Bytes b;
        for (uint32_t i = 0; i < count; ++i) b.F32(float(i)).F32(1).F32(2).F32(1);
        return b;
    }
    std::vector<GuestAddress> materials_;
};

TEST_F(MeshBuildTest, AVersion305MeshOfKindSix) {
    MeshPlan m;
    m.kind = 6;
    m.name = "body_mesh_with_a_name_longer_than_31";
    m.primaryNode = 2;
    m.bindingNodes = {2};
    m.bindingCount = 1;  // a count of 1: the list is not read
    m.format = 0x5;      // position and one texture set
    m.vertexCount = 3;
    Bytes v;
    for (uint32_t i = 0; i < 3; ++i) v.F32(float(i)).F32(0).F32(0).F32(1).F32(0.25f).F32(0.75f);
    m.vertices = v.b;
    m.indexCount = 3;
    m.indexFormat = kIndex8;
    m.indices = {0x00, 0x7F, 0xFF};
    m.groups = {{1, 0, 3, 5, 0, 2}, {2, 1, 2, 4, 1, 1}};
    m.bones = {3, 4};
    m.settings[kPmeSettingState1] = 1;
    m.settings[kPmeSettingBlendKind] = 3;
    m.settings[kPmeSettingKeyA] = 9;
    m.halfDraw = 1;
    m.keyFlagB = 0;
    m.passMode0 = 0;  // not read below 3.0.6
    ASSERT_NE(PlaceModel({3, 0, 5}, {m}), 0u);
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    EXPECT_STREQ(mesh->name, "body_mesh_with_a_name_longer_th");
    EXPECT_EQ(mesh->kind, 1u);
    EXPECT_EQ(mesh->instancedPalette, 1);
    ASSERT_EQ(mesh->bindingCount, 1u);
    GuestPtr<MeshNodeBinding> binding(Load32(mesh->bindings.items.begin));
    EXPECT_EQ(binding->node.Address(), Node(2).Address());
    EXPECT_EQ(binding->nodeIndex, 2u);
    EXPECT_EQ(WordCountOf(mesh->bones), 2u);
    EXPECT_EQ(GetMeshBone(mesh, 1).Address(), Node(4).Address());
    EXPECT_NE(uint32_t(Node(3)->flags) & kNodeSkinned, 0u);
    // Storage: primitive type, vertices as uploaded, byte indices widened.
    const GeometryStorage& s = *mesh->storage;
    EXPECT_EQ(s.primitiveMode, 4u);
    EXPECT_EQ(Floats(s.vertexData + 2 * s.stride, 6), (std::vector<float>{2, 0, 0, 1, 0.25f, 0.75f}));
    EXPECT_EQ(Load16(s.indexData), 0u);
    EXPECT_EQ(Load16(s.indexData + 2), 127u);
    EXPECT_EQ(Load16(s.indexData + 4), 0x7FFFu);
    // Groups from stored records.
    ASSERT_EQ(WordCountOf(mesh->drawGroups), 2u);
    GuestPtr<MeshDrawGroup> g(GetPointerArrayEntryAt120(mesh.Address(), 1));
    EXPECT_EQ(g->material, materials_[2]);
    EXPECT_EQ(uint32_t(g->mode), 4u);
    EXPECT_EQ(uint32_t(g->firstIndex), 1u);
    EXPECT_EQ(uint32_t(g->indexCount), 2u);
    EXPECT_EQ(uint32_t(g->minVertex), 1u);
    // Flags, bounds, stage map, key.
    EXPECT_EQ(mesh->state1Flag, 1);
    EXPECT_EQ(mesh->keyFlagA, 1);
    EXPECT_EQ(mesh->blendKind, 3u);
    EXPECT_EQ(mesh->halfDraw, 1);
    EXPECT_EQ(mesh->keyFlagB, 0);
    EXPECT_EQ(mesh->passMode0, 1);
    EXPECT_EQ(s.constructionFlagA, 0);  // below 3.0.7
    EXPECT_EQ(Floats(GuestAddressOf(&s.boundsMinimum), 8), (std::vector<float>{-1, -2, -3, 1, 1, 2, 3, 1}));
    EXPECT_EQ(float(Record(0)->boundsMaximum.w), 1.0f);
    EXPECT_EQ(Load32(GuestAddressOf(s.stageMap)), 0u);  // one set: stages 0, 0, 0, 0
    EXPECT_EQ(uint32_t(mesh->shaderKeyA), 0x90u);       // +148 from the record, +158 from the constructor
    EXPECT_EQ(uint32_t(mesh->shaderKeyB), 0x20080u);
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshBuildTest, GroupsBelow305ScanTheirVertexRanges) {
    MeshPlan m;
    m.format = 0x1;
    m.vertexCount = 12;
    m.vertices = Positions(12).b;
    m.groupStride = 16;
    m.groups = {{0, 0, 3, 5, 0, 0}, {1, 3, 2, 4, 0, 0}};
    m.indexCount = 5;
    m.indices = Bytes().U16(9).U16(2).U16(11).U16(4).U16(0x7FFF).b;
    ASSERT_NE(PlaceModel({3, 0, 4}, {m}), 0u);
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    GuestPtr<MeshDrawGroup> a(GetPointerArrayEntryAt120(mesh.Address(), 0)),
        b(GetPointerArrayEntryAt120(mesh.Address(), 1));
    EXPECT_EQ(a->material, materials_[0]);
    EXPECT_EQ(uint32_t(a->mode), 5u);
    EXPECT_EQ(uint32_t(a->minVertex), 2u);
    EXPECT_EQ(uint32_t(a->maxVertex), 11u);
    EXPECT_EQ(uint32_t(b->minVertex), 4u);
    EXPECT_EQ(uint32_t(b->maxVertex), 4u);
    DestroyModelMesh(mesh.Address());

    // Without indices the range is [first, first + count].
    MeshPlan n = m;
    n.indexCount = 0;
    n.indices.clear();
    ASSERT_NE(PlaceModel({3, 0, 4}, {n}), 0u);
    mesh = LoadMesh(0);
    GuestPtr<MeshDrawGroup> c(GetPointerArrayEntryAt120(mesh.Address(), 1));
    EXPECT_EQ(uint32_t(c->minVertex), 3u);
    EXPECT_EQ(uint32_t(c->maxVertex), 5u);
    DestroyModelMesh(mesh.Address());

    // Below 2.2.0 every group takes the record's primitive type.
    ASSERT_NE(PlaceModel({3, 0, 4}, {m}), 0u);
    Store8(Section() + 4, 2), Store8(Section() + 5, 1);
    mesh = LoadMesh(0);
    EXPECT_EQ(uint32_t(GuestPtr<MeshDrawGroup>(GetPointerArrayEntryAt120(mesh.Address(), 0))->mode), 4u);
    EXPECT_EQ(uint32_t(GuestPtr<MeshDrawGroup>(GetPointerArrayEntryAt120(mesh.Address(), 1))->mode), 4u);
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshBuildTest, AVersion319MeshWithHalvesBindingsAuxBlockAndDecodeMatrix) {
    MeshPlan m;
    m.kind = 1;
    m.primaryNode = 1;
    m.bindingNodes = {3, 1, 4, 3, 9};  // the primary once, node 3 twice, node 9 missing
    m.format = 0x4D;                   // position, texture sets 0 and 1, colour
    m.typeCodes[0] = kTypeHalf;
    m.vertexCount = 2;
    Bytes v;
    for (uint32_t i = 0; i < 2; ++i) {
        v.U16(0x3C00).U16(0x4000).U16(0xC000).U16(0x3C00);  // halves: 1, 2, -2, 1
        v.F32(0.5f).F32(0.25f).F32(0.125f).F32(1).F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f);
    }
    m.vertices = v.b;
    m.indexCount = 2;
    m.indexFormat = kIndex32;
    m.indices = Bytes().U32(1).U32(0).b;
    m.bones = {7};  // past the node list: no bone
    m.keyFlagB = 1;
    m.passMode0 = 0;
    m.alphaChoice = 1;
    m.storageFlagB = 1;
    m.cachedState = 0;
    m.state2 = 1;
    m.alphaSwitch = 1;
    m.positionScale[0] = 2, m.positionScale[1] = 3, m.positionScale[2] = 4;
    m.positionOffset[0] = 10, m.positionOffset[1] = 20, m.positionOffset[2] = 30;
    m.stageSets[0] = 0x101, m.stageSets[1] = 0, m.stageSets[2] = 1, m.stageSets[3] = 0;
    // An auxiliary block of 32 bytes: two relocated words at +16 and +20.
    m.aux = Bytes().U32(0xA).U32(0xB).U32(2).U32(24).U32(8).U32(28).U32(16).U32(20).b;
    ASSERT_NE(PlaceModel({3, 1, 9}, {m}), 0u);
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    const GeometryStorage& s = *mesh->storage;
    // Bindings: node 1, node 3 twice, node 4; node 9 does not exist.
    ASSERT_EQ(mesh->bindingCount, 4u);
    std::vector<uint32_t> bound;
    for (uint32_t i = 0; i < 4; ++i)
        bound.push_back(GuestPtr<MeshNodeBinding>(Load32(mesh->bindings.items.begin + 4 * i))->nodeIndex);
    EXPECT_EQ(bound, (std::vector<uint32_t>{1, 3, 4, 3}));
    EXPECT_EQ(mesh->kind, 3u);
    EXPECT_EQ(WordCountOf(mesh->bones), 0u);
    // Vertices: the halves widened into the storage's float position.
    EXPECT_EQ(s.stride, 8u + 8 + 8 + 16);  // halves keep their size in the storage layout
    EXPECT_EQ(LoadFloat(s.vertexData + s.stride), 1.0f);
    EXPECT_EQ(Load32(s.indexData), 1u);
    // Aux block: the storage's copy, its two words relocated.
    ASSERT_NE(uint32_t(s.auxBlock), 0u);
    EXPECT_EQ(s.auxBlockSize, 32u);
    EXPECT_EQ(Load32(s.auxBlock + 16), s.auxBlock + 8);
    EXPECT_EQ(Load32(s.auxBlock + 20), s.auxBlock + 28);
    EXPECT_EQ(Load32(s.auxBlock + 24), 16u);
    EXPECT_EQ(Load32(s.auxBlock), 0xAu);
    // Decode matrix, flags, stage map, keys.
    EXPECT_EQ(Read(s.decodeMatrix), (device_testing::Mat{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}));
    EXPECT_EQ(mesh->keyFlagB, 1);
    EXPECT_EQ(mesh->passMode0, 0);
    EXPECT_EQ(mesh->alphaChoice, 1);
    EXPECT_EQ(s.constructionFlagA, 1);
    EXPECT_EQ(s.constructionFlagB, 1);
    EXPECT_EQ(mesh->cachedStateFlag, 0);
    EXPECT_EQ(mesh->state2Flag, 1);
    EXPECT_EQ(mesh->alphaSwitch, 1);
    EXPECT_EQ(s.texCoordSetCount, 2);
    EXPECT_EQ(Load32(GuestAddressOf(s.stageMap)), 0x01000100u);
    EXPECT_EQ(uint32_t(mesh->shaderKeyA), 0x8000u | 0x40 | 0x800);
    EXPECT_EQ(uint32_t(mesh->shaderKeyB), 0x200u);
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshBuildTest, PackedSixteenBitPositionsAreUnpackedOncePerLoadedBlock) {
    MeshPlan m;
    m.name = "packed";
    m.format = 0x400 | 0x1;
    m.vertexCount = 2;
    m.vertices = Bytes().U16(0x4000).U16(0).U16(0xC000).U16(0).U16(0x7FFF).U16(0).b;
    m.positionScale[0] = m.positionScale[1] = m.positionScale[2] = 65535.0f;
    m.positionOffset[1] = 5;
    ASSERT_NE(PlaceModel({3, 1, 5}, {m}), 0u);
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    const GeometryStorage& s = *mesh->storage;
    EXPECT_EQ(uint32_t(s.formatFlags), 0x1u);
    EXPECT_FLOAT_EQ(LoadFloat(s.vertexData), 16384.0f);
    EXPECT_FLOAT_EQ(LoadFloat(s.vertexData + 4), 5.0f);
    EXPECT_FLOAT_EQ(LoadFloat(s.vertexData + 8), -16384.0f);
    // The build's decode matrix is the identity: the positions are final.
    EXPECT_EQ(Read(s.decodeMatrix), device_testing::kIdentity);
    EXPECT_TRUE(IsMeshRecordUnpacked(Record(0)));
    // A second build of the same loaded block is refused and logged.
    LogCapture log("io");
    GuestPtr<ModelMesh> again = LoadMesh(0);
    EXPECT_EQ(again->bindingCount, 0u);
    EXPECT_EQ(again->name[0], 0);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_NE(log.CategoryLines()[0].text.find("packed"), std::string::npos);
    DestroyModelMesh(again.Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshBuildTest, WriterChoiceAuxCopyStageMapAndUnboundMeshes) {
    MeshPlan m;
    m.primaryNode = -1;
    m.bindingNodes = {3};
    m.bindingCount = 1;  // not read: no node is bound at all
    m.format = 0x1;
    m.vertexCount = 2;
    m.vertices = Positions(2).b;
    m.aux = Bytes().U32(5).U32(6).U32(0).U32(0).b;  // no relocations: copied as it is
    m.positionScale[0] = 5;
    for (auto [minor, revision] : std::vector<std::pair<int8_t, int8_t>>{{1, 4}, {1, 5}}) {
        ASSERT_NE(PlaceModel({3, minor, revision}, {m}), 0u);
        GuestPtr<PmeRecord> rec = Record(0);
        // A storage that keeps the packed bit: 3.1.4 packs into it, 3.1.5 copies.
        GuestPtr<ModelMesh> mesh = NewMesh();
        CreateMeshStorage(mesh, kGeometryHeap, 0x1, 2, 0, 0, 1, 0, 0);
        mesh->storage->formatFlags = 0x401;
        rec->vertexFormat = 0x401;
        std::memset(HostPtr(GuestAddressOf(mesh->storage->stageMap)), 0x55, 4);
        BuildMeshGeometry(mesh, Section(), rec);
        const GeometryStorage& s = *mesh->storage;
        EXPECT_EQ(mesh->bindingCount, 0u);
        if (revision == 4) {
            // Vertex 1's packed x follows vertex 0's six bytes: (1 - 2) / 3 x 32767, truncated.
            EXPECT_EQ(Load16(s.vertexData + 6), 0xD556u);
            EXPECT_EQ(float(s.decodeMatrix.m[0][0]), 3.0f);  // the packed cell: extent 6 x 0.5
        } else {
            EXPECT_EQ(LoadFloat(s.vertexData + 16), 1.0f);   // vertex 1 as the file has it
            EXPECT_EQ(float(s.decodeMatrix.m[0][0]), 5.0f);  // the record's scale
            EXPECT_EQ(float(s.decodeMatrix.m[3][3]), 1.0f);
        }
        EXPECT_EQ(Load32(s.auxBlock), 5u);
        EXPECT_EQ(Load32(s.auxBlock + 12), 0u);
        EXPECT_EQ(Load32(GuestAddressOf(s.stageMap)), 0x55555555u);  // no texture set: the map is left alone
        DestroyModelMesh(mesh.Address());
    }
}

TEST_F(MeshBuildTest, TheValidatorRefusesRecordsTheBuildWouldReadPast) {
    auto base = [] {
        MeshPlan m;
        m.format = 0x1;
        m.vertexCount = 4;
        m.vertices = Positions(4).b;
        m.indexCount = 4;
        m.indices = Bytes().U16(0).U16(1).U16(2).U16(3).b;
        m.groups = {{0, 0, 4, 4, 0, 3}};
        m.bones = {1};
        m.bindingNodes = {1, 2};
        m.aux = Bytes().U32(0).U32(0).U32(1).U32(16).U32(0).b;
        return m;
    };
    ASSERT_NE(PlaceModel({3, 1, 4}, {base()}), 0u);
    struct Case {
        const char* what;
        void (*change)(MeshPlan&);
    };
    const Case cases[] = {
        {"vertex count past the data", [](MeshPlan& m) { m.vertexCount = 0x10000000; }},
        {"vertex size past the data", [](MeshPlan& m) { m.vertexSize = 0x7FFFFFFF; }},
        {"a vertex count without data the file could not hold",
         [](MeshPlan& m) {
             m.vertexSize = 0;
             m.vertexCount = 0x100000;
         }},
        {"an index count without data the file could not hold",
         [](MeshPlan& m) {
             m.indexSize = 0;
             m.indexCount = 0x100000;
         }},
        {"index count past the data", [](MeshPlan& m) { m.indexCount = 0x1000000; }},
        {"word indices past the data",
         [](MeshPlan& m) {
             m.indexFormat = 1;
             m.indexCount = 0x400000;
         }},
        {"group records shorter than the version reads", [](MeshPlan& m) { m.groupStride = 16; }},
        {"bone list past the data", [](MeshPlan& m) { m.boneCountWord = 0x4000000; }},
        {"relocation table past the block", [](MeshPlan& m) { m.aux = Bytes().U32(0).U32(0).U32(2).U32(16).U32(0).b; }},
        {"relocated word past the block", [](MeshPlan& m) { m.aux = Bytes().U32(0).U32(0).U32(1).U32(16).U32(20).b; }},
        {"relocated value past the block", [](MeshPlan& m) { m.aux = Bytes().U32(99).U32(0).U32(1).U32(16).U32(0).b; }},
        {"a word relocated twice", [](MeshPlan& m) { m.aux = Bytes().U32(0).U32(0).U32(2).U32(16).U32(0).U32(0).b; }},
    };
    for (const Case& c : cases) {
        MeshPlan m = base();
        c.change(m);
        EXPECT_EQ(PlaceModel({3, 1, 4}, {m}), 0u) << c.what;
    }
}

TEST_F(MeshBuildTest, TheBuildRefusesARelocationOutsideTheBlockAndSkipsMissingNodes) {
    MeshPlan m;
    m.primaryNode = 40;  // past the node list
    m.bones = {2, 50};
    m.aux = Bytes().U32(0).U32(0).U32(1).U32(16).U32(0).b;
    ASSERT_NE(PlaceModel({3, 1, 4}, {m}), 0u);
    // The block changes after it was checked: its table now names a word past it.
    GuestPtr<PmeRecord> rec = Record(0);
    Store32(rec.Address() + rec->head.dataOffset + rec->auxOffset + 16, 64);
    LogCapture log("io");
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    EXPECT_EQ(uint32_t(mesh->storage->auxBlock), 0u);
    ASSERT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(mesh->bindingCount, 0u);
    EXPECT_EQ(WordCountOf(mesh->bones), 1u);
    EXPECT_EQ(mesh->rootBone.Address(), Node(2).Address());
    DestroyModelMesh(mesh.Address());
}

TEST_F(MeshBuildTest, ABuildAllocatesItsListsAndElementsOnly) {
    MeshPlan m;
    m.primaryNode = 1;
    m.bindingNodes = {1, 2};
    m.format = 0x1;
    m.vertexCount = 4;
    m.vertices = Positions(4).b;
    m.indexCount = 4;
    m.indices = Bytes().U16(0).U16(1).U16(2).U16(3).b;
    m.groups = {{0, 0, 2, 4, 0, 1}, {1, 2, 2, 4, 2, 3}};
    m.bones = {3, 4, 5};
    m.aux = Bytes().U32(0).U32(0).U32(0).b;
    ASSERT_NE(PlaceModel({3, 1, 4}, {m}), 0u);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(mesh_allocation_testing::CountingMeshAllocation));
    mesh_allocation_testing::g_allocations = 0;
    GuestPtr<ModelMesh> mesh = LoadMesh(0);
    Store32(platform::kAllocationHook, 0);
    // The mesh record itself; the storage, its vertex and index data and its auxiliary copy; the
    // binding, bone and group vectors, each reserved once to its final size;
    // the two bindings and the three pass queues reserved as each binding
    // arrives; the two groups. Nothing grows while it is filled.
    EXPECT_EQ(mesh_allocation_testing::g_allocations, 1 + 4 + 3 + 2 + 3 * 2 + 2);
    EXPECT_EQ(mesh->bindingCount, 2u);
    EXPECT_EQ(WordCountOf(mesh->bones), 3u);
    EXPECT_EQ(WordCountOf(mesh->drawGroups), 2u);
    DestroyModelMesh(mesh.Address());
}

class MeshCopyTest : public MeshBuildTest {
protected:
    MeshCopyTest() {
        copy_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        std::memset(HostPtr(copy_.Address()), 0, sizeof(ModelResource));
        ModelResourceConstruct(copy_);
        while (copy_->nodes.count < 6) CreateResourceNode(copy_);
        copyMaterials_ = Materials(copy_, 3);
    }
    GuestPtr<ModelResource> copy_;
    std::vector<GuestAddress> copyMaterials_;
};

TEST_F(MeshCopyTest, AClonedMeshSharesTheStorageAndTheLastReleaseFreesIt) {
    MeshPlan m;
    m.primaryNode = 1;
    m.bindingNodes = {1, 4};
    m.format = 0x1C1;
    m.vertexCount = 2;
    Bytes v;
    for (uint32_t i = 0; i < 2; ++i)
        v.Append(Positions(1)).F32(1).F32(1).F32(1).F32(1).F32(0.5f).F32(0.5f).F32(0).F32(0).U32(0x00010000);
    m.vertices = v.b;
    m.indexCount = 3;
    m.indices = Bytes().U16(1).U16(0).U16(1).b;
    m.groups = {{2, 0, 3, 4, 0, 7}};
    m.bones = {3, 5};
    m.settings[kPmeSettingKeyA] = 1;
    ASSERT_NE(PlaceModel({3, 0, 5}, {m}), 0u);
    GuestPtr<ModelMesh> source = LoadMesh(0);
    source->state7Flag = 0;
    EXPECT_EQ(source->kind, 3u);
    GuestPtr<ModelMesh> clone = NewMesh(copy_);
    CloneModelMesh(clone, source, 1);
    EXPECT_EQ(clone->kind, 3u);
    EXPECT_STREQ(clone->name, source->name);
    EXPECT_EQ(clone->storage.Address(), source->storage.Address());
    EXPECT_EQ(source->storage->referenceCount, 2u);
    EXPECT_EQ(clone->state7Flag, 0);
    EXPECT_EQ(clone->skinned, 1);
    EXPECT_EQ(clone->keyFlagA, 1);
    // Groups: same material index in the copy, the range scanned again.
    GuestPtr<MeshDrawGroup> g(GetPointerArrayEntryAt120(clone.Address(), 0));
    EXPECT_EQ(g->material, copyMaterials_[2]);
    EXPECT_EQ(uint32_t(g->mode), 4u);
    EXPECT_EQ(uint32_t(g->indexCount), 3u);
    EXPECT_EQ(uint32_t(g->minVertex), 0u);
    EXPECT_EQ(uint32_t(g->maxVertex), 1u);  // the stored range said 7
    // Bindings and bones on the copy's nodes of the same indices.
    ASSERT_EQ(WordCountOf(clone->bindings), 2u);
    EXPECT_EQ(GuestPtr<MeshNodeBinding>(Load32(clone->bindings.items.begin + 4))->node.Address(),
              ResolveNodeIndex(copy_, 4).Address());
    EXPECT_EQ(GetMeshBone(clone, 1).Address(), ResolveNodeIndex(copy_, 5).Address());
    EXPECT_EQ(clone->shaderKeyA, source->shaderKeyA);
    EXPECT_EQ(clone->shaderKeyB, source->shaderKeyB);
    // Releasing the source keeps the storage; the clone's release frees it.
    GuestPtr<GeometryStorage> storage = source->storage;
    ReleaseModelMesh(source.Address());
    EXPECT_FALSE(source->storage);
    EXPECT_EQ(storage->referenceCount, 1u);
    EXPECT_EQ(WordCountOf(source->bindings) + WordCountOf(source->bones) + WordCountOf(source->drawGroups), 0u);
    DestroyModelMesh(clone.Address());
    DestroyModelMesh(source.Address());
    // Without sharing the clone has no storage and no groups.
    GuestPtr<ModelMesh> second = LoadMesh(0);
    GuestPtr<ModelMesh> bare = NewMesh(copy_);
    CloneModelMesh(bare, second, 0);
    EXPECT_FALSE(bare->storage);
    EXPECT_EQ(WordCountOf(bare->drawGroups), 0u);
    EXPECT_EQ(WordCountOf(bare->bindings), 2u);
    DestroyModelMesh(bare.Address());
    DestroyModelMesh(second.Address());
}

TEST_F(MeshCopyTest, ReleaseFreesSkeletonsAndTheAuxBlock) {
    // Everything the mesh holds goes back to the heap: its storage with the
    // auxiliary copy, its bindings and a binding's skeleton with its bones.
    const uint32_t before = crt::GetHeapStats().blocksInUse;
    GuestPtr<ModelMesh> mesh(platform::OperatorNew(sizeof(ModelMesh)));
    ModelMeshConstruct(mesh, r());
    CreateMeshStorage(mesh, kGeometryHeap, 0x1, 1, 0, 0, 1, 0, 0);
    CopyGeometryAuxBlock(mesh->storage, Alloc(8), 8);
    GuestPtr<MeshNodeBinding> a = AddMeshNodeBinding(mesh, Node(1));
    AddMeshNodeBinding(mesh, Node(2));
    GuestPtr<MeshSkeleton> skeleton(platform::OperatorNew(sizeof(MeshSkeleton)));
    std::memset(HostPtr(skeleton.Address()), 0, sizeof(MeshSkeleton));
    platform::VectorAppendWord(GuestPtr<platform::WordVector>(skeleton.Address() + offsetof(MeshSkeleton, bones)),
                               Node(1).Address());
    a->skeleton = skeleton.Address();
    ReleaseModelMesh(mesh.Address());
    EXPECT_FALSE(mesh->storage);
    // A mesh without a storage only empties its lists.
    ReleaseModelMesh(mesh.Address());
    DestroyModelMesh(mesh.Address());
    platform::OperatorDelete(mesh.Address());
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, before);
}

}  // namespace
}  // namespace game::render::mesh_testing
