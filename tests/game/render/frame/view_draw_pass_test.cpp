// Environment model preparation, the view's draw-list pass, the instance's
// texture animations and the draw-layer model routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/render/lights/light_records.h"
#include "game/render/instances/environment_model.h"
#include "game/render/frame_globals.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/instances/layer_models.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/model_instance.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/frame/view_draw_pass.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using framework::Float4;
using framework::Matrix44;

// ---- rays and texture animations ------------------------------------------------------

class EnvironmentModelTest : public DeviceTest {
protected:
    GuestPtr<Float4> V(float x, float y, float z, float w = 0.0f) { return PlaceVec(x, y, z, w); }
};

TEST_F(EnvironmentModelTest, RaysAgainstTheUnitSquare) {
    struct Case {
        Float4 o, t;
        uint32_t hit;
    };
    const Case cases[] = {
        {{0.2f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 1},
        {{0.7f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0},
        {{0.4f, 0.0f, -0.4f, 0.0f}, {9.0f, 1.0f, 9.0f, 0.0f}, 1},  // y = 0 tests the origin itself
        {{0.6f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0},
        {{0.7f, -1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0},  // below: the origin must lie inside
        {{0.2f, -1.0f, 0.0f, 0.0f}, {0.2f, 1.0f, 0.0f, 0.0f}, 1},  // X = O + T x (O.y / T.y) = (0.0, -2, 0)
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayHitsUnitSquare(V(c.o.x, c.o.y, c.o.z), V(c.t.x, c.t.y, c.t.z)), c.hit) << c.o.x << " " << c.o.y;
}

TEST_F(EnvironmentModelTest, TextureAnimationsAdvanceByKind) {
    struct Case {
        uint16_t kind;
        float a, b, rateA, dt, wantA;
    };
    const Case cases[] = {
        {0x200, 0.9f, 0.0f, 0.5f, 0.4f, 0.1f},  {0x300, 0.9f, 1.0f, 0.5f, 0.4f, 1.1f - 1.0f},
        {0x400, -0.2f, 0.0f, 0.0f, 0.4f, 0.8f}, {0x200, -0.2f, 0.0f, 0.0f, 0.4f, -0.2f},
        {0x300, 0.0f, 1.0f, 2.5f, 1.0f, 1.5f},   // one subtraction only
        {0x0002, 0.3f, 0.0f, 1.0f, 1.0f, 0.3f},  // not a kind
    };
    for (const Case& c : cases) {
        GuestPtr<VmpBlock> vmp(Alloc(sizeof(VmpBlock)));
        vmp->textureAnimCount = 1;
        GuestPtr<TextureAnimRecord> rec(Alloc(sizeof(TextureAnimRecord)));
        rec->kind = c.kind, rec->a = c.a, rec->b = c.b, rec->rateA = c.rateA;
        GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
        m->vmp = vmp, m->textureAnims = rec.Address();
        GuestPtr<EnvironmentContext> context(Alloc(sizeof(EnvironmentContext)));
        context->timeStep = c.dt;
        AdvanceTextureAnimations(m, context);
        EXPECT_FLOAT_EQ(static_cast<float>(rec->a), c.wantA) << c.kind << " " << c.a;
    }
}

class WindowFactorTest : public EnvironmentModelTest {
protected:
    WindowFactorTest() {
        g_environmentModelImageData = {-1.0f, -0.25f, 0.5f};
        vmp_ = GuestPtr<VmpBlock>(Alloc(sizeof(VmpBlock) + sizeof(Matrix44)));
        vmp_->version = 4;
        vmp_->wordCount = 1;
        vmp_->word40 = sizeof(VmpBlock);
        Matrix44& m = *GuestPtr<Matrix44>(vmp_.Address() + sizeof(VmpBlock));
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;  // the window: the unit square of y = 0
        factors_ = Alloc(4);
        vmp_->wordTable = factors_;
        model_ = GuestPtr<ModelInstance>(Alloc(sizeof(ModelInstance)));
        model_->vmp = vmp_;
        context_ = GuestPtr<EnvironmentContext>(Alloc(sizeof(EnvironmentContext)));
    }
    ~WindowFactorTest() override { g_environmentModelImageData = {}; }
    float Run(float cameraY, bool point) {
        context_->cameraPosition = Float4{0.0f, cameraY, 0.0f, 1.0f};
        context_->pointCount = 0;
        if (point) {
            context_->points[0] = V(0.1f, 5.0f, 0.1f, 1.0f).Address();
            context_->pointCount = 1;
        }
        PrepareEnvironmentModel(model_, context_);
        return LoadFloat(factors_);
    }
    GuestPtr<VmpBlock> vmp_;
    GuestAddress factors_ = 0;
    GuestPtr<ModelInstance> model_;
    GuestPtr<EnvironmentContext> context_;
};

TEST_F(WindowFactorTest, TheCameraBelowSeesThePointThroughTheWindow) {
    EXPECT_EQ(Run(-0.5f, false), -1.0f);         // no points: threshold A
    EXPECT_EQ(Run(0.5f, true), -1.0f);           // above the plane
    EXPECT_EQ(Run(-2.0f, true), 1.0f);           // at or below threshold A: fully lit
    EXPECT_EQ(Run(-0.5f, true), 0.0f);           // below threshold B
    EXPECT_EQ(Run(-0.1f, true), -1.0f + 0.05f);  // A - P.y x S
    EXPECT_EQ(context_->windowBlock, vmp_.Address() + kWindowBlockOffset);
}

TEST_F(WindowFactorTest, AnOlderDescriptionKeepsThePreviousWindowBlock) {
    vmp_->version = 3;
    context_->windowBlock = 0x1234;
    StoreFloat(factors_, 7.0f);
    Run(-2.0f, true);
    EXPECT_EQ(context_->windowBlock, 0x1234u);
    EXPECT_EQ(LoadFloat(factors_), 7.0f);
}

TEST_F(WindowFactorTest, WithoutNodeMatricesTheNodesKeepTheirMatrices) {
    GuestPtr<SceneNode> node(Alloc(sizeof(SceneNode)));
    std::memset(HostPtr(node.Address()), 0x3C, sizeof(SceneNode));
    const std::vector<uint8_t> before(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(SceneNode));
    vmp_->nodeCount = 1;
    const GuestAddress nodes = Alloc(4);
    Store32(nodes, node.Address());
    model_->nodes = nodes;
    context_->nodeMatrices = 0;
    EXPECT_EQ(Run(-2.0f, true), 1.0f);  // the rest of the preparation still runs
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(node.Address()), sizeof(SceneNode)), 0);
    EXPECT_EQ(context_->windowBlock, vmp_.Address() + kWindowBlockOffset);
}

// ---- the draw-list pass ---------------------------------------------------------------

constexpr GuestAddress kFirstDraw = 0x30000700, kSecondDraw = 0x30000704;

class ViewDrawPassTest : public DeviceTest {
protected:
    ViewDrawPassTest() : first_(kFirstDraw), second_(kSecondDraw), draw_(&DrawPartSlot) {
        RenderGlobalsBlock()->device = w().Address();
        Activate();
        list_ = GuestPtr<RenderSetupList>(Alloc(sizeof(RenderSetupList)));
        InitRenderSetupList(list_, Alloc(8 * kRenderSetupCapacity));
        classTable_ = Alloc(4 * 8);
        Store32(classTable_ + 4 * kModelFirstDrawSlot, kFirstDraw);
        Store32(classTable_ + 4 * kModelSecondDrawSlot, kSecondDraw);
        first_.Invokes([this](GuestAddress m) { order_.push_back("1:" + Name(m) + Block()); });
        second_.Invokes([this](GuestAddress m) { order_.push_back("2:" + Name(m) + Block()); });
        DeferredMeshes()->count = 0;
    }
    std::string Name(GuestAddress model) { return std::to_string(Load32(model + 4)); }
    std::string Block() { return "/" + std::to_string(static_cast<float>(w()->transform.ambient[0])); }
    GuestPtr<ModelInstance> Model(uint32_t tag) {
        GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
        const GuestAddress object = Alloc(sizeof(ModelResource));
        Store32(object, classTable_);
        Store32(object + 4, tag);
        m->model = GuestPtr<ModelResource>(object);
        return m;
    }
    GuestAddress LightBlock(float ambient) {
        const GuestAddress b = Alloc(kRenderStateBlockSize);
        StoreFloat(b + offsetof(render::LightOutputBlock, ambient), ambient);
        return b;
    }
    guest::testing::FakeRoutine<void(GuestAddress)> first_, second_;
    guest::testing::FakeRoutine<decltype(DrawPartSlot)> draw_;
    GuestPtr<RenderSetupList> list_;
    GuestAddress classTable_ = 0;
    std::vector<std::string> order_;
};

TEST_F(ViewDrawPassTest, AnEmptyListDrawsOnlyTheDeferredMeshesAndEndsInTheLateStage) {
    DeferredMeshes()->count = 2;
    DeferredMeshes()->records[0] = DeferredMesh{LightBlock(4.0f), 0x1000, 0.0f};
    DeferredMeshes()->records[1] = DeferredMesh{0, 0x2000, 0.0f};
    std::vector<float> ambients;
    draw_.Invokes([&](GuestPtr<InstanceMesh>) {
        ambients.push_back(w()->transform.ambient[0]);
        return 1u;
    });
    DrawRenderSetupList(list_);
    EXPECT_EQ(Load8(kLateStageFlagAddress), 1);
    ASSERT_EQ(draw_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(draw_.calls()[1]).Address(), 0x2000u);
    EXPECT_EQ(ambients, (std::vector<float>{4.0f, 4.0f}));  // word 0 of 0 keeps the block
    EXPECT_TRUE(order_.empty());
}

TEST_F(ViewDrawPassTest, TwoWalksTakeStateEntriesInListOrder) {
    AppendDrawModelEntry(list_, Model(1).Address(), 0, 0, 0);
    AppendDrawModelEntry(list_, Model(2).Address(), 0, 0, 1);  // P3 bit 0: never drawn
    RecordEntryType8(list_, LightBlock(2.0f));
    AppendDrawModelEntry(list_, Model(3).Address(), 1, 0, 0);
    AppendAuxiliaryModelEntry(list_, Model(4).Address(), 0, 0, 0);  // flag clear: not drawn
    AppendPointEntry(list_, 0);
    DrawRenderSetupList(list_);
    EXPECT_EQ(order_, (std::vector<std::string>{"1:1/0.000000", "1:3/2.000000", "2:1/2.000000", "2:3/2.000000"}));
}

TEST_F(ViewDrawPassTest, Kind5WithoutARecordTurnsState16Off) {
    w()->byteStates[kStateRangeB] = 1;
    const GuestAddress range = Alloc(16);
    StoreFloat(range + 8, 3.0f), StoreFloat(range + 12, 9.0f);
    RecordEntryPair56(list_, 0, PlaceVec(0.25f, 0.5f, 0.75f, 1.0f).Address(), 0);
    DrawRenderSetupList(list_);
    EXPECT_EQ(w()->byteStates[kStateRangeB], 0);
    list_->count = 0;
    RecordEntryPair56(list_, range, PlaceVec(0.25f, 0.5f, 0.75f, 1.0f).Address(), 1);
    DrawRenderSetupList(list_);
    EXPECT_EQ(w()->byteStates[kStateRangeB], 1);
}

// ---- texture offsets ------------------------------------------------------------------

TEST_F(ViewDrawPassTest, CellAnimationsPickTheirCellAndAZeroRowReportsATrap) {
    struct Case {
        int32_t perRow;
        float cell;
        float u, v;
    };
    const Case cases[] = {{4, 9.7f, 0.25f * 1, 1.0f - 0.5f * 2}, {0, 9.7f, 0.25f * 9, 1.0f}};
    for (const Case& c : cases) {
        GuestPtr<ModelResource> object(Alloc(sizeof(ModelResource)));
        GuestPtr<TextureEntry> entry(Alloc(sizeof(TextureEntry)));
        const GuestAddress words = Alloc(4);
        Store32(words, entry.Address());
        object->elementLists[2].items.begin = words;
        object->elementLists[2].items.end = words + 4;
        GuestPtr<VmpBlock> vmp(Alloc(sizeof(VmpBlock)));
        vmp->textureAnimCount = 1;
        GuestPtr<TextureAnimRecord> rec(Alloc(sizeof(TextureAnimRecord)));
        rec->kind = 0x300, rec->stepU = 0.25f, rec->stepV = 0.5f, rec->param = static_cast<uint32_t>(c.perRow);
        rec->a = c.cell;
        GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
        m->vmp = vmp, m->model = object, m->textureAnims = rec.Address();
        UpdateInstanceUvAnimation(m);
        EXPECT_EQ(static_cast<float>(entry->uvOffset[0]), c.u) << c.perRow;
        EXPECT_EQ(static_cast<float>(entry->uvOffset[1]), c.v) << c.perRow;
    }
}

// A record whose index is past the model's texture list is skipped: the word
// after the list (here a decoy entry) is never taken for a texture.
TEST_F(ViewDrawPassTest, ATextureAnimationPastTheTextureListIsSkipped) {
    GuestPtr<ModelResource> object(Alloc(sizeof(ModelResource)));
    GuestPtr<TextureEntry> entry(Alloc(sizeof(TextureEntry))), decoy(Alloc(sizeof(TextureEntry)));
    decoy->uvOffset[0] = 7.0f, decoy->uvOffset[1] = 8.0f;
    const GuestAddress words = Alloc(8);
    Store32(words, entry.Address());
    Store32(words + 4, decoy.Address());
    object->elementLists[2].items.begin = words;
    object->elementLists[2].items.end = words + 4;
    GuestPtr<VmpBlock> vmp(Alloc(sizeof(VmpBlock)));
    vmp->textureAnimCount = 2;
    GuestPtr<TextureAnimRecord> rec(Alloc(2 * sizeof(TextureAnimRecord)));
    for (uint32_t i = 0; i < 2; ++i) {
        rec[i].kind = 0x300, rec[i].stepU = 0.25f, rec[i].stepV = 0.5f, rec[i].param = 4u;
        rec[i].a = 1.0f;
    }
    GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
    m->vmp = vmp, m->model = object, m->textureAnims = rec.Address();
    UpdateInstanceUvAnimation(m);
    EXPECT_EQ(static_cast<float>(entry->uvOffset[0]), 0.25f);
    EXPECT_EQ(static_cast<float>(decoy->uvOffset[0]), 7.0f);
    EXPECT_EQ(static_cast<float>(decoy->uvOffset[1]), 8.0f);
}

// ---- draw-layer models ----------------------------------------------------------------

class LayerModelTest : public DeviceTest {
protected:
    LayerModelTest() : fade_(0x30000800), intensity_(0x30000804), block_(0x30000808), draw_(0x3000080C) {
        view_ = GuestPtr<ViewRecord>(Alloc(sizeof(ViewRecord)));
        Store32(kCurrentViewAddress, view_.Address());
        const GuestAddress table = Alloc(4 * 20);
        Store32(view_.Address() + offsetof(ViewRecord, renderObject), table);
        Store32(table + 4 * kRenderObjectFadeSlot, 0x30000800);
        Store32(table + 4 * kRenderObjectIntensitySlot, 0x30000804);
        Store32(table + 4 * kRenderObjectLightBlockSlot, 0x30000808);
        Store32(table + 4 * kRenderObjectDrawSlot, 0x3000080C);
        env_ = GuestPtr<render::LightEnvironment>(Alloc(sizeof(render::LightEnvironment)));
        Store32(render::kDrawLightEnvironmentPointerAddress, env_.Address());
        Store32(render::kLightEnvironmentPointerAddress, env_.Address());
        StoreFloat(kLayerHalfAddress, 0.5f);
        StoreFloat(kLayerPhaseFactorAddress, 0.0f);
        node_ = GuestPtr<LayerModelNode>(Alloc(sizeof(LayerModelNode)));
        node_->drawn = 1;
        node_->matrix = PlaceMat(kIdentity).Address();
        node_->model = 0x4444;
    }
    GuestPtr<ViewRecord> view_;
    GuestPtr<render::LightEnvironment> env_;
    GuestPtr<LayerModelNode> node_;
    guest::testing::FakeRoutine<void(GuestAddress, float)> fade_, intensity_;
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress)> block_;
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t)> draw_;
};

