// Model instances: creation from a data file, the description's checks,
// teardown, bindings, materials, CPU skin copies and the sorted parts.
#include <cmath>

#include "game/render/instances/instance_skin.h"
#include "game/render/materials/param_block_shaders.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/image_constants.h"
#include "game/render/mesh/model_mesh.h"
#include "model_instance_fixture.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"
#include "support/log_capture.h"

namespace game::render::instance_testing {
namespace {

using loader_testing::ModelFilePlan;

// Three class routines of this module that only the image's class tables name:
// two return at once and write nothing; the third answers word +268 of its
// object.
TEST_F(InstanceTest, TheClassRoutinesReachedByAddressOnly) {
    const GuestAddress object = Alloc(0x200, 16);
    for (uint32_t i = 0; i < 0x200; i += 4) Store32(object + i, 0x10000000u + i);
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(EmptyInstanceRoutineA), GUEST_ADDRESS_OF(EmptyInstanceRoutineB)}) {
        CallGuest<void>(routine, object);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(GetInstanceWord268), object), 0x10000000u + 268);
    Store32(object + 268, 0xCAFEF00D);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(GetInstanceWord268), object), 0xCAFEF00Du);
}

TEST_F(InstanceTest, TwoEntriesLoadTheModelAndLeaveTheTablesEmpty) {
    const GuestAddress at = PlaceData(ModelFilePlan{}, VmpPlan{}, 2);
    EXPECT_EQ(Create(at), 1);
    EXPECT_TRUE(instance_->model);
    for (uint32_t offset = 12; offset <= 48; offset += 4) EXPECT_EQ(Load32(instance_.Address() + offset), 0u) << offset;
    EXPECT_EQ(GetInstancePartCount(instance_), 0u);
    EXPECT_EQ(GetInstancePartRecords(instance_), 0u);
}

TEST_F(InstanceTest, OnlyTheThreeLettersVmpAreAccepted) {
    for (const char* tag : {"VXP", "XMP", "VMQ"}) {
        VmpPlan plan;
        std::memcpy(plan.tag, tag, 3);
        const GuestAddress at = PlaceData(ModelFilePlan{}, plan);
        EXPECT_EQ(Create(at), 0) << tag;
        EXPECT_EQ(instance_->vmp.Address(), 0u) << tag;
        EXPECT_TRUE(instance_->model) << tag;  // loaded, kept until the instance goes
    }
}

TEST_F(InstanceTest, VersionsGateTheSections) {
    struct Case {
        uint32_t version;
        bool meshes, bindings, links, pointerBlock, skin;
    };
    for (const Case c : {Case{1, false, false, false, false, false}, Case{3, true, true, false, false, false},
                         Case{5, true, true, true, true, false}, Case{6, true, true, true, true, true}}) {
        VmpPlan plan;
        plan.version = c.version;
        plan.meshes[0].flags = kMeshSkinned;
        plan.meshes[0].vertices.assign(36, 0.0f);
        const GuestAddress at = PlaceData(ModelFilePlan{}, plan);
        ASSERT_EQ(Create(at), 1) << c.version;
        EXPECT_EQ(instance_->materialCount, 2u);
        EXPECT_EQ(instance_->meshCount != 0, c.meshes) << c.version;
        EXPECT_EQ(bool(instance_->bindings), c.bindings) << c.version;
        EXPECT_EQ(GetInstanceBindingCount(instance_), c.bindings ? 1u : 0u);
        EXPECT_EQ(bool(instance_->links), c.links) << c.version;
        EXPECT_EQ(instance_->textureAnims != 0, c.pointerBlock) << c.version;
        if (c.meshes) {
            EXPECT_EQ(bool(instance_->meshes[0].skin), c.skin) << c.version;
            EXPECT_EQ(instance_->meshes[0].drawableVertices != 0, !c.skin) << c.version;
            EXPECT_EQ(instance_->meshes[0].mesh.Address(), ElementListEntry(instance_->model, kMeshList, 0));
        }
        // The node table: both names found, inheritance switched off.
        EXPECT_EQ(GetInstancePartCount(instance_), 2u);
        GuestPtr<SceneNode> body(Load32(instance_->nodes));
        ASSERT_TRUE(body);
        EXPECT_EQ(std::string(body->name), "body");
        EXPECT_EQ(body->flags & kNodeInheritsTransform, 0u);
        // The word table is shared with the description.
        EXPECT_EQ(instance_->vmp->wordTable, instance_->words);
        DestroyModelInstance(instance_);
    }
}

