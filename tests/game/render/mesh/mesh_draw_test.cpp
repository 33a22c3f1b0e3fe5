// Drawing a model's meshes: the per-mesh set-up by render mode and blend
// kind, the group draws with their material selection, the binding queues,
// the group-major draw of mode 1, and one loaded model drawn in all four
// render modes through the recording device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "game/records/image_constants.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/model_instance.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/mesh_draw.h"
#include "game/render/mesh/model_draw.h"
#include "game/render/model/morph_targets.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/platform/memory.h"
#include "../model/model_loader_fixture.h"
#include "standins/graphics/d3d.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"

namespace {
std::atomic<long> g_drawFrameAllocations{0};
}  // namespace

namespace game::render::mesh_draw_frame_testing {

// The allocation hook of the frame run: counts, and hands out nothing.
GuestAddress CountingDrawFrameAllocation(uint32_t, uint32_t) {
    g_drawFrameAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingDrawFrameAllocation);

// The materials' shader binding and application for the frame run (fakes
// record every call on the host): binding always succeeds; application
// writes the node's first matrix row as constant id 0.
uint8_t BindDrawFrameShaders(GuestAddress, GuestAddress, uint32_t, uint32_t) { return 1; }
GUEST_ROUTINE(BindDrawFrameShaders);

void ApplyDrawFrameMaterial(GuestAddress, GuestAddress, GuestAddress node) {
    if (node != 0) SetShaderConstantVec4(0, node + offsetof(SceneNode, worldMatrix));
}
GUEST_ROUTINE(ApplyDrawFrameMaterial);

}  // namespace game::render::mesh_draw_frame_testing

namespace game::render::testing {
namespace {

using guest::testing::FakeRoutine;
using loader_testing::LoaderTest;
using loader_testing::ModelFilePlan;

constexpr GuestAddress kBindShadersAt = 0x82FF0000;
constexpr GuestAddress kApplyMaterialAt = 0x82FF0010;
constexpr float kAlphaReference = 0.25f;

class MeshDrawTest : public LoaderTest {
protected:
    MeshDrawTest() {
        // The default model (two meshes of two groups, a morph set, a detail
        // group), seen by a camera at z = 20 looking at the origin.
        r_ = LoadDefaultModelInView();
        // Every sphere counts as in view (mode 1 would test the shadow box).
        w()->byteStates[kStateVisibilityTest] = 0;
        // The materials' shader binding (slot 6) and application (slot 7).
        Store32(image::kMaterialBaseClass + 4 * kParamBlockSlotBindShaders, kBindShadersAt);
        Store32(image::kMaterialBaseClass + 4 * kParamBlockSlotAfterBind, kApplyMaterialAt);
        bind_.Returns(1);
        StoreFloat(kMeshAlphaReferenceAddress, kAlphaReference);
        StoreFloat(kMeshOneAddress, 1.0f);
        StoreFloat(kMeshZeroAddress, 0.0f);
        Store32(image::kMode1ShaderKeyMaskA, 0x0000FFFF);
        Store32(image::kMode1ShaderKeyMaskB, 0xFF00FF00);
        for (uint32_t i = 0; i < 2; ++i) {
            Mesh(i)->passMode0 = 1, Mesh(i)->passMode1 = 1, Mesh(i)->passMode2 = 1;
            Mesh(i)->shaderKeyA = 0x12345678u + i, Mesh(i)->shaderKeyB = 0x9ABCDEF0u;
            // Triangle lists: one triangle per group.
            for (uint32_t g = 0; g < 2; ++g) Group(i, g)->mode = 0;
        }
    }
    GuestPtr<ModelMesh> Mesh(uint32_t i) const { return GuestPtr<ModelMesh>(Entry(r_, kMeshList, int32_t(i))); }
    GuestPtr<MeshNodeBinding> Binding(uint32_t mesh, uint32_t i = 0) const {
        return GuestPtr<MeshNodeBinding>(Load32(Mesh(mesh)->bindings.items.begin + 4 * i));
    }
    GuestPtr<MeshDrawGroup> Group(uint32_t mesh, uint32_t i) const {
        return GuestPtr<MeshDrawGroup>(Load32(Mesh(mesh)->drawGroups.items.begin + 4 * i));
    }
    // Queues mesh `i` for the current pass class as the collection does.
    void Queue(uint32_t i) {
        RefreshModelResource(r_);
        SetNodeShown(Node(r_, 1), 1), SetNodeShown(Node(r_, 3), 1);
        ASSERT_EQ(CollectMeshForPass(Mesh(i), 1), 1u);
    }
    void Mode(uint32_t mode) {
        w()->renderMode = mode;
        Store8(w().Address() + 255, 1);
    }

