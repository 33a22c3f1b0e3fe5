// The shadow-map matrices of mode 1 (frustum corners, the light volume
// clipped to the scene box and extended toward the light, the perspective
// distance and the perspective warp, the texture matrix) against the same
// work on host values and host arrays.
#include <cstring>

#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/render_math_native.h"
#include "game/render/shadow/shadow_matrices.h"
#include "game/render/shadow/shadow_matrices_native.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace shadow_bench {
using namespace guest;
using namespace game::render;
namespace fn = game::framework::native;

constexpr GuestAddress kRecords = 0x20000000;
constexpr uint32_t kMinimumFrame = 0x70;
constexpr int kRuns = 100;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<RenderDeviceWrapper> wrapper;
    GuestPtr<ShadowMapSetup> setup;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(::game::image::kTwo, 2.0f);
        StoreFloat(::game::image::kMinusOne, -1.0f);
        StoreFloat(::game::image::kOrthoDepthScale, -2.0f);
        StoreFloat(::game::image::kNormalizeThreshold, 1.0e-6f);
        StoreFloat(::game::image::kNormalizeGuardThreshold, 1.0e-6f);
        StoreFloat(::game::image::kFovToHalfAngle, 0.00872664626f);
        StoreFloat(::game::image::kAxisEpsilon, 1.0e-6f);
        StoreFloat(kCornerAverageFactorAddress, 0.25f);
        StoreFloat(kBoxMinSeedAddress, 1.0e30f);
        StoreFloat(kBoxMaxSeedAddress, -1.0e30f);
        StoreFloat(kPointMergeDistanceAddress, 1.0e-3f);
        StoreFloat(kPerspectiveCosUpperAddress, 0.99f);
        StoreFloat(::game::image::kPerspectiveCosLower, -0.99f);
        StoreFloat(kShadowTextureYScaleAddress, -0.5f);
        StoreFloat(::game::image::kElevationLimitUnit, 0.0174532925f);
        const uint8_t faces[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
        std::memcpy(HostPtr(::game::image::kShadowFaceTable), faces, 24);
        Store32(kGraphicsRootWordAddress, kRecords);
        wrapper = GuestPtr<RenderDeviceWrapper>(kRecords + 0x1000);
        std::memset(HostPtr(wrapper.Address()), 0, sizeof(RenderDeviceWrapper));
        Store32(kRecords + 8, wrapper.Address());
        TransformState& t = wrapper->transform;
        const fn::Vec4 eye{0, 5, 20, 0}, target{0, 0, 0, 0}, up{0, 1, 0, 0};
        fn::Store(t.slots[1], native::LookAt(eye, target, up, true));
        fn::Store(t.slots[2], native::PerspectiveFovRH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f));
        for (int k = 0; k < 3; ++k) {
            t.eye[k] = eye[k];
            t.target[k] = target[k];
        }
        setup = GuestPtr<ShadowMapSetup>(game::platform::OperatorNew(sizeof(ShadowMapSetup)));
        std::memset(HostPtr(setup.Address()), 0, sizeof(ShadowMapSetup));
        ConstructShadowMapSetup(setup);
        ShadowMapSetup& s = *setup;
        s.shadowMode = 1;
        s.lightIndex = -1;
        s.elevationLimit = 60.0f;
        s.nearDistance = 1.0f;
        s.lightDirection[0] = 0.3f;
        s.lightDirection[1] = -0.9f;
        s.lightDirection[2] = 0.2f;
        for (int k = 0; k < 3; ++k) {
            s.boxMin[k] = -20.0f;
            s.boxMax[k] = 20.0f;
        }
        s.keepSavedPoints = 1;
        ComputeShadowMatrices(setup);  // the lists take their storage once
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_ComputeShadowMatricesMode1(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) ComputeShadowMatrices(w.setup);
        benchmark::DoNotOptimize(w.setup->shadowTextureMatrix.m[3][3]);
    }
}
BENCHMARK(BM_ComputeShadowMatricesMode1);

// The same work on host values: the inputs already in host form, the points
// in host arrays.
void BM_HostShadowMatricesMode1(benchmark::State& state) {
    World& w = TheWorld();
    const ShadowMapSetup& s = *w.setup;
    native::LightVolumeInputs in;
    in.view = fn::Load(w.wrapper->transform.slots[1]);
    in.projection = fn::Load(w.wrapper->transform.slots[2]);
    in.mode = 1;
    in.shadowDistance = s.shadowDistance;
    for (int k = 0; k < 3; ++k) {
        in.boxMin[k] = s.boxMin[k];
        in.boxMax[k] = s.boxMax[k];
    }
    in.light = fn::Vec4{s.lightDirection[0], s.lightDirection[1], s.lightDirection[2], 0};
    std::memcpy(in.faceTable, HostPtr(::game::image::kShadowFaceTable), 24);
    native::ProjectionInputs p;
    p.eye = fn::Vec4{s.cameraEye[0], s.cameraEye[1], s.cameraEye[2], 0};
    p.viewDirection = fn::Vec4{s.cameraDirection[0], s.cameraDirection[1], s.cameraDirection[2], 0};
    p.light = in.light;
    p.nearDistance = s.nearDistance;
    p.averageDirection = false;
    p.computedNear = true;
    p.cameraView = in.view;
    static native::LightVolume volume;
    float near = s.perspectiveNear;
    fn::Mat44 out{};
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            native::BuildLightVolume(in, volume);
            native::PointView points{volume.points, nullptr, volume.count};
            native::PointView body{volume.points, nullptr, volume.unextended};
            fn::Mat44 projection, view;
            native::PerspectiveMatrices(p, points, body, projection, view, near);
            out = native::ShadowTextureMatrix(native::MultiplyFused(view, projection));
        }
        benchmark::DoNotOptimize(out.m[3][3]);
    }
}
BENCHMARK(BM_HostShadowMatricesMode1);

ZUK_BENCH_RATIO(BM_ComputeShadowMatricesMode1, BM_HostShadowMatricesMode1, 2.0);

}  // namespace shadow_bench