TEST_F(InstanceTest, MaterialsReplaceTheModelsInTheirGroupsAndKeepTheirEntries) {
    const GuestAddress at = PlaceData(ModelFilePlan{}, VmpPlan{});
    ASSERT_EQ(Create(at), 1);
    GuestPtr<InstanceMaterial> m0(Load32(instance_->materials));
    EXPECT_EQ(m0->base.classWord, image::kInstanceMaterialClass);
    EXPECT_EQ(m0->entry.Address(), instance_->vmp.Address() + instance_->vmp->materialEntries);
    GuestPtr<ModelMesh> mesh(ElementListEntry(instance_->model, kMeshList, 0));
    GuestPtr<MeshDrawGroup> g0(Load32(mesh->drawGroups.items.begin));
    const int32_t source = ElementListIndex(instance_->model, kMaterialList, g0->material);
    ASSERT_GE(source, 0);
    EXPECT_EQ(g0->materialOverride, Load32(instance_->materials + 4 * uint32_t(source)));
}

TEST_F(InstanceTest, LinksFindTheirNodesAndItem) {
    VmpPlan plan;
    plan.links = {VmpLink{{"arm", "nope"}, 1}, VmpLink{{}, 0}};
    const GuestAddress at = PlaceData(ModelFilePlan{}, plan);
    ASSERT_EQ(Create(at), 1);
    const LinkSlot& a = instance_->links[0];
    GuestPtr<SceneNode> arm(a.nodes[0]);
    ASSERT_TRUE(arm);
    EXPECT_EQ(std::string(arm->name), "arm");
    EXPECT_EQ(a.nodes[1], 0u);
    EXPECT_EQ(a.script, instance_->vmp.Address() + instance_->vmp->itemStream + 16);
    const LinkSlot& b = instance_->links[1];
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(b.nodes[k] | b.meshes[k], 0u);
    EXPECT_EQ(b.script, instance_->vmp.Address() + instance_->vmp->itemStream);
}

TEST_F(InstanceTest, TeardownTwiceAndOnAClearedRecordIsHarmless) {
    DestroyModelInstance(instance_);
    const GuestAddress at = PlaceData(ModelFilePlan{}, VmpPlan{});
    ASSERT_EQ(Create(at), 1);
    const GuestAddress anims = instance_->textureAnims;
    DestroyModelInstance(instance_);
    DestroyModelInstance(instance_);
    for (uint32_t offset = 0; offset < 56; offset += 4)
        EXPECT_EQ(Load32(instance_.Address() + offset), offset == 44 ? anims : 0u) << offset;
}

// A second instance on one loaded description would add the block's address
// to the binding names again and share the scripts' state: refused, logged.
TEST_F(InstanceTest, ASecondCreationOnOneDescriptionIsRefused) {
    const GuestAddress at = PlaceData(ModelFilePlan{}, VmpPlan{});
    ASSERT_EQ(Create(at), 1);
    GuestPtr<VmpBindingRecord> record = instance_->bindings->record;
    const GuestAddress names = record->materialNames;
    guest::testing::LogCapture log("io");
    EXPECT_EQ(Create(at), 0);
    EXPECT_EQ(instance_->vmp.Address(), 0u);
    const auto lines = log.CategoryLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("already serves an instance"), std::string::npos);
    EXPECT_EQ(record->materialNames, names);  // the pointers were not moved again
}

