// The shadow map and its jitter texture, the shadow-map pass on the
// recording device and the texel scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../frame/frame_fakes.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/lights/light_records.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/render_target.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/frame_globals.h"
#include "game/render/model_instance.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/device/transform_state.h"
#include "game/render/frame/view_draw_pass.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "../device/texture_fixture.h"

namespace game::render::device_testing {
namespace {

using ShadowSetupPtr = GuestPtr<ShadowMapSetup>;
constexpr uint32_t kColourCode = 17;
constexpr uint32_t kJitterCode = 2;

// Distinct values per image constant, so a read from the wrong one shows.
constexpr float kStratum = 0.125f, kRandScale = 1.0f / 16384.0f, kJitter = 0.0625f, kAngle = 0.785f, kByte = 127.0f;

class ShadowPassTest : public TextureTest {
protected:
    ShadowPassTest() {
        Store32(image::kFormatCodeTable + 4 * kColourCode, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kJitterCode, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
        StoreFloat(image::kTileCountEstimate, 1.0e-7f);
        Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        StoreFloat(kJitterStratumWidthAddress, kStratum);
        StoreFloat(image::kJitterRandScale, kRandScale);
        StoreFloat(kJitterScaleAddress, kJitter);
        StoreFloat(image::kJitterAngleScale, kAngle);
        StoreFloat(image::kJitterByteScale, kByte);
        Activate();
        setup_ = ShadowSetupPtr(Alloc(sizeof(ShadowMapSetup)));
        setup_->texelScale = 1.0f;
        setup_->depthBias = 3.0f;
        setup_->slopeScaleBias = 5.0f;
        w()->shadowSetup = setup_;
        w()->byteStates[kStateShadows] = 1;
    }

    GuestPtr<RenderTargetObject> Map() const { return GuestPtr<RenderTargetObject>(setup_->shadowMap); }

    // The frame's colour and depth surfaces bound, a 1280 x 720 main target
    // begun on them as the render globals' main target, and the log cleared.
    GuestPtr<RenderTargetObject> BeginMainTarget(FrameFakes& fakes) {
        GuestPtr<PrimitiveObject> quad = fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1);
        quad->primitiveType = kPrimitiveTriangleStrip;
        w()->screenQuad = quad.Address();
        d3d::D3DSetRenderTarget(d3d::Device(), 0, d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0));
        d3d::D3DSetDepthStencilSurface(d3d::Device(), d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, 0));
        SetViewportRect(w(), 0, 0, 1280, 720, 0);
        GuestPtr<RenderTargetObject> main(platform::OperatorNew(sizeof(RenderTargetObject)));
        RenderTargetConstruct(main);
        EXPECT_EQ(CreateRenderTarget(main, 1280, 720, kColourCode, 1, 1, 0), 1u);
        RenderGlobalsBlock()->device = w().Address();
        RenderGlobalsBlock()->mainTarget = main.Address();
        BeginRenderTarget(main, 0, 0, 0);
        d3d::ClearLog();
        return main;
    }
    // The first call named `name` at or after `from` (the count when none).
    static size_t Find(const std::vector<std::string>& names, const char* name, size_t from) {
        for (size_t i = from; i < names.size(); ++i)
            if (names[i] == name) return i;
        return names.size();
    }
    static std::vector<std::string> LogNames() {
        std::vector<std::string> names;
        for (const d3d::Call& c : d3d::Log()) names.emplace_back(c.name);
        return names;
    }

    ShadowSetupPtr setup_;
};

