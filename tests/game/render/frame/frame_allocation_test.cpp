// Empty frames of the frame step allocate nothing: neither through the game's
// allocation hook nor on the host. Only the set-up answers texture creation;
// during the frames no fake stands in the way (a fake records its calls).
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_fakes.h"
#include "frame_world.h"
#include "game/main/game_main.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/lights/light_records.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/model_instance.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/frame/view_draw_pass.h"
#include "game/render/view_records.h"
#include "../model_instance_fixture.h"
#include "support/host_allocations.inc"
#include "../device/texture_fixture.h"

namespace game::render::device_testing {

namespace frame_allocation_testing {
std::atomic<bool> g_countGuestAllocations{false};
std::atomic<long> g_guestAllocations{0};
std::function<GuestAddress(uint32_t, uint32_t)>* g_alloc = nullptr;

// The game's allocation hook in this test: counts while asked to and serves
// the set-up from the fixture's heap.
GuestAddress CountingFrameAllocation(uint32_t size, uint32_t alignment) {
    if (g_countGuestAllocations.load()) g_guestAllocations.fetch_add(1);
    return (*g_alloc)(size, alignment);
}
GUEST_ROUTINE(CountingFrameAllocation);

// The primitive material's shader binding in the frames: binds nothing and
// lets the draw go ahead.
uint32_t AcceptMaterialPass(GuestAddress, uint32_t, uint32_t, uint32_t) { return 1; }
GUEST_ROUTINE(AcceptMaterialPass);
}  // namespace frame_allocation_testing

namespace {

using namespace frame_allocation_testing;

class FrameAllocationTest : public TextureTest {
protected:
    FrameAllocationTest() {
        g_alloc = &alloc_;
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFrameAllocation));
        {
            FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
            PlaceFrameWorld(alloc_, w(), PlaceVtable({0, 0, GUEST_ADDRESS_OF(NoOpRenderCallback)}),
                            fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1).Address());
        }
        // The fakes gave their slots back; the frames' primitive draws pass
        // a material binding that records nothing.
        Store32(image::kPrimitiveMaterialClass + 4 * kParamBlockSlotBindShaders, GUEST_ADDRESS_OF(AcceptMaterialPass));
    }
    ~FrameAllocationTest() override {
        Store32(platform::kAllocationHook, 0);
        g_alloc = nullptr;
    }
    // One frame; the recording device's records are emptied (their memory
    // kept) and its present counted.
    void Frame() {
        ASSERT_EQ(main::RunFrameStep(), 1u);
        for (const d3d::Call& call : d3d::Log())
            if (std::strcmp(call.name, "D3DSwap") == 0) ++presents_;
        d3d::ClearRecords();
    }

    std::function<GuestAddress(uint32_t, uint32_t)> alloc_ = [this](uint32_t size, uint32_t alignment) {
        return Alloc(size, alignment < 16 ? 16 : alignment);
    };
    uint32_t presents_ = 0;
};

TEST_F(FrameAllocationTest, SixHundredEmptyFramesAllocateNothing) {
    // The first frames make what lives for the run (the front buffers, the
    // one-time reports of routines not built yet).
    for (int n = 0; n < 4; ++n) Frame();
    g_guestAllocations = 0;
    g_countGuestAllocations = true;
    presents_ = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Frame();
    const long host = guest::testing::StopCountingHostAllocations();
    g_countGuestAllocations = false;
    EXPECT_EQ(host, 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    // They were frames: each ran its pass and presented.
    EXPECT_EQ(presents_, 600u);
    EXPECT_EQ(RenderGlobalsBlock()->frameCounterA, 604u);
    // The counters see what they should: one host and one guest allocation.
    g_countGuestAllocations = true;
    guest::testing::StartCountingHostAllocations();
    delete new int(1);
    EXPECT_NE(platform::OperatorNew(16), 0u);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 1);
    g_countGuestAllocations = false;
    EXPECT_EQ(g_guestAllocations.load(), 1);
}

// Eight placed model instances in the current view's render set-up list, each
// drawn and casting a shadow, through the view pass task: after the first
// frames, 600 frames allocate nothing, and two runs from a fresh start end in
// the same state. The models' two draw slots are a routine that does nothing.
class ShadowedFramesTest : public instance_testing::InstanceTest {
protected:
    static constexpr uint32_t kModels = 8;

