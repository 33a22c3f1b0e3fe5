// The graphics device wrapper's hot paths against their bare work: a state
// setter given the value already cached against the big-endian byte compare
// it comes down to, and the sphere visibility test against the two host
// vector x matrix products it is made of.
#include <cstring>

#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/render_math_native.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/graphics/d3d.h"

namespace render_bench {
using namespace guest;
using namespace game::render;
namespace fn = game::framework::native;

constexpr GuestAddress kRecords = 0x20000000;
// Setter calls (and byte compares) per iteration.
constexpr int kCalls = 1000000;
constexpr int kSpheres = 64;

struct World {
    zuk::GuestMemory memory;
    GuestPtr<RenderDeviceWrapper> wrapper;
    GuestAddress spheres = kRecords + 0x1000;  // kSpheres records of 20 bytes
    uint8_t cached[kByteStateCount];

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(::game::image::kTwo, 2.0f);
        StoreFloat(::game::image::kMinusOne, -1.0f);
        StoreFloat(kDegreesToRadiansAddress, 0.0174532925f);
        StoreFloat(::game::image::kNormalizeThreshold, 1.0e-6f);
        Store32(kShaderParamStateWordAddress, kRecords);
        Store32(kGraphicsRootWordAddress, kRecords + 0x800);
        wrapper = GuestPtr<RenderDeviceWrapper>(kRecords + 0x4000);
        ConstructDeviceWrapper(wrapper);
        Store32(kRecords + 0x808, wrapper.Address());
        wrapper->active = 1;
        std::memcpy(cached, wrapper->byteStates, sizeof(cached));
        TransformState& t = wrapper->transform;
        const float eye[3] = {5, 2, 3}, up[3] = {0, 1, 0};
        for (int k = 0; k < 3; ++k) {
            t.eye[k] = eye[k];
            t.target[k] = 0.0f;
            t.up[k] = up[k];
        }
        t.fov = 60.0f;
        t.aspect = 1.5f;
        t.nearZ = 0.5f;
        t.farZ = 100.0f;
        for (int i = 0; i < kSpheres; ++i) {
            GuestAddress s = spheres + 20 * i;
            StoreFloat(s, 0.01f * i);
            StoreFloat(s + 4, -0.02f * i);
            StoreFloat(s + 8, 0.03f * i);
            StoreFloat(s + 12, 1.0f);
            StoreFloat(s + 16, 0.5f);
        }
        TestSphereVisible(wrapper, spheres, 0, 0);  // builds the planes once
    }
};

World& GetWorld() {
    static World world;
    return world;
}

static void BM_ByteCompare(benchmark::State& state) {
    World& w = GetWorld();
    GuestAddress states = w.wrapper.Address() + offsetof(RenderDeviceWrapper, byteStates);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            uint32_t index = static_cast<uint32_t>(i) % kByteStateCount;
            bool same = Load8(states + index) == w.cached[index];
            benchmark::DoNotOptimize(same);
        }
    }
}
BENCHMARK(BM_ByteCompare);

static void BM_RedundantSetter(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            uint32_t index = static_cast<uint32_t>(i) % kByteStateCount;
            SetCachedRenderState(w.wrapper, index, w.cached[index]);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedundantSetter);

// Both products for every sphere, built with the fused instructions where
// the machine has them, as the routine is.
MATH_HOT_ROUTINE void HostTwoProducts(const fn::Mat44& sides, const fn::Mat44& depth, const fn::Vec4* centres,
                                      fn::Vec4* out) {
    for (int i = 0; i < kSpheres; ++i) {
        out[2 * i] = native::TransformVec4(centres[i], sides);
        out[2 * i + 1] = native::TransformVec4(centres[i], depth);
    }
}

static void BM_HostTwoProducts(benchmark::State& state) {
    World& w = GetWorld();
    fn::Mat44 sides = fn::Load(w.wrapper->transform.frustumSides);
    fn::Mat44 depth = fn::Load(w.wrapper->transform.frustumDepth);
    fn::Vec4 centres[kSpheres];
    fn::Vec4 out[2 * kSpheres];
    for (int i = 0; i < kSpheres; ++i) {
        GuestAddress s = w.spheres + 20 * i;
        centres[i] = {LoadFloat(s), LoadFloat(s + 4), LoadFloat(s + 8), 1.0f};
    }
    for (auto _ : state) {
        HostTwoProducts(sides, depth, centres, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostTwoProducts);

static void BM_TestSphereVisible(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kSpheres; ++i) {
            uint32_t visible = TestSphereVisible(w.wrapper, w.spheres + 20 * i, 0, 0);
            benchmark::DoNotOptimize(visible);
        }
    }
}
BENCHMARK(BM_TestSphereVisible);

ZUK_BENCH_RATIO(BM_RedundantSetter, BM_ByteCompare, 3.0);
ZUK_BENCH_RATIO(BM_TestSphereVisible, BM_HostTwoProducts, 3.0);

}  // namespace render_bench