TEST_F(InstanceTest, ADescriptionThatLeavesItsBytesIsRefused) {
    struct Case {
        const char* what;
        void (*change)(VmpPlan&);
    };
    const Case cases[] = {
        {"index past the vertices",
         [](VmpPlan& p) {
             p.meshes[0].flags = kMeshSkinned;
             p.version = 5;
             p.meshes[0].vertices.assign(36, 0.0f);
             p.meshes[0].indices = {0, 1, 3};
         }},
        {"plain index past the block",
         [](VmpPlan& p) {
             p.meshes[0].indices = {0, 1, 100000};
         }},
        {"link item past the stream", [](VmpPlan& p) { p.links[0].item = 2; }},
        {"item past the block",
         [](VmpPlan& p) {
             p.items[16] = 8;  // 1040 bytes from there
         }},
        {"binding name unterminated", [](VmpPlan& p) { p.bindings[0].materials = {std::string(40, 'x')}; }},
        {"mesh name unterminated", [](VmpPlan& p) { p.meshes[0].name = std::string(34, 'y'); }},
    };
    for (const Case& c : cases) {
        VmpPlan plan;
        c.change(plan);
        const std::vector<uint8_t> bytes = plan.Build();
        const GuestAddress block = PlaceBytes(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(ValidateVmpBlock(block, uint32_t(bytes.size())), 0u) << c.what;
    }
    const std::vector<uint8_t> good = VmpPlan{}.Build();
    EXPECT_EQ(ValidateVmpBlock(PlaceBytes(good.data(), uint32_t(good.size())), uint32_t(good.size())), 1u);
    EXPECT_EQ(ValidateVmpBlock(PlaceBytes(good.data(), 79), 79), 0u);
    // Binding records (whose name words the creation rewrites) lying over the
    // mesh records would change a checked vertex count afterwards.
    std::vector<uint8_t> overlap = good;
    std::memcpy(&overlap[40], &overlap[32], 4);
    EXPECT_EQ(ValidateVmpBlock(PlaceBytes(overlap.data(), uint32_t(overlap.size())), uint32_t(overlap.size())), 0u);

    // Window matrices (offset at +64, count x 64 bytes) must lie inside it.
    auto windowAt = [&](uint32_t offset, uint16_t count) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 4; ++k) bytes[64 + k] = uint8_t(offset >> (24 - 8 * k));
        bytes[62] = uint8_t(count >> 8), bytes[63] = uint8_t(count);
        return ValidateVmpBlock(PlaceBytes(bytes.data(), uint32_t(bytes.size())), uint32_t(bytes.size()));
    };
    const uint32_t size = uint32_t(good.size());
    EXPECT_EQ(windowAt(size - 64, 1), 1u);
    EXPECT_EQ(windowAt(size - 63, 1), 0u);
    EXPECT_EQ(windowAt(0, uint16_t(size / 64 + 1)), 0u);
    EXPECT_EQ(windowAt(0xFFFFFFC0u, 2), 0u);

    VmpPlan bad;
    bad.links[0].item = 5;
    const GuestAddress at = PlaceData(ModelFilePlan{}, bad);
    EXPECT_EQ(Create(at), 0);
    EXPECT_EQ(instance_->vmp.Address(), 0u);
}