TEST_F(LayerModelTest, AHiddenNodeOrOneWithoutAMatrixMakesNoCall) {
    node_->drawn = 0;
    DrawLayerModel(node_);
    node_->drawn = 1, node_->matrix = 0;
    DrawLayerModelPulsed(node_);
    EXPECT_EQ(fade_.callCount() + intensity_.callCount() + block_.callCount() + draw_.callCount(), 0u);
}

TEST_F(LayerModelTest, TheDefaultFadeAndTheLayerBlock) {
    SetDepthFadeValues(0.375f);
    node_->layer = 0x80000002u;
    DrawLayerModel(node_);
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(fade_.calls()[0]), 0.375f);
    ASSERT_EQ(block_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(block_.calls()[0]), env_.Address() + 2304 + 192 * 1);
    ASSERT_EQ(draw_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(draw_.calls()[0]), 0x4444u);
    EXPECT_EQ(std::get<2>(draw_.calls()[0]), 0u);
}

TEST_F(LayerModelTest, ALayerPastTheSixteenReadsLayer15) {
    node_->layer = 20;  // a plain layer number, past the sixteen
    env_->factorC[15] = 0.0f;
    DrawLayerModel(node_);
    ASSERT_EQ(block_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(block_.calls()[0]), env_.Address() + 2304 + 192 * 15);
}

TEST_F(LayerModelTest, ThePulsedDrawUsesLayerZeroForOtherSelectorsAndPulsesBetweenZeroAndAmTimesFc) {
    node_->layer = 0x80000008u;
    env_->factorA[0] = 2.0f, env_->factorB[0] = 3.0f;
    // Ph x 0.5 - KP with KP = 0 and Ph = 0: sine 0 gives half the pulse.
    DrawLayerModelPulsed(node_);
    ASSERT_EQ(intensity_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(intensity_.calls()[0]), 3.0f);
    EXPECT_EQ(std::get<1>(block_.calls()[0]), env_.Address() + 2304);
    EXPECT_EQ(std::get<2>(draw_.calls()[0]), 1u);
}

}  // namespace
}  // namespace game::render::device_testing