TEST_F(ShadowPassTest, CreatesADepthMapAndAVolumeJitterTextureOnce) {
    EXPECT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    ASSERT_NE(setup_->shadowMap, 0u);
    ASSERT_NE(setup_->jitterTexture, 0u);
    EXPECT_EQ(Map()->base.valid, 1);
    EXPECT_EQ(GetTextureWidth(setup_->shadowMap), 2048);
    EXPECT_EQ(GetTextureHeight(setup_->shadowMap), 1024);
    EXPECT_EQ(GetTextureFormatCode(setup_->shadowMap), kFormatCodeDepth);
    EXPECT_EQ(Map()->depthCopy, 0u);
    const TextureObject& m = Map()->base;
    EXPECT_EQ(m.addressMode[0], 6u);
    EXPECT_EQ(m.addressMode[1], 6u);
    EXPECT_EQ(m.addressMode[2], 0u);
    EXPECT_EQ(m.minFilter, 2u);
    EXPECT_EQ(m.magFilter, 2u);
    GuestPtr<TextureObject> j(setup_->jitterTexture);
    ASSERT_EQ(createTexture_.callCount(), 1u);
    EXPECT_EQ(createTexture_.calls()[0],
              std::make_tuple(static_cast<GuestAddress>(setup_->jitterTexture), 2u, 16u, 16u, 2u, 32u));
    EXPECT_EQ(j->minFilter, 1u);
    EXPECT_EQ(j->magFilter, 1u);
    EXPECT_EQ(j->addressMode[2], 0u);

    // A second call finds both and changes nothing.
    GuestAddress map = setup_->shadowMap, jitter = setup_->jitterTexture;
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    EXPECT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 0u);
    EXPECT_EQ(setup_->shadowMap, map);
    EXPECT_EQ(setup_->jitterTexture, jitter);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
    EXPECT_FLOAT_EQ(GetShadowTexelScale(setup_), 1.0f / 2048.0f);
}

TEST_F(ShadowPassTest, OnlyTheMissingResourceIsMade) {
    // The console made both again and lost the one it had.
    EXPECT_EQ(CreateShadowMapResources(setup_, 256, 128), 1u);
    GuestAddress map = setup_->shadowMap;
    setup_->jitterTexture = 0;
    EXPECT_EQ(CreateShadowMapResources(setup_, 256, 128), 1u);
    EXPECT_EQ(setup_->shadowMap, map);
    EXPECT_NE(setup_->jitterTexture, 0u);
}

TEST_F(ShadowPassTest, TheTexelScaleOfNoMapOrAZeroWidthIsZero) {
    EXPECT_EQ(GetShadowTexelScale(setup_), 0.0f);
    EXPECT_EQ(CreateShadowMapResources(setup_, 0, 1024), 1u);
    float scale = GetShadowTexelScale(setup_);
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_EQ(scale, 0.0f);
}

TEST_F(ShadowPassTest, JitterTexelsComeFromSeededRandInTheirOrder) {
    GuestAddress buffer = Alloc(kJitterBytes);
    framework::CrtSrand(1234);
    FillShadowJitterTexels(buffer);
    framework::CrtSrand(1234);
    auto value = [](float base) {
        double r = framework::CrtRand();
        float t = static_cast<float>(std::fma(r, static_cast<double>(kRandScale), -1.0));
        return static_cast<float>(std::fma(static_cast<double>(t), static_cast<double>(kJitter), base));
    };
    auto byte = [](float v) { return static_cast<uint8_t>(static_cast<int32_t>(v * kByte) & 0xFF); };
    for (uint32_t x = 0; x < 16; ++x) {
        for (uint32_t y = 0; y < 16; ++y) {
            for (uint32_t k = 0; k < 32; ++k) {
                float ring = static_cast<float>(7 - static_cast<int>(k >> 2)), sector = 2.0f * (k & 3);
                float a = (ring + 0.5f) * kStratum, b0 = (sector + 0.5f) * kStratum, b1 = (sector + 1.5f) * kStratum;
                if (k == 0) {
                    EXPECT_EQ(a, 7.5f * kStratum);
                }
                if (k == 31) {
                    EXPECT_EQ(b1, 7.5f * kStratum);
                }
                float u1 = value(b0), u2 = value(a), u3 = value(b1), u4 = value(a);
                float t0 = u1 * kAngle, t1 = u3 * kAngle;
                float x0 = static_cast<float>(std::cos(static_cast<double>(t0))) * std::sqrt(u2);
                float y0 = static_cast<float>(std::sin(static_cast<double>(t0))) * std::sqrt(u2);
                float x1 = static_cast<float>(std::cos(static_cast<double>(t1))) * std::sqrt(u4);
                float y1 = static_cast<float>(std::sin(static_cast<double>(t1))) * std::sqrt(u4);
                GuestAddress texel = buffer + 4 * x + 64 * y + 1024 * k;
                ASSERT_EQ(Load8(texel + 0), byte(y0)) << x << " " << y << " " << k;
                ASSERT_EQ(Load8(texel + 1), byte(x1));
                ASSERT_EQ(Load8(texel + 2), byte(y1));
                ASSERT_EQ(Load8(texel + 3), byte(x0));
            }
        }
    }
}