    GuestPtr<ModelResource> r_;
    FakeRoutine<uint8_t(GuestAddress, GuestAddress, uint32_t, uint32_t)> bind_{kBindShadersAt};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> apply_{kApplyMaterialAt};
};

TEST_F(MeshDrawTest, MeshesOfKindsZeroTwoAndFourOrNotQueuedAreNotDrawn) {
    Mode(0);
    Queue(0);
    for (uint32_t kind : {0u, 2u, 4u}) {
        Mesh(0)->kind = kind;
        EXPECT_EQ(BeginMeshDraw(Mesh(0)), 0u) << kind;
        EXPECT_EQ(BeginMeshDrawMode1(Mesh(0)), 0u) << kind;
    }
    Mesh(0)->kind = kMeshKindSingle;
    // Not queued for this class: 0 before the binding word is touched.
    Mesh(0)->queuedThisFrame[0] = 0;
    Mesh(0)->drawnBinding = 0x1234;
    EXPECT_EQ(BeginMeshDraw(Mesh(0)), 0u);
    EXPECT_EQ(Mesh(0)->drawnBinding, 0x1234u);
    // An invisible binding of a single mesh is not drawn; a morph mesh's is.
    Mesh(0)->queuedThisFrame[0] = 1;
    Binding(0)->visible = 0;
    EXPECT_EQ(BeginMeshDraw(Mesh(0)), 0u);
    EXPECT_EQ(Mesh(0)->drawnBinding, Binding(0).Address());
    Mesh(0)->kind = kMeshKindMorph;
    EXPECT_EQ(BeginMeshDraw(Mesh(0)), 1u);
}

TEST_F(MeshDrawTest, TheSetUpSendsTheNodeTransformsExceptForSeveralBindings) {
    Mode(0);
    Queue(0);
    GuestPtr<SceneNode> node = Binding(0)->node;
    GuestPtr<GeometryStorage> storage = Mesh(0)->storage;
    // Positions as plain floats (type 6): the node's world matrix as it is.
    storage->typeCodes[0] = 6;
    for (uint32_t k = 0; k < 16; ++k) node->worldMatrix.m[k / 4][k % 4] = float(k + 1);
    for (uint32_t k = 0; k < 16; ++k) node->drawWorldMatrix.m[k / 4][k % 4] = float(100 + k);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    for (uint32_t k = 0; k < 16; ++k) {
        EXPECT_FLOAT_EQ(ts().slots[0].m[k / 4][k % 4], float(k + 1));
        EXPECT_FLOAT_EQ(ts().slots[4].m[k / 4][k % 4], float(100 + k));
    }
    EndMeshDraw(Mesh(0));
    // Packed positions (type 5): the decode matrix (a scale by 2) first.
    storage->typeCodes[0] = 5;
    for (uint32_t k = 0; k < 16; ++k) storage->decodeMatrix.m[k / 4][k % 4] = k % 5 == 0 ? 2.0f : 0.0f;
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(ts().slots[0].m[k / 4][k % 4], 2.0f * float(k + 1)) << k;
    EndMeshDraw(Mesh(0));
    // Several bindings (kind 3): no transform in the set-up.
    for (uint32_t k = 0; k < 16; ++k) ts().slots[0].m[k / 4][k % 4] = -1.0f;
    Mesh(0)->kind = kMeshKindMulti;
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    EXPECT_FLOAT_EQ(ts().slots[0].m[0][0], -1.0f);
}

struct BlendCase {
    uint32_t blendKind;
    uint32_t colourOp;  // the blend op after the set-up (0xFF: unchanged)
    uint32_t factors[4];
};

TEST_F(MeshDrawTest, RenderStatesFollowTheModeAndTheBlendKind) {
    Queue(0);
    Mode(0);
    ModelMesh& m = *Mesh(0);
    m.state7Flag = 1, m.state8Flag = 1, m.state2Flag = 1, m.cachedStateFlag = 1, m.alphaChoice = 1;
    m.colourWrite[0] = 1, m.colourWrite[1] = 0, m.colourWrite[2] = 1, m.colourWrite[3] = 0;
    const BlendCase cases[] = {
        {0, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {1, 0, {6, 7, 1, 7}},
        {2, 0, {6, 1, 1, 1}},
        {3, 4, {6, 1, 1, 1}},
        {4, 0, {0, 4, 1, 1}},
        {5, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.blendKind);
        m.blendKind = c.blendKind;
        w()->blendOp = 0xFF;
        for (auto& f : w()->blendFactors) f = 0xFF;
        w()->byteStates[6] = 0xEE;
        ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
        EXPECT_EQ(w()->blendOp, c.colourOp);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(w()->blendFactors[k], c.factors[k]);
        EXPECT_EQ(w()->byteStates[6], c.blendKind == 0 ? 0 : c.blendKind <= 4 ? 1 : 0xEE);
        EXPECT_EQ(w()->byteStates[7], 1);
        EXPECT_EQ(w()->byteStates[8], 1);
        EXPECT_EQ(w()->byteStates[3], 1);
        EXPECT_EQ(w()->byteStates[2], 1);
        EXPECT_EQ(w()->byteStates[1], 1);  // state 1 = (byte +144 == 0)
        EXPECT_EQ(w()->depthWrite, 1);
        EXPECT_EQ(w()->depthFunc, 4u);
        EXPECT_EQ(std::vector<uint8_t>(w()->colourWrite, w()->colourWrite + 4), (std::vector<uint8_t>{1, 0, 1, 0}));
        EndMeshDraw(Mesh(0));
    }
    // Mode 2: states 7 and 8 off, the rest as in mode 0.
    Mode(2);
    Queue(0);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    EXPECT_EQ(w()->byteStates[7], 0);
    EXPECT_EQ(w()->byteStates[8], 0);
    EndMeshDraw(Mesh(0));
    // Mode 3 ignores the blend kind and the colour enables.
    Mode(3);
    Queue(0);
    m.blendKind = 4;
    m.state1Flag = 1;
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    EXPECT_EQ(std::vector<uint8_t>(w()->colourWrite, w()->colourWrite + 4), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(w()->blendFactors[0], 6u);
    EXPECT_EQ(w()->blendFactors[1], 7u);
    EXPECT_EQ(w()->byteStates[6], 1);
    EXPECT_EQ(w()->depthFunc, 6u);
    EXPECT_EQ(w()->alphaFunc, 6u);
    EXPECT_FLOAT_EQ(w()->alphaRef, kAlphaReference);
    EXPECT_EQ(w()->byteStates[1], 0);
    EndMeshDraw(Mesh(0));
    // Mode 1 through the ordinary set-up: only state 1.
    Mode(1);
    Queue(0);
    m.state1Flag = 0;
    const std::vector<uint8_t> before(w()->byteStates, w()->byteStates + kByteStateCount);
    w()->byteStates[1] = 0;
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    std::vector<uint8_t> after(w()->byteStates, w()->byteStates + kByteStateCount);
    EXPECT_EQ(after[1], 1);
    after[1] = before[1];
    EXPECT_EQ(after, before);
}

TEST_F(MeshDrawTest, TheModeOneSetUpTestsTheNodeAndMasksTheKeys) {
    Mode(1);
    Queue(0);
    // A single group: its material is chosen with the masked keys.
    const GuestAddress material = Group(0, 0)->material;
    const uint32_t groups = platform::VectorWordCount(Mesh(0)->drawGroups.items);
    Mesh(0)->drawGroups.items.end = Mesh(0)->drawGroups.items.begin + 4;
    Mesh(0)->alphaSwitch = 1;
    ASSERT_EQ(BeginMeshDrawMode1(Mesh(0)), 1u);
    ASSERT_EQ(bind_.callCount(), 1u);
    EXPECT_EQ(bind_.calls()[0],
              std::make_tuple(material, Mesh(0).Address(), (0x12345678u & 0xFFFFu), 0x9ABCDEF0u & 0xFF00FF00u));
    EXPECT_EQ(Mesh(0)->appliedMaterial, material);
    EXPECT_EQ(Mesh(0)->appliedGroup, 0);
    EXPECT_EQ(w()->byteStates[3], 1);
    EXPECT_EQ(w()->alphaFunc, 6u);
    EXPECT_EQ(w()->byteStates[6], 0);
    // A refusing material clears the selection.
    bind_.Returns(0);
    EXPECT_EQ(BeginMeshDrawMode1(Mesh(0)), 0u);
    EXPECT_EQ(Mesh(0)->drawnBinding, 0u);
    EXPECT_EQ(Mesh(0)->appliedGroup, -1);
    EXPECT_EQ(Mesh(0)->appliedMaterial, 0u);
    bind_.Returns(1);
    // The node's active bits decide, not the binding's visible byte.
    Mesh(0)->drawGroups.items.end = Mesh(0)->drawGroups.items.begin + 4 * groups;
    GuestPtr<SceneNode> node = Binding(0)->node;
    Binding(0)->visible = 0;
    EXPECT_EQ(BeginMeshDrawMode1(Mesh(0)), 1u);
    node->flags = node->flags & ~kNodeAncestorsActive;
    EXPECT_EQ(BeginMeshDrawMode1(Mesh(0)), 0u);
}

TEST_F(MeshDrawTest, AGroupSelectsItsMaterialOnceUntilTheSelectionIsCleared) {
    Mode(0);
    Queue(0);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);  // two groups: no selection yet
    EXPECT_EQ(bind_.callCount(), 0u);
    EXPECT_EQ(Mesh(0)->appliedGroup, -1);
    const GuestAddress world = Binding(0)->node.Address() + offsetof(SceneNode, worldMatrix);
    EXPECT_EQ(DrawMeshGroup(Mesh(0), 1, world), 1u);  // 3 indices, a list
    EXPECT_EQ(bind_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(bind_.calls()[0]), GuestAddress(Group(0, 1)->material));
    EXPECT_EQ(Mesh(0)->appliedGroup, 1);
    EXPECT_EQ(DrawMeshGroup(Mesh(0), 1, world), 1u);
    EXPECT_EQ(bind_.callCount(), 1u);  // the same group: no new selection
    // The application gets the drawn binding's node.
    ASSERT_EQ(apply_.callCount(), 2u);
    EXPECT_EQ(apply_.calls()[1],
              std::make_tuple(GuestAddress(Group(0, 1)->material), Mesh(0).Address(), Binding(0)->node.Address()));
    // An override material replaces the group's own.
    SetDrawGroupOverride(Mesh(0), -1, Group(0, 0)->material);
    EXPECT_EQ(Group(0, 1)->materialOverride, Group(0, 0)->material);
    EXPECT_EQ(DrawMeshGroup(Mesh(0), 0, world), 1u);
    EXPECT_EQ(std::get<0>(bind_.calls().back()), GuestAddress(Group(0, 0)->material));
    SetDrawGroupOverride(Mesh(0), 1, 0);
    EXPECT_EQ(Group(0, 1)->materialOverride, 0u);
    SetDrawGroupOverride(Mesh(0), 7, 0x1234);  // past the list: nothing
    // Past the groups, or a group without indices: nothing drawn.
    EXPECT_EQ(DrawMeshGroup(Mesh(0), 2, world), 0u);
    Group(0, 1)->indexCount = 0;
    EXPECT_EQ(DrawMeshGroup(Mesh(0), 1, world), 0u);
    // The end clears the selection.
    EndMeshDraw(Mesh(0));
    EXPECT_EQ(Mesh(0)->drawnBinding, 0u);
    EXPECT_EQ(Mesh(0)->appliedGroup, -1);
    EXPECT_EQ(Mesh(0)->appliedMaterial, 0u);
}

TEST_F(MeshDrawTest, TheAlphaComparisonFollowsTheLinkedMaterial) {
    Mode(0);
    Queue(0);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    GuestPtr<ParamBlockObject> material(Group(0, 0)->material);
    material->linkEnabled = 1;
    const GuestAddress world = Binding(0)->node.Address() + offsetof(SceneNode, worldMatrix);
    Mesh(0)->alphaChoice = 0;
    DrawMeshGroup(Mesh(0), 0, world);
    EXPECT_EQ(w()->alphaFunc, 4u);
    EXPECT_FLOAT_EQ(w()->alphaRef, 0.0f);
    Mesh(0)->alphaChoice = 1;
    DrawMeshGroup(Mesh(0), 0, world);
    EXPECT_EQ(w()->alphaFunc, 6u);
    EXPECT_FLOAT_EQ(w()->alphaRef, 1.0f);
}

struct PaletteCase {
    uint32_t bones, written, indices, drawn, answer;  // drawn: indices asked for
};

TEST_F(MeshDrawTest, TheInstancedPaletteDrawsOneBlockPerWrittenBone) {
    Mode(0);
    Queue(0);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    const GuestAddress world = Binding(0)->node.Address() + offsetof(SceneNode, worldMatrix);
    Mesh(0)->instancedPalette = 1;
    GuestPtr<MeshDrawGroup> g = Group(0, 0);
    g->firstIndex = 0, g->minVertex = 0, g->maxVertex = 2;
    const GuestAddress bones = Alloc(4 * 8);
    const PaletteCase cases[] = {
        {8, 5, 48, 30, 10},  // 48 / 8 x 5 indices, 10 triangles
        {8, 0, 48, 0, 0},    // no bone written: nothing
        {0, 5, 48, 0, 0},    // no bones: nothing (the console divided by 0)
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bones << " bones, " << c.written << " written");
        Mesh(0)->bones.items.begin = bones;
        Mesh(0)->bones.items.end = bones + 4 * c.bones;
        Store32(kBonePaletteCountAddress, c.written);
        g->indexCount = c.indices;
        const size_t draws = d3d::Draws().size();
        // The answer is the triangles of the indices asked for (the device
        // draws only what the 3-index storage holds).
        EXPECT_EQ(DrawMeshGroup(Mesh(0), 0, world), c.answer);
        EXPECT_EQ(d3d::Draws().size(), draws + (c.drawn != 0 ? 1 : 0));
    }
    Mesh(0)->bones.items.begin = 0, Mesh(0)->bones.items.end = 0;
}

TEST_F(MeshDrawTest, APassDrawsEveryQueuedBindingAndADetailChangeSelectsAgain) {
    Mode(0);
    Queue(0);
    ASSERT_EQ(BeginMeshDraw(Mesh(0)), 1u);
    EXPECT_EQ(DrawMeshPass(Mesh(0), 0), 1u);
    EXPECT_EQ(bind_.callCount(), 1u);
    EXPECT_EQ(Mesh(0)->previousBinding, Binding(0).Address());
    // A second binding at the last drawn one's detail level keeps the
    // selection; at another level the group selects its material again.
    GuestPtr<MeshNodeBinding> other(Alloc(sizeof(MeshNodeBinding)));
    std::memcpy(HostPtr(other.Address()), HostPtr(Binding(0).Address()), sizeof(MeshNodeBinding));
    EXPECT_EQ(DrawMeshBinding(Mesh(0), 0, other), 1u);
    EXPECT_EQ(bind_.callCount(), 1u);
    EXPECT_EQ(Mesh(0)->drawnBinding, other.Address());
    EXPECT_EQ(Mesh(0)->previousBinding, Binding(0).Address());
    other->detailLevel = Binding(0)->detailLevel + 1;
    EXPECT_EQ(DrawMeshBinding(Mesh(0), 0, Binding(0)), 1u);
    EXPECT_EQ(bind_.callCount(), 2u);
    // Invisible bindings and meshes with an auxiliary block draw nothing.
    other->visible = 0;
    EXPECT_EQ(DrawMeshBinding(Mesh(0), 0, other), 0u);
    Mesh(0)->storage->auxBlock = 0x100;
    EXPECT_EQ(DrawMeshPass(Mesh(0), 0), 0u);
    Mesh(0)->storage->auxBlock = 0;
    // Culling by the owner's byte: mirrored nodes flip, mode 2 flips again.
    r_->cullingEnabled = 1;
    GuestPtr<SceneNode> node = Binding(0)->node;
    node->flags = node->flags & ~kNodeMirrored;
    DrawMeshPass(Mesh(0), 0);
    EXPECT_EQ(w()->cullMode, 2u);
    node->flags = node->flags | kNodeMirrored;
    DrawMeshPass(Mesh(0), 0);
    EXPECT_EQ(w()->cullMode, 6u);
    Mode(2);
    DrawMeshBinding(Mesh(0), 0, Binding(0));
    EXPECT_EQ(w()->cullMode, 2u);
}

// An instance mesh without a CPU skin copy is drawn as one entry of the
// index-list draw: set up for the render mode, every group, then torn down.
TEST_F(MeshDrawTest, AMeshOnItsOwnDrawsEveryGroupThroughItsPartSlot) {
    GuestPtr<InstanceMesh> part(Alloc(sizeof(InstanceMesh)));
    part->mesh = Mesh(0);
    struct Case {
        const char* what;
        uint32_t mode;
        uint8_t groupMajorSwitch;  // the wrapper's byte +255
        bool queued;
        uint32_t drawn;
    } cases[] = {
        {"mode 0, queued", 0, 1, true, 2},
        {"mode 0, not queued for the pass", 0, 1, false, 0},
        {"mode 1, group-major", 1, 1, true, 2},
        {"mode 1 while the wrapper does not ask for it", 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode(c.mode);
        Queue(0);
        Binding(0)->detailLevel = 1;
        Store8(w().Address() + 255, c.groupMajorSwitch);
        if (!c.queued) Mesh(0)->queuedThisFrame[GetRenderModeClass(w())] = 0;
        const size_t before = d3d::Draws().size();
        EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DrawPartSlot), part), c.drawn);
        EXPECT_EQ(d3d::Draws().size(), before + c.drawn);
        if (c.drawn != 0) {
            // The tear-down cleared the selection for the next mesh.
            EXPECT_EQ(Mesh(0)->drawnBinding, 0u);
            EXPECT_EQ(Mesh(0)->appliedGroup, -1);
        }
    }
}