TEST_F(InstanceTest, BindingsBorrowTexturesAndKeepNodePoses) {
    VmpPlan plan;
    plan.bindings = {VmpBinding{3, {"skin", "none"}, {"arm", "nope"}}, VmpBinding{14, {}, {}}, VmpBinding{5, {}, {}}};
    ModelFilePlan model;
    model.nodes[2].translation[0] = 4.0f;
    const GuestAddress at = PlaceData(model, plan);
    ASSERT_EQ(Create(at), 1);
    GuestPtr<InstanceBinding> b = GetInstanceBinding(instance_, 0);
    ASSERT_TRUE(b);
    // The name offsets are pointers now.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(b->record->materialNames))), "skin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(b->record->nodeNames))), "arm");
    GuestPtr<render::TextureSetHolder> holder(Load32(b->materialSlots));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->count, 1u);
    EXPECT_EQ(holder->borrowed, 1);
    EXPECT_EQ(Load32(b->materialSlots + 4), 0u);  // no such texture
    const GuestAddress found = b->nodePoses, missing = b->nodePoses + 32;
    EXPECT_FLOAT_EQ(LoadFloat(found + 0), 4.0f);
    EXPECT_FLOAT_EQ(LoadFloat(found + 4), 2.0f);
    EXPECT_FLOAT_EQ(LoadFloat(found + 12), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(found + 28), 0.0f);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(LoadFloat(missing + 4 * k), k == 3 || k == 7 ? 1.0f : 0.0f) << k;
    EXPECT_FALSE(GetInstanceBinding(instance_, 3));
    EXPECT_EQ(IsInstanceBindingIndexValid(instance_, 3), 0u);

    // Kind 3 runs its handler; 14 and a kind without a handler are skipped.
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress)> handler(0x82400000);
    Store32(kBindingHandlerTableAddress + 4 * 3, 0x82400000);
    RunInstanceBindings(instance_, 0x1234);
    ASSERT_EQ(handler.callCount(), 1u);
    EXPECT_EQ(std::get<0>(handler.calls()[0]), b.Address());
    EXPECT_EQ(std::get<1>(handler.calls()[0]), 0x1234u);
}

TEST_F(InstanceTest, LateCopyMaterialsWaitForTheLateStage) {
    VmpPlan plan;
    plan.materials = {{kMaterialLateCopy | kMaterialClearSelectors, 0}, {0, 0}};
    const GuestAddress at = PlaceData(ModelFilePlan{}, plan);
    ASSERT_EQ(Create(at), 1);
    GuestPtr<InstanceMaterial> m(Load32(instance_->materials));
    guest::testing::FakeRoutine bind(&BindParamBlockShaders);
    bind.Returns(1);
    Store8(kLateStageFlagAddress, 0);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(InstanceMaterialCopySurfaces), m, 0u, 0xFFFu, 0xFFFu), 0u);
    EXPECT_EQ(bind.callCount(), 0u);
    Store8(kLateStageFlagAddress, 1);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(InstanceMaterialCopySurfaces), m, 0u, 0xFFFu, 0xFFFu), 1u);
}

TEST_F(InstanceTest, BlendTypesSetTheirStates) {
    struct Case {
        uint32_t type, flags;
        int blending, alphaTest;
    };
    const Case cases[] = {{0, 0, 0, 0},  {0, 0x100, 0, 1}, {1, 0, 1, 0},   {2, 0x100, 1, 0},
                          {3, 0, 1, 0},  {4, 0, 1, 0},     {5, 0, 1, 0},   {6, 0, 1, 0},
                          {7, 0, -1, 0}, {9, 0, -1, 0},    {10, 0, -1, 0}, {11, 0, 1, 0}};
    GuestPtr<RenderDeviceWrapper> w = GraphicsRootRecord()->wrapper;
    for (const Case& c : cases) {
        GuestPtr<InstanceMaterial> m(Alloc(sizeof(InstanceMaterial), 16));
        GuestPtr<VmpMaterialEntry> e(Alloc(8));
        e->flags = c.flags;
        e->blendType = c.type;
        m->entry = e;
        SetCachedRenderState(w, 6, 2);
        SetCachedRenderState(w, 3, 1);
        ApplyInstanceMaterialBlend(m);
        const uint8_t blending = Load8(w.Address() + offsetof(RenderDeviceWrapper, byteStates) + 6);
        const uint8_t alpha = Load8(w.Address() + offsetof(RenderDeviceWrapper, byteStates) + 3);
        EXPECT_EQ(blending, c.blending < 0 ? 2 : c.blending) << c.type;
        EXPECT_EQ(alpha, c.alphaTest) << c.type;
    }
}

