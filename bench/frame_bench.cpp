// One empty frame of the game's frame step (no task, no command; the device
// set up as the start-up does it, on the recording device) against a host
// loop that makes the same device calls with the same arguments, taken from
// one such frame: the ratio is what the frame step costs beyond the device
// work it asks for (goal 3x). The frame's share of the 16.7 ms budget at 60 Hz
// is the second pair (goal under 2%).
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/framework_data.h"
#include "game/main/game_main.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/threads.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_startup.h"
#include "game/render/device/render_target.h"
#include "game/render/device/textures.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/graphics/d3d.h"

namespace frame_bench {
using namespace guest;
using namespace game::render;

constexpr GuestAddress kData = 0x20000000;  // the views' class table

// The recorded frame's device calls, each made again straight on the
// recording device with the same arguments.
using DeviceCall = std::function<void()>;

constexpr GuestAddress kScratch = 0x20001000;  // records that calls take by address

// `call`'s arguments as the device took them; records passed by address are
// placed again in scratch memory.
DeviceCall Prepare(const d3d::Call& call, GuestAddress d, GuestAddress& scratch) {
    std::array<uint32_t, d3d::kMaxCallArgs> a{};
    for (uint32_t i = 0; i < call.argCount; ++i) a[i] = static_cast<uint32_t>(call.args[i]);
    const auto f = [&](size_t i) { return std::bit_cast<float>(a[i]); };
    const std::string_view n = call.name;
    using Setter = void (*)(GuestAddress, uint32_t);
    static const std::map<std::string_view, Setter> setters = {
        {"D3DSetZWriteEnable", d3d::D3DSetZWriteEnable},
        {"D3DSetZFunc", d3d::D3DSetZFunc},
        {"D3DSetZEnable", d3d::D3DSetZEnable},
        {"D3DSetStencilZFail", d3d::D3DSetStencilZFail},
        {"D3DSetStencilWriteMask", d3d::D3DSetStencilWriteMask},
        {"D3DSetStencilRef", d3d::D3DSetStencilRef},
        {"D3DSetStencilPass", d3d::D3DSetStencilPass},
        {"D3DSetStencilMask", d3d::D3DSetStencilMask},
        {"D3DSetStencilFunc", d3d::D3DSetStencilFunc},
        {"D3DSetStencilFail", d3d::D3DSetStencilFail},
        {"D3DSetSrcBlendAlpha", d3d::D3DSetSrcBlendAlpha},
        {"D3DSetSrcBlend", d3d::D3DSetSrcBlend},
        {"D3DSetSeparateAlphaBlendEnable", d3d::D3DSetSeparateAlphaBlendEnable},
        {"D3DSetRasterModeBit", d3d::D3DSetRasterModeBit},
        {"D3DSetPrimitiveResetIndex", d3d::D3DSetPrimitiveResetIndex},
        {"D3DSetPrimitiveResetEnable", d3d::D3DSetPrimitiveResetEnable},
        {"D3DSetPresentInterval", d3d::D3DSetPresentInterval},
        {"D3DSetFillMode", d3d::D3DSetFillMode},
        {"D3DSetDestBlendAlpha", d3d::D3DSetDestBlendAlpha},
        {"D3DSetDestBlend", d3d::D3DSetDestBlend},
        {"D3DSetColorWriteMask", d3d::D3DSetColorWriteMask},
        {"D3DSetBlendOpAlpha", d3d::D3DSetBlendOpAlpha},
        {"D3DSetBlendOp", d3d::D3DSetBlendOp},
        {"D3DSetAlphaRef", d3d::D3DSetAlphaRef},
        {"D3DSetAlphaFunc", d3d::D3DSetAlphaFunc},
        {"D3DSetCullMode", d3d::D3DSetCullMode},
        {"D3DSetDepthStencilSurface", d3d::D3DSetDepthStencilSurface},
        {"D3DTilingStepA", d3d::D3DTilingStepA},
    };
    if (auto it = setters.find(n); it != setters.end()) return [fn = it->second, d, v = a[0]] { fn(d, v); };
    if (n == "D3DSetRenderState") return [d, a] { d3d::D3DSetRenderState(d, a[0], a[1]); };
    if (n == "D3DSetRenderTarget") return [d, a] { d3d::D3DSetRenderTarget(d, a[0], a[1]); };
    if (n == "D3DGetRenderTarget") return [d, a] { benchmark::DoNotOptimize(d3d::D3DGetRenderTarget(d, a[0])); };
    if (n == "D3DGetDepthStencilSurface") return [d] { benchmark::DoNotOptimize(d3d::D3DGetDepthStencilSurface(d)); };
    if (n == "D3DTilingStepB") return [d] { d3d::D3DTilingStepB(d); };
    if (n == "D3DFrameEnd") return [d] { d3d::D3DFrameEnd(d); };
    if (n == "D3DSwap") return [d, a] { d3d::D3DSwap(d, a[0], a[1]); };
    if (n == "D3DBeginTiling")
        return [d, a, depth = f(4)] { d3d::D3DBeginTiling(d, a[0], a[1], a[2], a[3], depth, a[5]); };
    if (n == "D3DEndTiling")
        return [d, a, depth = f(4)] { d3d::D3DEndTiling(d, a[0], a[1], a[2], a[3], depth, a[5], a[6]); };
    if (n == "D3DResolve")
        return
            [d, a, depth = f(7)] { d3d::D3DResolve(d, a[0], a[1], a[2], a[3], a[4], a[5], a[6], depth, a[8], a[9]); };
    if (n == "D3DClear") return [d, a, depth = f(4)] { d3d::D3DClear(d, a[0], a[1], a[2], a[3], depth, a[5], a[6]); };
    if (n == "D3DSetViewport" || n == "D3DSetScissorRect") {
        const GuestAddress record = scratch;
        scratch += 32;
        for (uint32_t i = 0; i < call.argCount; ++i) Store32(record + 4 * i, a[i]);
        if (n == "D3DSetViewport") return [d, record] { d3d::D3DSetViewport(d, record); };
        return [d, record] { d3d::D3DSetScissorRect(d, record); };
    }
    std::fprintf(stderr, "frame bench: no replay for %s\n", call.name);
    std::exit(1);
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress device = 0;
    std::vector<DeviceCall> frameCalls;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        // The class tables and format codes of the image that the set-up
        // reaches.
        Store32(::game::image::kTextureObjectClass + 0, GUEST_ADDRESS_OF(BindTexture));
        Store32(::game::image::kTextureObjectClass + 4, GUEST_ADDRESS_OF(game::render::DeleteTextureObject));
        Store32(::game::image::kTextureObjectClass + 8, GUEST_ADDRESS_OF(CreateTexture));
        Store32(::game::image::kTextureObjectClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        Store32(::game::image::kTextureResourceClass, GUEST_ADDRESS_OF(TextureResourceDelete));
        Store32(kListNodeClassAddress, GUEST_ADDRESS_OF(ListNodeDelete));
        Store32(::game::image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(::game::image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        Store32(::game::image::kFormatCodeTable + 4 * 4, 0x18280186);
        Store32(::game::image::kFormatCodeTable + 4 * 17, 0x18280186);
        Store32(::game::image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
        StoreFloat(::game::image::kTileCountEstimate, 1.0e-7f);
        // The start-up's renderer part: device, targets, buffers, the
        // screen-effect record and the marker log.
        GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
        if (SetupRenderDevice(globals) != 1) {
            std::fprintf(stderr, "frame bench: the device set-up failed\n");
            std::exit(1);
        }
        device = d3d::Device();
        InitScreenEffectState();
        InitTimingMarkerLog();
        // Five views with their matrices in place; slot 2 of their render
        // object does nothing.
        Store32(kData + 8, GUEST_ADDRESS_OF(NoOpRenderCallback));
        for (uint32_t j = 0; j < kViewRecordCount; ++j) {
            GuestPtr<ViewRecord> v = ViewRecordAt(j);
            std::memset(HostPtr(v.Address()), 0, sizeof(ViewRecord));
            for (auto* p : {&v->viewMatrix, &v->cameraMatrix, &v->projectionMatrix, &v->worldViewA, &v->worldViewB,
                            &v->worldMatrix, &v->screenProjection, &v->screenViewProjection, &v->centredProjection,
                            &v->centredViewProjection, &v->pixelToClip, &v->depthOnly})
                *p = GuestPtr<game::framework::Matrix44>(v.Address());
            v->width = 1280.0f;
            v->height = 720.0f;
            Store32(v.Address() + offsetof(ViewRecord, renderObject), kData);
        }
        // The main task list, empty.
        using namespace game::framework;
        const uint32_t bytes = sizeof(TaskManager) + 16 * sizeof(TaskNode) + 16;
        GuestPtr<TaskManager> manager = InitTaskManager(AlignedAlloc16(bytes), 0, 16);
        Store32(kMainTaskManagerWord, manager.Address());
        Scheduler()->manager = manager;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        // The first frames make the front buffers; the next one is recorded.
        for (int n = 0; n < 3; ++n) Frame();
        game::main::RunFrameStep();
        GuestAddress scratch = kScratch;
        for (const d3d::Call& call : d3d::Log()) frameCalls.push_back(Prepare(call, device, scratch));
        d3d::ClearRecords();
    }
    ~World() {
        game::platform::ShutdownWorkerPool(
            GuestPtr<game::platform::WorkerPool>(Load32(game::platform::kWorkerPoolInstance)));
    }

    void Frame() {
        game::main::RunFrameStep();
        d3d::ClearRecords();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_EmptyFrame(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) world.Frame();
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    state.counters["device calls"] = static_cast<double>(world.frameCalls.size());
}
BENCHMARK(BM_EmptyFrame);

void BM_SameDeviceCalls(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        for (const DeviceCall& call : world.frameCalls) call();
        d3d::ClearRecords();
    }
}
BENCHMARK(BM_SameDeviceCalls);

}  // namespace frame_bench

ZUK_BENCH_RATIO(BM_EmptyFrame, BM_SameDeviceCalls, 3.0);
ZUK_BENCH_FRAME_SHARE(BM_EmptyFrame, 0.02);
// A frame allocates nothing.
ZUK_BENCH_COUNT(BM_EmptyFrame, "allocations per frame", 0);