TEST_F(MeshDrawTest, TheGroupMajorDrawSkipsBindingsAndHalvesHalfDraws) {
    Mode(1);
    Queue(0);
    ASSERT_EQ(BeginMeshDrawMode1(Mesh(0)), 1u);
    Binding(0)->detailLevel = 1;
    // A group index at the count stops at the first eligible binding.
    EXPECT_EQ(DrawMeshGroupForBindings(Mesh(0), 2), 0u);
    // Half-draw: 10 indices over vertices 10..20 draw 5 as a strip (3
    // triangles, not 8) from vertex 10.
    GuestPtr<MeshDrawGroup> g = Group(0, 0);
    Mesh(0)->halfDraw = 1;
    g->mode = 1;
    g->indexCount = 10, g->minVertex = 10, g->maxVertex = 20;
    d3d::ClearLog();
    EXPECT_EQ(DrawMeshGroupForBindings(Mesh(0), 0), 3u);
    const auto begins = d3d::CallsNamed("D3DBeginIndexedVertices");
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(begins[0].args[1]), -10);
    // The material is chosen once with both the masked and the whole keys.
    ASSERT_EQ(bind_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(bind_.calls()[0]), 0x12345678u & 0xFFFFu);
    EXPECT_EQ(DrawMeshGroupForBindings(Mesh(0), 0), 3u);
    EXPECT_EQ(bind_.callCount(), 1u);
    // Level 0, or a node without its active bits, is skipped.
    Binding(0)->detailLevel = 0;
    EXPECT_EQ(DrawMeshGroupForBindings(Mesh(0), 0), 0u);
    Binding(0)->detailLevel = 1;
    Binding(0)->node->flags = Binding(0)->node->flags & ~kNodeActive;
    EXPECT_EQ(DrawMeshGroupForBindings(Mesh(0), 0), 0u);
    EXPECT_EQ(apply_.callCount(), 2u);
}