TEST_F(ShadowPassTest, ThePassDrawsIntoTheWholeMapAndPutsTheFrameBack) {
    ASSERT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    SetViewportRect(w(), 10, 20, 1280, 720, 0);
    SetScissorRect(w(), 10, 20, 1280, 720);
    SetDepthBias(w(), 0.25f, 0.75f);
    SetCachedRenderState(w(), kStateDepthBias, 0);
    SetClearDepth(w(), 0.5f);
    ClearChangeBytes();
    sp()->viewChanged = 1;
    sp()->projectionChanged = 1;
    d3d::ClearLog();

    ASSERT_EQ(BeginShadowPass(setup_, 0), 1u);
    EXPECT_EQ(w()->currentRenderTarget, setup_->shadowMap);
    EXPECT_EQ(d3d::State().depthStencil, Map()->surface);
    const d3d::Viewport& v = d3d::State().viewport;
    EXPECT_EQ(std::vector<uint32_t>({v.x, v.y, v.width, v.height}), std::vector<uint32_t>({0, 0, 2048, 1024}));
    EXPECT_EQ(std::vector<uint32_t>(d3d::State().scissor, d3d::State().scissor + 4),
              std::vector<uint32_t>({0, 0, 2048, 1024}));
    std::vector<d3d::Call> clears = d3d::CallsNamed("D3DClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].ArgFloat(4), 0.0f);
    EXPECT_EQ(w()->renderMode, 1u);
    EXPECT_EQ(w()->depthFunc, 3u);
    EXPECT_EQ(w()->byteStates[kStateDepthBias], 1);
    EXPECT_EQ(d3d::State().depthBias, 3.0f * kDepthBiasScale);
    EXPECT_EQ(d3d::State().slopeScaleDepthBias, 5.0f * kDepthBiasScale);
    EXPECT_EQ(sp()->shadowMatrixChanged, 1);
    EXPECT_EQ(sp()->shadowLightChanged, 1);
    EXPECT_EQ(sp()->shadowViewProjChanged, 1);
    EXPECT_EQ(sp()->viewChanged, 0);
    EXPECT_EQ(sp()->projectionChanged, 0);

    size_t resolves = d3d::Resolves().size();
    EndShadowPass(setup_);
    EXPECT_EQ(d3d::Resolves().size(), resolves + 1);
    EXPECT_EQ(std::vector<uint32_t>({v.x, v.y, v.width, v.height}), std::vector<uint32_t>({10, 20, 1280, 720}));
    EXPECT_EQ(std::vector<uint32_t>(d3d::State().scissor, d3d::State().scissor + 4),
              std::vector<uint32_t>({10, 20, 1280, 720}));
    EXPECT_EQ(w()->slopeScaleBias, 0.25f);
    EXPECT_EQ(w()->depthBias, 0.75f);
    EXPECT_EQ(w()->byteStates[kStateDepthBias], 0);
    EXPECT_EQ(w()->renderMode, 0u);
    // The clear depth and the depth function stay as the pass set them.
    EXPECT_EQ(w()->clearDepth, 0.0f);
    EXPECT_EQ(w()->depthFunc, 3u);
}

TEST_F(ShadowPassTest, NoPassWhileShadowsAreOffOrWithoutAValidMap) {
    w()->byteStates[kStateShadows] = 0;
    ASSERT_EQ(CreateShadowMapResources(setup_, 256, 128), 1u);
    d3d::ClearLog();
    EXPECT_EQ(BeginShadowPass(setup_, 0), 0u);
    EXPECT_TRUE(d3d::Log().empty());
    w()->byteStates[kStateShadows] = 1;
    // A map whose creation was refused opens nothing (the console bound it).
    Map()->base.valid = 0;
    EXPECT_EQ(BeginShadowPass(setup_, 0), 0u);
    setup_->shadowMap = 0;
    EXPECT_EQ(BeginShadowPass(setup_, 0), 0u);
    EXPECT_TRUE(d3d::Log().empty());
    EXPECT_EQ(w()->renderMode, 0u);
}

// The frame's side of a shadow pass: the main target closed, the map cleared
// with its bias, the map resolved, and the main target reopened with its
// colour and depth copied back in.
TEST_F(ShadowPassTest, TheFramesShadowPassRunsInOrderOnTheDevice) {
    FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
    GuestPtr<PrimitiveObject> quad = fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1);
    quad->primitiveType = kPrimitiveTriangleStrip;
    w()->screenQuad = quad.Address();
    GuestAddress colour = d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0);
    GuestAddress depth = d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, 0);
    d3d::D3DSetRenderTarget(d3d::Device(), 0, colour);
    d3d::D3DSetDepthStencilSurface(d3d::Device(), depth);
    SetViewportRect(w(), 0, 0, 1280, 720, 0);
    GuestPtr<RenderTargetObject> main(platform::OperatorNew(sizeof(RenderTargetObject)));
    RenderTargetConstruct(main);
    ASSERT_EQ(CreateRenderTarget(main, 1280, 720, kColourCode, 1, 1, 0), 1u);
    ASSERT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    BeginRenderTarget(main, 0, 0, 0);
    d3d::ClearLog();

    EndRenderTarget(main);
    ASSERT_EQ(BeginShadowPass(setup_, 0), 1u);
    EndShadowPass(setup_);
    BeginRenderTarget(main, 0, 0, kCopyInColour | kCopyInDepth);

    std::vector<std::string> names;
    for (const d3d::Call& c : d3d::Log()) names.emplace_back(c.name);
    auto at = [&](const char* name, size_t from) { return Find(names, name, from); };
    size_t mainEnd = at("D3DResolve", 0);
    size_t clear = at("D3DClear", mainEnd);
    size_t bias = at("D3DSetDepthBias", clear);
    size_t mapResolve = at("D3DResolve", bias);
    size_t back = at("D3DSetRenderTarget", mapResolve);
    ASSERT_LT(mainEnd, names.size());
    ASSERT_LT(clear, names.size());
    ASSERT_LT(bias, names.size());
    ASSERT_LT(mapResolve, names.size());
    ASSERT_LT(back, names.size());
    EXPECT_EQ(d3d::State().renderTargets[0], main->surface);
    // Colour and depth come back by drawing the copies.
    EXPECT_FALSE(fakes.draws.empty());
}