    ShadowedFramesTest() {
        g_alloc = &alloc_;
        Store32(image::kFormatCodeTable + 4 * kFrameColourCode, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
        StoreFloat(image::kTileCountEstimate, 1.0e-7f);
        Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        StoreFloat(kJitterStratumWidthAddress, 0.125f);
        StoreFloat(image::kJitterRandScale, 1.0f / 16384.0f);
        StoreFloat(kJitterScaleAddress, 0.0625f);
        StoreFloat(image::kJitterAngleScale, 0.785f);
        StoreFloat(image::kJitterByteScale, 127.0f);
        Activate();
        setup_ = GuestPtr<ShadowMapSetup>(Alloc(sizeof(ShadowMapSetup), 16));
        setup_->depthBias = 3.0f;
        setup_->slopeScaleBias = 5.0f;
        w()->shadowSetup = setup_;
        env_ = GuestPtr<render::LightEnvironment>(Alloc(sizeof(render::LightEnvironment), 16));
        Store32(render::kLightEnvironmentPointerAddress, env_.Address());
        Store32(render::kDrawLightEnvironmentPointerAddress, 0);
        input::PadTime()->drawSuppressFlag = 0;
        input::PadTime()->frameStep = 1.0f / 60.0f;
        // The main target on the frame's surfaces, with its screen quad.
        device_testing::FrameFakes fakes{[this](uint32_t size) { return Alloc(size); }, w()};
        GuestPtr<PrimitiveObject> quad = fakes.MakePrimitive(4, kVertexFormatScreenTextured, 1);
        quad->primitiveType = kPrimitiveTriangleStrip;
        w()->screenQuad = quad.Address();
        d3d::D3DSetRenderTarget(d3d::Device(), 0, d3d::D3DCreateSurface(1280, 720, 0x18280186, 0, 0));
        d3d::D3DSetDepthStencilSurface(d3d::Device(), d3d::D3DCreateSurface(1280, 720, 0x1A220197, 0, 0));
        SetViewportRect(w(), 0, 0, 1280, 720, 0);
        main_ = GuestPtr<RenderTargetObject>(Alloc(sizeof(RenderTargetObject), 16));
        RenderTargetConstruct(main_);
        EXPECT_EQ(CreateRenderTarget(main_, 1280, 720, kFrameColourCode, 1, 1, 0), 1u);
        RenderGlobalsBlock()->device = w().Address();
        RenderGlobalsBlock()->mainTarget = main_.Address();
        BeginRenderTarget(main_, 0, 0, 0);
        EXPECT_EQ(CreateShadowMapResources(setup_, 2048, 1024), 1u);
    }
    ~ShadowedFramesTest() override {
        for (GuestPtr<ModelInstance> m : models_) DestroyModelInstance(m);
        g_alloc = nullptr;
    }

    // A fresh start: the light directions, eight new instances (each on its
    // own data) whose model class tables draw nothing, and the list.
    void Start() {
        Store32(image::kPrimitiveMaterialClass + 4 * kParamBlockSlotBindShaders, GUEST_ADDRESS_OF(AcceptMaterialPass));
        for (GuestPtr<ModelInstance> m : models_) DestroyModelInstance(m);
        models_.clear();
        for (auto& v : env_->mainDirections) v = framework::Float4{0.3f, -1.0f, 0.2f, 0.0f};
        for (auto& v : env_->shadeColours) v = framework::Float4{0.5f, 0.5f, 0.5f, 0.0f};
        instance_testing::VmpPlan plan;
        plan.meshes[0].flags = kMeshDepthSorted;
        plan.meshes[0].vertices = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 3.0f, 1.0f};
        GuestPtr<ViewRecord> view(Alloc(sizeof(ViewRecord), 16));
        Store32(kCurrentViewAddress, view.Address());
        GuestPtr<RenderSetupList> list(view.Address() + offsetof(ViewRecord, renderObject));
        InitRenderSetupList(list, Alloc(8 * kRenderSetupCapacity));
        const GuestAddress listClass = Alloc(4 * 20);
        Store32(listClass + 4 * kRenderSetupDrawSlot, GUEST_ADDRESS_OF(DrawRenderSetupList));
        list->classTable = listClass;
        const GuestAddress block = Alloc(kRenderStateBlockSize, 16);
        StoreFloat(block + offsetof(render::LightOutputBlock, ambient), 0.25f);
        RecordEntryType8(list, block);
        AppendPointEntry(list, PlaceVec(1.0f, 2.0f, 3.0f, 0.0f).Address());
        for (uint32_t k = 0; k < kModels; ++k) {
            GuestPtr<ModelInstance> m(Alloc(sizeof(ModelInstance), 16));
            ClearModelInstance(m);
            const GuestAddress at = PlaceData(loader_testing::ModelFilePlan{}, plan);
            ASSERT_EQ(CreateModelInstance(m, at, 1, DataSize()), 1) << k;
            // The resource's class table with both draw slots doing nothing.
            const GuestAddress table = Alloc(4 * 32);
            std::memcpy(HostPtr(table), HostPtr(Load32(m->model.Address())), 4 * 32);
            Store32(table + 4 * kModelFirstDrawSlot, GUEST_ADDRESS_OF(NoOpRenderCallback));
            Store32(table + 4 * kModelSecondDrawSlot, GUEST_ADDRESS_OF(NoOpRenderCallback));
            Store32(m->model.Address(), table);
            models_.push_back(m);
            AppendDrawModelEntry(list, m.Address(), 0, 0, 0);
            AppendAuxiliaryModelEntry(list, m.Address(), 0, 0, 0);
        }
    }
    void Frame() {
        RenderViewPassRoutine(GuestPtr<framework::TaskNode>());
        d3d::ClearRecords();
    }
    // What a run ends with, free of addresses: the last frame's device calls,
    // the shadow matrices and the sorted keys.
    std::string EndState() {
        RenderViewPassRoutine(GuestPtr<framework::TaskNode>());
        std::string s;
        for (const d3d::Call& call : d3d::Log()) s += std::string(call.name) + ";";
        d3d::ClearRecords();
        const uint8_t* matrices = HostPtr(setup_.Address() + offsetof(ShadowMapSetup, lightView));
        s.append(reinterpret_cast<const char*>(matrices), 4 * sizeof(framework::Matrix44));
        GuestPtr<DeferredMeshList> deferred = DeferredMeshes();
        s.append(reinterpret_cast<const char*>(&deferred->count), 4);
        for (int32_t r = 0; r < deferred->count; ++r)
            s.append(reinterpret_cast<const char*>(&deferred->records[r].key), 4);
        return s;
    }
    // Warm-up frames, then 600 counted ones; the counts are checked.
    std::string Run() {
        Start();
        for (int n = 0; n < 4; ++n) Frame();
        // The instances live on the game's heap; only the counted frames go
        // through the counting hook.
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFrameAllocation));
        g_guestAllocations = 0;
        g_countGuestAllocations = true;
        guest::testing::StartCountingHostAllocations();
        for (int n = 0; n < 600; ++n) Frame();
        const long host = guest::testing::StopCountingHostAllocations();
        g_countGuestAllocations = false;
        Store32(platform::kAllocationHook, 0);
        EXPECT_EQ(host, 0);
        EXPECT_EQ(g_guestAllocations.load(), 0);
        return EndState();
    }

    std::function<GuestAddress(uint32_t, uint32_t)> alloc_ = [this](uint32_t size, uint32_t alignment) {
        return Alloc(size, alignment < 16 ? 16 : alignment);
    };
    GuestPtr<ShadowMapSetup> setup_;
    GuestPtr<render::LightEnvironment> env_;
    GuestPtr<RenderTargetObject> main_;
    std::vector<GuestPtr<ModelInstance>> models_;
};

TEST_F(ShadowedFramesTest, SixHundredFramesOfEightShadowedModelsAllocateNothingAndRepeat) {
    const std::string first = Run();
    // They were shadowed frames: the list opened the map's pass.
    GuestPtr<RenderSetupList> list(CurrentViewRecord().Address() + offsetof(ViewRecord, renderObject));
    EXPECT_EQ(list->auxiliaryPass, 1);
    EXPECT_EQ(w()->byteStates[kStateShadows], 1);
    EXPECT_NE(first.find("D3DSetDepthBias"), std::string::npos);
    EXPECT_EQ(DeferredMeshes()->count, static_cast<int32_t>(kModels));
    const std::string second = Run();
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace game::render::device_testing