TEST_F(MeshDrawTest, AGroupMajorDrawOfAMeshWithNoMaterialYetBindsOneBeforeApplyingIt) {
    // A multi-node or morph mesh's first binding in render mode 1 comes
    // before its group's material is bound: the draw's start leaves none.
    for (uint32_t kind : {kMeshKindMulti, kMeshKindMorph}) {
        SCOPED_TRACE(kind);
        Mesh(0)->kind = kind;
        Mode(1);
        Queue(0);
        ASSERT_EQ(BeginMeshDrawMode1(Mesh(0)), 1u);
        Binding(0)->detailLevel = 1;
        Mesh(0)->appliedMaterial = 0;
        Mesh(0)->appliedGroup = -1;
        const size_t binds = bind_.callCount();
        const size_t before = d3d::Draws().size();
        EXPECT_GT(DrawMeshGroupForBindings(Mesh(0), 0), 0u);
        EXPECT_EQ(d3d::Draws().size(), before + 1);
        EXPECT_EQ(bind_.callCount(), binds + 1);
        EXPECT_NE(Mesh(0)->appliedMaterial, 0u);
        EndMeshDraw(Mesh(0));
    }
}

TEST_F(MeshDrawTest, ABindingQueuesItselfWhenItsNodeIsShownAndInView) {
    Mode(0);
    Queue(0);
    platform::VectorResizeWords(GuestPtr<platform::WordVector>(Mesh(0).Address() + offsetof(ModelMesh, passQueues)), 0);
    Mesh(0)->queuedThisFrame[0] = 0;
    QueueBindingForPass(Binding(0));
    EXPECT_EQ(Binding(0)->visible, 1);
    EXPECT_EQ(Mesh(0)->queuedThisFrame[0], 1);
    ASSERT_EQ(platform::VectorWordCount(Mesh(0)->passQueues[0].items), 1u);
    EXPECT_EQ(Load32(Load32(Mesh(0)->passQueues[0].items.begin)), Binding(0).Address());
    // A node without its shown bits: not tested, not queued.
    SetNodeShown(Binding(0)->node, 0);
    QueueBindingForPass(Binding(0));
    EXPECT_EQ(Binding(0)->visible, 0);
    EXPECT_EQ(platform::VectorWordCount(Mesh(0)->passQueues[0].items), 1u);
}