// The view's draw pass with a kind-1 model: the main target ended, the map
// cleared with its bias, the model drawn into it, the map resolved and the
// main target begun again with its contents copied in (mode 3).
TEST_F(ShadowPassTest, TheDrawPassDrawsKind1ModelsIntoTheMapBetweenTheTargets) {
    FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
    GuestPtr<PrimitiveObject> quad = fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1);
    quad->primitiveType = kPrimitiveTriangleStrip;
    w()->screenQuad = quad.Address();
    d3d::D3DSetRenderTarget(d3d::Device(), 0, d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0));
    d3d::D3DSetDepthStencilSurface(d3d::Device(), d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, 0));
    SetViewportRect(w(), 0, 0, 1280, 720, 0);
    GuestPtr<RenderTargetObject> main(platform::OperatorNew(sizeof(RenderTargetObject)));
    RenderTargetConstruct(main);
    ASSERT_EQ(CreateRenderTarget(main, 1280, 720, kColourCode, 1, 1, 0), 1u);
    ASSERT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    RenderGlobalsBlock()->device = w().Address();
    RenderGlobalsBlock()->mainTarget = main.Address();
    BeginRenderTarget(main, 0, 0, 0);

    const GuestAddress table = Alloc(32);
    Store32(table + 4 * kModelFirstDrawSlot, 0x30000900);
    size_t drawnAt = 0;
    guest::testing::FakeRoutine<void(GuestAddress)> draw(0x30000900);
    draw.Invokes([&](GuestAddress) { drawnAt = d3d::Log().size(); });
    GuestPtr<ModelInstance> model(Alloc(sizeof(ModelInstance)));
    const GuestAddress object = Alloc(sizeof(ModelResource));
    Store32(object, table);
    model->model = GuestPtr<ModelResource>(object);
    GuestPtr<RenderSetupList> list(Alloc(sizeof(RenderSetupList)));
    InitRenderSetupList(list, Alloc(8 * kRenderSetupCapacity));
    AppendAuxiliaryModelEntry(list, model.Address(), 0, 0, 0);
    list->auxiliaryPass = 1;
    DeferredMeshes()->count = 0;
    d3d::ClearLog();
    DrawRenderSetupList(list);

    std::vector<std::string> names;
    for (const d3d::Call& c : d3d::Log()) names.emplace_back(c.name);
    auto at = [&](const char* name, size_t from) { return Find(names, name, from); };
    const size_t mainEnd = at("D3DResolve", 0), clear = at("D3DClear", mainEnd);
    const size_t bias = at("D3DSetDepthBias", clear), mapResolve = at("D3DResolve", bias);
    const size_t back = at("D3DSetRenderTarget", mapResolve);
    ASSERT_LT(back, names.size());
    ASSERT_EQ(draw.callCount(), 1u);
    EXPECT_GT(drawnAt, clear);
    EXPECT_LE(drawnAt, mapResolve);
    EXPECT_EQ(d3d::State().renderTargets[0], main->surface);
    EXPECT_FALSE(fakes.draws.empty());  // the copy back in
    EXPECT_EQ(Load8(kLateStageFlagAddress), 1);
}