// ---- CPU skin copies and sorted parts ----

ModelFilePlan SkinnedModel(std::vector<uint16_t> indices) {
    ModelFilePlan plan;
    mesh_testing::MeshPlan& m = plan.meshes[0];
    m.format = 0x181;  // position, weights, blend indices
    m.vertexCount = 3;
    mesh_testing::Bytes v;
    for (uint32_t k = 0; k < 3; ++k)
        v.F32(float(k)).F32(0).F32(float(k + 1)).F32(1).F32(1).F32(0).F32(0).F32(0).U8(0).U8(3).U8(0).U8(0);
    m.vertices = v.b;
    m.indexCount = uint32_t(indices.size());
    mesh_testing::Bytes ib;
    for (uint16_t i : indices) ib.U16(i);
    m.indices = ib.b;
    m.groups = {{0, 0, 3, 4, 0, 2}};
    m.bones = {1};
    return plan;
}

TEST_F(InstanceTest, SkinCopiesTakeEachElementAtItsOwnSize) {
    VmpPlan plan;
    plan.meshes[0].flags = kMeshSkinned | kMeshDepthSorted;
    const GuestAddress at = PlaceData(SkinnedModel({0, 1, 2, 2, 1, 0}), plan);
    ASSERT_EQ(Create(at, 1), 1);
    GuestPtr<CpuSkinMesh> skin = instance_->meshes[0].skin;
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->vertexCount, 3u);
    const GuestAddress s1 = skin->sourceVertices + 64;
    EXPECT_FLOAT_EQ(LoadFloat(s1 + 0), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(s1 + 8), 2.0f);
    EXPECT_FLOAT_EQ(LoadFloat(s1 + 32), 1.0f);  // weight 0
    EXPECT_EQ(Load8(s1 + 48), 0);
    EXPECT_EQ(Load8(s1 + 49), 3);
    EXPECT_EQ(Load32(s1 + 16), 0u);  // no normal in the stream: zeros
    EXPECT_EQ(platform::VectorWordCount(skin->triangleOrder), 2u);
    EXPECT_EQ(Load32(skin->triangleOrder.begin), skin->triangles);
    GuestPtr<ModelMesh> mesh(ElementListEntry(instance_->model, kMeshList, 0));
    EXPECT_EQ(Load32(skin->boneMatrices), Load32(mesh->bones.items.begin) + offsetof(SceneNode, skinMatrix));
}