TEST_F(MeshDrawTest, AnIndexListDrawsEveryGroupOfItsMeshesByMode) {
    Mesh(1)->kind = kMeshKindSingle;  // drawn here, not only a morph target
    Mode(0);
    Queue(0);
    ASSERT_EQ(CollectMeshForPass(Mesh(1), 1), 1u);
    for (uint32_t i = 0; i < 2; ++i) Binding(i)->detailLevel = 1;
    const uint32_t k = GetRenderModeClass(w());
    r_->passClassEnabled[k] = 1;
    const GuestAddress list = Alloc(8);
    const GuestAddress indices = Alloc(8);
    Store32(indices, 1), Store32(indices + 4, 0);
    Store32(list, indices), Store32(list + 4, indices + 8);
    const size_t before = d3d::Draws().size();
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DrawModelIndexList), r_, list), 4u);
    ASSERT_EQ(d3d::Draws().size(), before + 4);
    // Mesh 1's groups first, as the list orders them.
    EXPECT_EQ(apply_.callCount(), 4u);
    EXPECT_EQ(std::get<1>(apply_.calls()[0]), Mesh(1).Address());
    EXPECT_EQ(std::get<1>(apply_.calls()[2]), Mesh(0).Address());

    // Mode 1 draws nothing while the wrapper's byte +255 is clear.
    Mode(1);
    Queue(0);
    ASSERT_EQ(CollectMeshForPass(Mesh(1), 1), 1u);
    for (uint32_t i = 0; i < 2; ++i) Binding(i)->detailLevel = 1;
    r_->passClassEnabled[GetRenderModeClass(w())] = 1;
    Store8(w().Address() + 255, 0);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DrawModelIndexList), r_, list), 0u);
    Store8(w().Address() + 255, 1);
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DrawModelIndexList), r_, list), 4u);

    // A class the model took no part in draws nothing.
    r_->passClassEnabled[GetRenderModeClass(w())] = 0;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(DrawModelIndexList), r_, list), 0u);
}