// A shadow map whose creation failed: the draw pass ends the main target,
// opens no map pass, draws no kind-1 model, ends no pass it did not open and
// begins the main target again with its contents copied in (mode 3).
TEST_F(ShadowPassTest, AFailedShadowMapDrawsNoKind1ModelAndReopensTheMainTarget) {
    FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
    ASSERT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    Map()->base.valid = 0;
    GuestPtr<RenderTargetObject> main = BeginMainTarget(fakes);
    SetDepthBias(w(), 0.25f, 0.75f);
    const GuestAddress table = Alloc(32);
    Store32(table + 4 * kModelFirstDrawSlot, 0x30000900);
    guest::testing::FakeRoutine<void(GuestAddress)> draw(0x30000900);
    GuestPtr<ModelInstance> model(Alloc(sizeof(ModelInstance)));
    const GuestAddress object = Alloc(sizeof(ModelResource));
    Store32(object, table);
    model->model = GuestPtr<ModelResource>(object);
    GuestPtr<RenderSetupList> list(Alloc(sizeof(RenderSetupList)));
    InitRenderSetupList(list, Alloc(8 * kRenderSetupCapacity));
    AppendAuxiliaryModelEntry(list, model.Address(), 0, 0, 0);
    list->auxiliaryPass = 1;
    DeferredMeshes()->count = 0;
    // What ending the main target alone resolves.
    EndRenderTarget(main);
    size_t mainResolves = 0;
    for (const std::string& n : LogNames()) mainResolves += n == "D3DResolve";
    BeginRenderTarget(main, 0, 0, 0);
    d3d::ClearLog();
    fakes.draws.clear();

    DrawRenderSetupList(list);

    EXPECT_EQ(draw.callCount(), 0u);
    const std::vector<std::string> names = LogNames();
    size_t resolves = 0, clears = 0, targets = 0;
    for (const std::string& n : names) {
        resolves += n == "D3DResolve";
        clears += n == "D3DClear";
        targets += n == "D3DSetRenderTarget";
    }
    EXPECT_EQ(resolves, mainResolves);  // the main target's end only: the map was neither opened nor resolved
    EXPECT_EQ(clears, 0u);
    EXPECT_GE(targets, 1u);
    EXPECT_EQ(w()->currentRenderTarget, main.Address());
    EXPECT_EQ(d3d::State().renderTargets[0], main->surface);
    EXPECT_FALSE(fakes.draws.empty());      // copy mode 3: colour and depth drawn back in
    EXPECT_EQ(w()->slopeScaleBias, 0.25f);  // no pass end restored a bias no pass saved
    EXPECT_EQ(w()->depthBias, 0.75f);
    EXPECT_EQ(w()->renderMode, 0u);
}

