// The per-frame work of a model instance against the device: its light set
// in the wrapper's lights, its node links' weights and the CPU-skinned draw
// through the frame's real primitive batch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../device/device_fixture.h"
#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/render/frame_globals.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/materials/param_block.h"
#include "game/render/model/scene_node.h"
#include "game/render/model_instance.h"
#include "game/render/instances/node_anim_script.h"
#include "game/render/device/primitives.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/device/transform_state.h"
#include "../materials/material_pass_recorder.h"

namespace game::render::device_testing {
namespace {

using framework::Float4;
using render::LightOutputBlock;

// ---- the light set ----------------------------------------------------------------------

class LightSetTest : public DeviceTest {
protected:
    LightSetTest() { RenderGlobalsBlock()->device = w().Address(); }
    static std::vector<float> Three(GuestAddress at) { return {LoadFloat(at), LoadFloat(at + 4), LoadFloat(at + 8)}; }
};

// Directions are unit axes, so the wrapper's normalising keeps them exact:
// the scale shows in the local lights' positions only.
TEST_F(LightSetTest, TheBlockFillsBothDirectionalAndBothLocalLightsAndTheAmbient) {
    StoreFloat(kLightDirectionScaleAddress, 2.0f);
    StoreFloat(image::kLocalLightDistance, -10.0f);
    StoreFloat(image::kLocalLightRange, 30.0f);
    GuestPtr<LightOutputBlock> set(Alloc(sizeof(LightOutputBlock), 16));
    std::memset(HostPtr(set.Address()), 0x7F, sizeof(LightOutputBlock));  // unread words stay garbage
    const Float4 axes[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        set->slotDirection[i] = axes[i];
        set->slotColour[i] = Float4{0.1f * (i + 1), 0.2f * (i + 1), 0.05f * (i + 1), 9.0f};
    }
    set->ambient = Float4{0.25f, 0.5f, 0.75f, 9.0f};
    for (uint32_t i = 0; i < 2; ++i) {
        SetDirLightEnabled(w(), i, 0);
        SetLocalLightEnabled(w(), i, 0);
    }
    ApplyLightSet(RenderGlobalsBlock(), set);
    for (uint32_t i = 0; i < 4; ++i) {
        const GuestPtr<DeviceLight> r = GetSlotRecord(w(), i);
        const Float4 c = set->slotColour[i];
        EXPECT_EQ(Three(r.Address() + offsetof(DeviceLight, colour)), (std::vector<float>{c.x, c.y, c.z})) << i;
        EXPECT_EQ(Three(r.Address() + offsetof(DeviceLight, direction)),
                  (std::vector<float>{axes[i].x, axes[i].y, axes[i].z}))
            << i;
    }
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(GetDirLightEnabled(w(), k), 1u) << k;
        EXPECT_EQ(GetLocalLightEnabled(w(), k), 1u) << k;
        EXPECT_EQ(GetLocalLightRange(w(), k), 30.0f) << k;
        const Float4 d = axes[2 + k];
        EXPECT_EQ(Three(GetLocalLightDirection(w(), k)), (std::vector<float>{d.x, d.y, d.z})) << k;
        // The position is the scaled direction times the distance.
        EXPECT_EQ(Three(GetLocalLightPosition(w(), k)), (std::vector<float>{-20.0f * d.x, -20.0f * d.y, -20.0f * d.z}))
            << k;
    }
    EXPECT_EQ(static_cast<float>(ts().ambient[0]), 0.25f);
    EXPECT_EQ(static_cast<float>(ts().ambient[1]), 0.5f);
    EXPECT_EQ(static_cast<float>(ts().ambient[2]), 0.75f);
}

// Directions of any length, a falloff in each local light and directional
// light 1 the shadow light: the set leaves the wrapper (every light record,
// the change word) and the shader parameters' change bytes exactly as the
// run of setters does, one light after the other.
TEST_F(LightSetTest, LeavesTheDeviceAsTheRunOfSettersDoes) {
    StoreFloat(kLightDirectionScaleAddress, 0.9f);
    StoreFloat(image::kLocalLightDistance, 50.0f);
    StoreFloat(image::kLocalLightRange, 200.0f);
    GuestPtr<LightOutputBlock> set(Alloc(sizeof(LightOutputBlock), 16));
    for (uint32_t i = 0; i < 48; ++i)
        StoreFloat(set.Address() + 4 * i, 0.1f * static_cast<float>((i * 7) % 11) - 0.43f);
    set->slotDirection[1] = Float4{1.0e-8f, 0.0f, 0.0f, 0.0f};  // below the guard: a zero direction
    w()->shadowSetup->lightIndex = 1;
    for (uint32_t k = 0; k < 2; ++k) SetLocalLightFalloff(w(), k, 0.3f + 0.2f * static_cast<float>(k));
    ClearChangeBytes();
    auto bytes = [](GuestAddress at, size_t size) {
        const auto* h = static_cast<const uint8_t*>(HostPtr(at));
        return std::vector<uint8_t>(h, h + size);
    };
    const std::vector<uint8_t> before = bytes(w().Address(), sizeof(RenderDeviceWrapper));

    const float k1 = 0.9f, k2 = 50.0f;
    const GuestAddress d = Alloc(16), p = Alloc(16);
    auto scaled = [&](GuestAddress out, float k, GuestAddress v) {
        for (uint32_t c = 0; c < 3; ++c) StoreFloat(out + 4 * c, k * LoadFloat(v + 4 * c));
    };
    const GuestAddress directions = set.Address() + offsetof(LightOutputBlock, slotDirection);
    const GuestAddress colours = set.Address() + offsetof(LightOutputBlock, slotColour);
    for (uint32_t i = 0; i < 2; ++i) {
        SetDirLightEnabled(w(), i, 1);
        scaled(d, k1, directions + 16 * i);
        SetDirLightDirection(w(), i, d);
        SetDirLightColour(w(), i, colours + 16 * i);
    }
    for (uint32_t k = 0; k < 2; ++k) {
        SetLocalLightEnabled(w(), k, 1);
        scaled(d, k1, directions + 16 * (2 + k));
        SetLocalLightDirection(w(), k, d);
        scaled(p, k2, d);
        SetLocalLightPosition(w(), k, p);
        SetLocalLightRange(w(), k, 200.0f);
        SetLocalLightColour(w(), k, colours + 16 * (2 + k));
    }
    for (uint32_t c = 0; c < 3; ++c)
        ts().ambient[c] = LoadFloat(set.Address() + offsetof(LightOutputBlock, ambient) + 4 * c);
    const std::vector<uint8_t> bySetters = bytes(w().Address(), sizeof(RenderDeviceWrapper));
    const std::vector<uint8_t> settersChanges = bytes(sp().Address() + 1536, 6);
    ASSERT_NE(bySetters, before);

    std::memcpy(HostPtr(w().Address()), before.data(), before.size());
    ClearChangeBytes();
    ApplyLightSet(RenderGlobalsBlock(), set);
    EXPECT_EQ(bytes(w().Address(), sizeof(RenderDeviceWrapper)), bySetters);
    EXPECT_EQ(bytes(sp().Address() + 1536, 6), settersChanges);
    EXPECT_NE(ts().changeWord & kLightFacingStale, 0u);
    EXPECT_NE(ts().changeWord & kLocalLightChanged, 0u);
}

// ---- node link weights ------------------------------------------------------------------

// One link of one node on a mesh of one draw group whose override material
// has the given blend type; its script is a window-light test whose result
// is the weight: the factor itself (0.5), the snap value below the threshold
// (-1), or a failure for want of any lit window (0).
class LinkWeightTest : public DeviceTest {
protected:
    LinkWeightTest() {
        g_nodeScriptImageData = NodeScriptImageData{};
        g_nodeScriptImageData.levelScale = 1.0f / 255.0f;
        g_nodeScriptImageData.smoothingRate = 1.0f;
        g_nodeScriptImageData.levelQuantum = 255.0f;
        g_nodeScriptImageData.snapThreshold = 0.01f;
        g_nodeScriptImageData.snapValue = -1.0f;
        instance_ = GuestPtr<ModelInstance>(Alloc(sizeof(ModelInstance)));
        vmp_ = GuestPtr<VmpBlock>(Alloc(sizeof(VmpBlock)));
        vmp_->linkCount = 1;
        instance_->vmp = vmp_;
        links_ = GuestPtr<LinkSlot>(Alloc(sizeof(LinkSlot)));
        instance_->links = links_;
        script_ = Alloc(64);
        instance_->itemStreamEnd = script_ + 64;
        node_ = GuestPtr<SceneNode>(Alloc(sizeof(SceneNode), 16));
        mesh_ = GuestPtr<ModelMesh>(Alloc(sizeof(ModelMesh)));
        group_ = GuestPtr<MeshDrawGroup>(Alloc(sizeof(MeshDrawGroup)));
        const GuestAddress groups = Alloc(4);
        Store32(groups, group_.Address());
        mesh_->drawGroups.items.begin = groups;
        mesh_->drawGroups.items.end = groups + 4;
        mesh_->drawGroups.items.capacity = groups + 4;
        base_ = Alloc(sizeof(ParamBlockObject));
        override_ = GuestPtr<InstanceMaterial>(Alloc(sizeof(InstanceMaterial)));
        entry_ = GuestPtr<VmpMaterialEntry>(Alloc(sizeof(VmpMaterialEntry)));
        override_->entry = entry_;
        context_ = GuestPtr<EnvironmentContext>(Alloc(sizeof(EnvironmentContext)));
        const GuestAddress window = Alloc(12), factors = Alloc(8);
        Store16(window + 2, 2);
        Store32(window + 8, factors);
        StoreFloat(factors + 0, 0.5f);
        StoreFloat(factors + 4, 0.0f);
        context_->windowBlock = window;
    }
    static float Alpha(GuestAddress material) { return LoadFloat(material + offsetof(ParamBlockObject, colour0) + 12); }