// The model of two meshes, two groups each, a morph set (mesh 0 from mesh 1)
// and a detail group, drawn in each render mode through the recording device:
// what reaches the device per draw.
TEST_F(MeshDrawTest, OneModelIsDrawnInEveryRenderMode) {
    // The application writes the node's first matrix row as constant id 0,
    // so every draw has a dirty register group.
    Store32(image::kShaderConstantRegisterTable, 8);
    apply_.Invokes([](GuestAddress, GuestAddress, GuestAddress node) {
        if (node != 0) SetShaderConstantVec4(0, node + offsetof(SceneNode, worldMatrix));
    });
    Mesh(0)->blendKind = 2;
    for (uint32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        Mode(mode);
        RefreshModelResource(r_);
        SetNodeShown(Node(r_, 1), 1), SetNodeShown(Node(r_, 3), 1);
        for (uint32_t i = 0; i < 2; ++i) Binding(i)->detailLevel = 1;
        d3d::ClearRecords();
        const size_t before = d3d::Draws().size();
        const uint32_t drawn = DrawModelListA(r_) + DrawModelListB(r_);
        const std::vector<d3d::DrawRecord> draws(d3d::Draws().begin() + before, d3d::Draws().end());
        // Mesh 1 is the morph set's target (kind 2): never drawn itself.
        // Mesh 0's two groups, one triangle each.
        EXPECT_EQ(Mesh(1)->kind, 2u);
        EXPECT_EQ(drawn, 2u);
        ASSERT_EQ(draws.size(), 2u);
        for (const d3d::DrawRecord& d : draws) {
            EXPECT_TRUE(d.indexed || d.inlineVertices);
            EXPECT_EQ(d.count, 3u);
            EXPECT_EQ(d.vertexRegisters, (std::vector<uint32_t>{2}));  // register 8: group 2
        }
        // The morph set binds its target's vertices as stream 1 for both
        // draws; streams 2..4 stay empty (one target).
        GuestPtr<PblElement> morph(Entry(r_, kPblList, 0));
        ASSERT_EQ(morph->activeStorages[0], Mesh(1)->storage.Address());
        for (const d3d::DrawRecord& d : draws) {
            EXPECT_EQ(d.streams[1].buffer, GuestAddress(Mesh(1)->storage->vertexBuffer));
            EXPECT_EQ(d.streams[1].stride, uint32_t(Mesh(1)->storage->stride));
            for (uint32_t k = 2; k < 5; ++k) EXPECT_EQ(d.streams[k].buffer, 0u);
        }
        // States per mode: the blend kind (2) counts in modes 0 and 2, mode
        // 3 sets its own factors, mode 1 turns blending off.
        const uint32_t blendOn = w()->byteStates[6];
        EXPECT_EQ(blendOn, mode == 1 ? 0u : 1u);
        if (mode == 0 || mode == 2) {
            EXPECT_EQ(w()->blendFactors[1], 1u);
        }
        if (mode == 3) {
            EXPECT_EQ(w()->blendFactors[1], 7u);
        }
        EXPECT_EQ(w()->byteStates[7], mode == 0 ? Mesh(0)->state7Flag : 0);
        // The shader keys reach the material's binding, masked in mode 1.
        ASSERT_GT(bind_.callCount(), 0u);
        EXPECT_EQ(std::get<2>(bind_.calls().back()),
                  mode == 1 ? (uint32_t(Mesh(0)->shaderKeyA) & 0xFFFFu) : uint32_t(Mesh(0)->shaderKeyA));
        // Every mesh ended: no selection left.
        for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(Mesh(i)->appliedGroup, -1);
    }
}