// One frame of the view pass task: two models, a kind-8 block, a light point
// and a kind-1 model in the current view's render object. The walk prepares
// them and turns shadows on; the list's draw operation then draws the kind-1
// model into the shadow map between the main target's end and its return,
// and the two models' two draws after it, under the kind-8 block.
TEST_F(ShadowPassTest, OneViewPassFrameDrawsTheShadowMapThenTheModels) {
    FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
    ASSERT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    GuestPtr<render::LightEnvironment> env(Alloc(sizeof(render::LightEnvironment)));
    for (auto& v : env->mainDirections) v = framework::Float4{0.0f, -1.0f, 0.0f, 0.0f};
    Store32(render::kLightEnvironmentPointerAddress, env.Address());
    Store32(render::kDrawLightEnvironmentPointerAddress, 0);
    input::PadTime()->drawSuppressFlag = 0;
    GuestPtr<ViewRecord> view(Alloc(sizeof(ViewRecord), 16));
    Store32(kCurrentViewAddress, view.Address());
    GuestPtr<RenderSetupList> list(view.Address() + offsetof(ViewRecord, renderObject));
    InitRenderSetupList(list, Alloc(8 * kRenderSetupCapacity));
    const GuestAddress listClass = Alloc(4 * 20);
    Store32(listClass + 4 * kRenderSetupDrawSlot, GUEST_ADDRESS_OF(DrawRenderSetupList));
    list->classTable = listClass;

    const GuestAddress modelClass = Alloc(32);
    Store32(modelClass + 4 * kModelFirstDrawSlot, 0x30000900);
    Store32(modelClass + 4 * kModelSecondDrawSlot, 0x30000904);
    struct Draw {
        std::string what;
        size_t at;
        float ambient;
    };
    std::vector<Draw> draws;
    guest::testing::FakeRoutine<void(GuestAddress)> first(0x30000900), second(0x30000904);
    auto record = [&](const char* pass, GuestAddress object) {
        draws.push_back({pass + std::to_string(Load32(object + 4)), d3d::Log().size(),
                         static_cast<float>(w()->transform.ambient[0])});
    };
    first.Invokes([&](GuestAddress o) { record("1:", o); });
    second.Invokes([&](GuestAddress o) { record("2:", o); });
    auto model = [&](uint32_t tag) {
        GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance)));
        const GuestAddress object = Alloc(sizeof(ModelResource));
        Store32(object, modelClass);
        Store32(object + 4, tag);
        m->model = GuestPtr<ModelResource>(object);
        return m;
    };
    const GuestAddress block = Alloc(kRenderStateBlockSize);
    StoreFloat(block + offsetof(render::LightOutputBlock, ambient), 2.0f);
    const GuestAddress point = PlaceVec(1.0f, 2.0f, 3.0f, 0.0f).Address();
    AppendDrawModelEntry(list, model(1).Address(), 0, 0, 0);
    RecordEntryType8(list, block);
    AppendDrawModelEntry(list, model(2).Address(), 0, 0, 0);
    AppendPointEntry(list, point);
    AppendAuxiliaryModelEntry(list, model(3).Address(), 0, 0, 0);
    GuestPtr<RenderTargetObject> main = BeginMainTarget(fakes);

    RenderViewPassRoutine(GuestPtr<framework::TaskNode>());

    EXPECT_EQ(list->auxiliaryPass, 1);
    EXPECT_EQ(w()->byteStates[kStateShadows], 1);
    EXPECT_EQ(list->context.pointCount, 1);
    EXPECT_EQ(LoadFloat(point + 12), 1.0f);
    const std::vector<std::string> names = LogNames();
    auto at = [&](const char* name, size_t from) { return Find(names, name, from); };
    const size_t mainEnd = at("D3DResolve", 0), clear = at("D3DClear", mainEnd);
    const size_t bias = at("D3DSetDepthBias", clear), mapResolve = at("D3DResolve", bias);
    const size_t back = at("D3DSetRenderTarget", mapResolve);
    ASSERT_LT(back, names.size());
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].what, "1:3");  // the kind-1 model, into the map
    EXPECT_GT(draws[0].at, bias);
    EXPECT_LE(draws[0].at, mapResolve);
    const char* order[] = {"1:3", "1:1", "1:2", "2:1", "2:2"};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].what, order[i]) << i;
        if (i == 0) continue;
        EXPECT_GT(draws[i].at, back) << i;       // on the main target again
        EXPECT_EQ(draws[i].ambient, 2.0f) << i;  // under the kind-8 block
    }
    EXPECT_EQ(d3d::State().renderTargets[0], main->surface);
    EXPECT_FALSE(fakes.draws.empty());  // the main target's contents copied back in
    EXPECT_EQ(Load8(kLateStageFlagAddress), 1);
}

}  // namespace
}  // namespace game::render::device_testing