TEST_F(InstanceTest, SortedSkinPartsSkinKeyAndOrderTheirTriangles) {
    VmpPlan plan;
    plan.meshes[0].flags = kMeshSkinned | kMeshDepthSorted;
    plan.meshes[0].indices.assign(6, 0);
    const GuestAddress at = PlaceData(SkinnedModel({0, 0, 0, 2, 2, 2}), plan);
    ASSERT_EQ(Create(at, 1), 1);
    GuestPtr<InstanceMesh> part = instance_->meshes;
    GuestPtr<CpuSkinMesh> skin = part->skin;
    // Bone 0: a translation by (0, 0, 10).
    const GuestAddress live = Load32(skin->boneMatrices);
    ASSERT_NE(live, 0u);
    for (uint32_t k = 0; k < 16; ++k) StoreFloat(live + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    StoreFloat(live + 56, 10.0f);
    g_modelInstanceImageData.triangleKeyFactor = 1.0f;
    GuestPtr<RenderDeviceWrapper> w = GraphicsRootRecord()->wrapper;
    const float zw = LoadFloat(GetTransformMatrix(w, 1).Address() + 40);
    const float key = PrepareSortedPart(part);
    const GuestAddress d0 = skin->drawableVertices, d2 = skin->drawableVertices + 128;
    EXPECT_FLOAT_EQ(LoadFloat(d0 + 8), 11.0f);
    EXPECT_FLOAT_EQ(LoadFloat(d2 + 8), 13.0f);
    EXPECT_FLOAT_EQ(LoadFloat(d2 + 12), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(d2 + 28), 0.0f);
    // The bind matrices hold the rotation part only.
    EXPECT_FLOAT_EQ(LoadFloat(skin->bindMatrices + 56), 0.0f);
    const float k0 = 3 * zw * 11.0f, k1 = 3 * zw * 13.0f;
    EXPECT_NEAR(key, (k0 + k1) / 6.0f, 1e-4f);
    GuestPtr<SkinTriangle> first(Load32(skin->triangleOrder.begin));
    EXPECT_FLOAT_EQ(first->key, std::max(k0, k1));
}

TEST_F(InstanceTest, SkinTrianglesNamingMissingVerticesAreLeftOut) {
    VmpPlan plan;
    plan.meshes[0].flags = kMeshSkinned | kMeshDepthSorted;
    const GuestAddress at = PlaceData(SkinnedModel({0, 1, 2, 0, 1, 5}), plan);
    ASSERT_EQ(Create(at, 1), 1);
    GuestPtr<CpuSkinMesh> skin = instance_->meshes[0].skin;
    ASSERT_EQ(platform::VectorWordCount(skin->triangleOrder), 1u);
    EXPECT_EQ(Load32(skin->triangleOrder.begin), skin->triangles);
    PrepareSortedPart(instance_->meshes);  // reads only the vertices the copy has
}

TEST_F(InstanceTest, TrianglesSortByDescendingKey) {
    const GuestAddress tris = Alloc(36), order = Alloc(12);
    const float keys[3] = {1.0f, 3.0f, 2.0f};
    for (uint32_t i = 0; i < 3; ++i) StoreFloat(tris + 12 * i + 8, keys[i]), Store32(order + 4 * i, tris + 12 * i);
    SortTrianglesByKey(order, order + 12);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(LoadFloat(Load32(order + 4 * i) + 8), 3.0f - float(i));
}

TEST_F(InstanceTest, UnsortedAndEmptyPartsGetFixedKeys) {
    g_modelInstanceImageData.unsortedPartKey = 42.0f;
    GuestPtr<VmpMeshRecord> rec(Alloc(sizeof(VmpMeshRecord)));
    GuestPtr<InstanceMesh> part(Alloc(sizeof(InstanceMesh)));
    part->record = rec.Address();
    EXPECT_FLOAT_EQ(PrepareSortedPart(part), 42.0f);
    rec->flags = kMeshDepthSorted;
    for (uint32_t n : {0u, 1u, 2u}) {
        rec->indexCount = n;
        const float key = PrepareSortedPart(part);
        EXPECT_FALSE(std::isnan(key)) << n;
        EXPECT_FLOAT_EQ(key, 0.0f) << n;
    }
}

TEST_F(InstanceTest, PlainSortedPartsKeyTheirSourcePositions) {
    g_modelInstanceImageData.triangleKeyFactor = 2.0f;
    const GuestAddress vertices = Alloc(48), indices = Alloc(12);
    for (uint32_t i = 0; i < 3; ++i) StoreFloat(vertices + 16 * i + 8, float(i + 1)), Store32(indices + 4 * i, i);
    GuestPtr<VmpMeshRecord> rec(Alloc(sizeof(VmpMeshRecord)));
    rec->flags = kMeshDepthSorted;
    rec->indexCount = 3;
    GuestPtr<InstanceMesh> part(Alloc(sizeof(InstanceMesh)));
    part->record = rec.Address();
    part->indices = indices;
    part->sourceVertices = vertices;
    const float zw = LoadFloat(GetTransformMatrix(GraphicsRootRecord()->wrapper, 1).Address() + 40);
    EXPECT_NEAR(PrepareSortedPart(part), 2.0f * zw * 6.0f / 3.0f, 1e-5f);
}

}  // namespace
}  // namespace game::render::instance_testing