    GuestPtr<ModelInstance> instance_;
    GuestPtr<VmpBlock> vmp_;
    GuestPtr<LinkSlot> links_;
    GuestAddress script_ = 0, base_ = 0;
    GuestPtr<SceneNode> node_;
    GuestPtr<ModelMesh> mesh_;
    GuestPtr<MeshDrawGroup> group_;
    GuestPtr<InstanceMaterial> override_;
    GuestPtr<VmpMaterialEntry> entry_;
    GuestPtr<EnvironmentContext> context_;
};

TEST_F(LinkWeightTest, ZeroHidesAHalfShowsAsAlphaAndMinusOneShowsOnlyUnblendedMaterials) {
    struct Case {
        const char* what;
        int window;  // the window factor the script reads, -1 for none
        bool withOverride;
        uint32_t blendType;
        bool active;
        float baseAlpha, overrideAlpha;
    };
    const Case cases[] = {
        {"0 hides", -1, true, 0, false, 7.0f, 7.0f},
        {"0.5 onto the override", 0, true, 3, true, 7.0f, 0.5f},
        {"0.5 onto the material without one", 0, false, 3, true, 0.5f, 7.0f},
        {"-1 unblended", 1, true, 0, true, 7.0f, 1.0f},
        {"-1 blended", 1, true, 4, false, 7.0f, 1.0f},
        {"-1 without an override", 1, false, 0, false, 7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        std::memset(HostPtr(node_.Address()), 0, sizeof(SceneNode));
        for (int i = 0; i < 4; ++i) node_->localMatrix.m[i][i] = 1.0f;
        SetObjectFlagBit0(node_, c.active ? 0 : 1);  // the opposite of the outcome
        std::memset(HostPtr(links_.Address()), 0, sizeof(LinkSlot));
        links_->nodes[0] = node_.Address();
        links_->meshes[0] = mesh_.Address();
        links_->script = script_;
        std::memset(HostPtr(script_), 0, 64);
        Store8(script_, kScriptWindowLight);
        Store8(script_ + 2, c.window == -1 ? 0 : 1);  // index count
        Store8(script_ + 4, static_cast<uint8_t>(c.window == -1 ? 0 : c.window));
        Store8(script_ + 16, kScriptEnd);
        group_->material = base_;
        group_->materialOverride = c.withOverride ? override_.Address() : 0u;
        entry_->blendType = c.blendType;
        StoreFloat(base_ + offsetof(ParamBlockObject, colour0) + 12, 7.0f);
        StoreFloat(override_.Address() + offsetof(ParamBlockObject, colour0) + 12, 7.0f);
        UpdateInstanceLinks(instance_, context_);
        EXPECT_EQ((node_->flags & kNodeActive) != 0, c.active) << c.what;
        EXPECT_EQ(Alpha(base_), c.baseAlpha) << c.what;
        EXPECT_EQ(Alpha(override_.Address()), c.overrideAlpha) << c.what;
    }
}

// ---- the CPU-skinned draw ---------------------------------------------------------------

// The frame's buffer set of real primitive objects in user memory; object 2
// (positions, colours, normals, texture coordinates: 56 bytes a vertex) takes
// the skin's batch, with the capacity the case gives. Draws reach the
// recording device.
class PartDrawTest : public DeviceTest {
protected:
    static constexpr uint32_t kSkinFormat = 0x0F;

    void Prepare(uint32_t capacity) {
        GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
        g->device = w().Address();
        g->currentSet = 0;
        g->passOpen = 1;
        Activate();
        Store32(image::kVerticesPerPrimitive + 8 * 4, 3);  // triangle list: 3 per primitive
        Store32(image::kVerticesPerPrimitive + 8 * 4 + 4, 0);
        const GuestAddress set = Alloc(kBatchObjectCount * sizeof(PrimitiveObject), 16);
        g->bufferSets[0] = set;
        g->bufferSets[1] = 0;
        for (uint32_t i = 0; i < kBatchObjectCount; ++i)
            MaterialPassRecorder::Make(set + i * sizeof(PrimitiveObject), i == 2 ? capacity : 16u,
                                       i == 2 ? kSkinFormat : 0x03u, 0);
        batch_ = GuestPtr<PrimitiveObject>(set + 2 * sizeof(PrimitiveObject));
        ASSERT_EQ(static_cast<uint32_t>(batch_->stride), 56u);

        // Four skinned vertices, every float of them distinct.
        skin_ = GuestPtr<CpuSkinMesh>(Alloc(sizeof(CpuSkinMesh)));
        skin_->vertexCount = 4;
        skin_->drawableVertices = Alloc(4 * kSkinVertexSize, 16);
        for (uint32_t i = 0; i < 4 * kSkinVertexSize / 4; ++i)
            StoreFloat(skin_->drawableVertices + 4 * i, static_cast<float>(i) + 0.5f);
        // Triangles in drawing order: the second names vertex 4, past the
        // copy; the third is no triangle at all.
        const uint16_t corners[3][3] = {{0, 1, 2}, {1, 2, 4}, {3, 2, 0}};
        const GuestAddress triangles = Alloc(3 * sizeof(SkinTriangle));
        const GuestAddress order = Alloc(4 * 4);
        for (uint32_t t = 0; t < 3; ++t)
            for (uint32_t c = 0; c < 3; ++c) Store16(triangles + sizeof(SkinTriangle) * t + 2 * c, corners[t][c]);
        Store32(order + 0, triangles);
        Store32(order + 4, triangles + sizeof(SkinTriangle));
        Store32(order + 8, 0);
        Store32(order + 12, triangles + 2 * sizeof(SkinTriangle));
        skin_->triangles = triangles;
        skin_->triangleOrder.begin = order;
        skin_->triangleOrder.end = order + 16;
        skin_->triangleOrder.capacity = order + 16;
        part_ = GuestPtr<InstanceMesh>(Alloc(sizeof(InstanceMesh)));
        part_->mesh = GuestPtr<ModelMesh>(Alloc(sizeof(ModelMesh)));
        part_->skin = skin_;
        d3d::ClearRecords();
    }

    // The batch vertex of skin vertex `i`: position, colour (the skin's
    // +32), normal (its +16), texture coordinates.
    std::vector<uint8_t> BatchVertex(uint32_t i) const {
        const uint8_t* src = HostPtr(skin_->drawableVertices + kSkinVertexSize * i);
        std::vector<uint8_t> v(56);
        std::memcpy(v.data(), src, 16);
        std::memcpy(v.data() + 16, src + 32, 16);
        std::memcpy(v.data() + 32, src + 16, 16);
        std::memcpy(v.data() + 48, src + 48, 8);
        return v;
    }

    GuestPtr<PrimitiveObject> batch_;
    GuestPtr<CpuSkinMesh> skin_;
    GuestPtr<InstanceMesh> part_;
};

// Six vertices fit exactly: the triangle past the copy was not counted, and
// its vertices are neither copied nor drawn.
TEST_F(PartDrawTest, TrianglesNamingAVertexPastTheCopyAreLeftOut) {
    Prepare(6);
    EXPECT_EQ(DrawPartSlot(part_), 1u);
    ASSERT_EQ(d3d::Draws().size(), 1u);
    const d3d::DrawRecord& draw = d3d::Draws()[0];
    EXPECT_TRUE(draw.inlineVertices);
    EXPECT_EQ(draw.primitiveType, 4u);
    EXPECT_EQ(draw.count, 6u);
    std::vector<uint8_t> want;
    for (uint32_t i : {0u, 1u, 2u, 3u, 2u, 0u}) {
        const std::vector<uint8_t> v = BatchVertex(i);
        want.insert(want.end(), v.begin(), v.end());
    }
    EXPECT_EQ(draw.vertices, want);
    // The batch memory holds the same copy, and the batch moved on.
    EXPECT_EQ(std::memcmp(HostPtr(batch_->vertexData), want.data(), want.size()), 0);
    EXPECT_EQ(static_cast<uint32_t>(batch_->firstVertex), 6u);
    // Unlit and without depth writes; the pass is open again afterwards.
    EXPECT_EQ(batch_->byte066, 0);
    EXPECT_EQ(batch_->byte065, 1);
    EXPECT_EQ(static_cast<uint32_t>(RenderGlobalsBlock()->passOpen), 1u);
}

TEST_F(PartDrawTest, WithNoRoomInTheBatchNothingIsDrawn) {
    Prepare(5);
    const std::vector<uint8_t> before(HostPtr(batch_->vertexData), HostPtr(batch_->vertexData) + 5 * 56);
    EXPECT_EQ(DrawPartSlot(part_), 1u);
    EXPECT_TRUE(d3d::Draws().empty());
    EXPECT_EQ(std::memcmp(HostPtr(batch_->vertexData), before.data(), before.size()), 0);
    EXPECT_EQ(static_cast<uint32_t>(batch_->firstVertex), 0u);
    EXPECT_EQ(static_cast<int32_t>(RenderGlobalsBlock()->batchCount), 0);
    EXPECT_EQ(static_cast<uint32_t>(RenderGlobalsBlock()->passOpen), 1u);
}

}  // namespace
}  // namespace game::render::device_testing