// 600 frames of refreshing and drawing the model, cycling through the four
// render modes with a moving node, through the recording device (its records
// emptied each frame, their memory kept): nothing is allocated, neither
// through the game's allocation hook nor on the host, and every frame draws.
TEST_F(MeshDrawTest, SixHundredFramesOfDrawingAllocateNothing) {
    namespace frame = mesh_draw_frame_testing;
    Store32(image::kShaderConstantRegisterTable, 8);
    Store32(image::kMaterialBaseClass + 4 * kParamBlockSlotBindShaders, GUEST_ADDRESS_OF(frame::BindDrawFrameShaders));
    Store32(image::kMaterialBaseClass + 4 * kParamBlockSlotAfterBind, GUEST_ADDRESS_OF(frame::ApplyDrawFrameMaterial));
    Mesh(0)->blendKind = 2;
    uint32_t drawnFrames = 0, registerFrames = 0;
    auto Frame = [&](int n) {
        Mode(uint32_t(n) % 4);
        GuestPtr<SceneNode> arm = Node(r_, 1);
        arm->translation.y = static_cast<float>(n % 17) * 0.125f;
        arm->flags = arm->flags | kNodeTranslationDirty;
        r_->treeChanged = 1;
        RefreshModelResource(r_);
        SetNodeShown(Node(r_, 1), 1), SetNodeShown(Node(r_, 3), 1);
        for (uint32_t i = 0; i < 2; ++i) Binding(i)->detailLevel = 1;
        const uint32_t drawn = DrawModelListA(r_) + DrawModelListB(r_);
        if (drawn == 2 && d3d::Draws().size() == 2) ++drawnFrames;
        if (!d3d::Draws().empty()) {
            const std::vector<uint32_t>& groups = d3d::Draws().back().vertexRegisters;
            if (groups.size() == 1 && groups[0] == 2) ++registerFrames;  // register 8: group 2
        }
        d3d::ClearRecords();
    };
    // The first frames size the device's records; then nothing grows.
    for (int n = 0; n < 4; ++n) Frame(n);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(frame::CountingDrawFrameAllocation));
    g_drawFrameAllocations = 0;
    drawnFrames = 0, registerFrames = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 4; n < 604; ++n) Frame(n);
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(g_drawFrameAllocations.load(), 0);
    EXPECT_EQ(drawnFrames, 600u);
    EXPECT_EQ(registerFrames, 600u);
    EXPECT_EQ(d3d::DroppedDraws(), 0u);
}

}  // namespace
}  // namespace game::render::testing
