// The evaluation of light sets 0 to 3 with the whole pool of 80 links in use,
// as a share of one 16.7 ms frame at 60 Hz.
#include <cstring>

#include "bench/ratio.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/render/lights/light_sets.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace lights_bench {
using namespace guest;
using namespace game::framework;
using namespace game::render;

constexpr GuestAddress kLights = 0x20000000;
constexpr GuestAddress kPool = 0x20010000;
constexpr GuestAddress kView = 0x20020000;
constexpr GuestAddress kMatrix = 0x20022000;
constexpr uint32_t kMinimumFrame = 0x70;
constexpr float kCurves[2][4] = {{0.0f, 0.0f, 2.0f, 0.0f}, {1.0f, 0.5f, 1.0f, 0.0f}};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        LightImageData d;
        d.fogUpper = 100.0f;
        d.distanceCurves = kCurves;
        d.distanceCurveCount = 2;
        d.defaultLevel = 0.3f;
        d.attenuationMax = 4.0f;
        d.unmergedWeight = 0.9f;
        d.stepFactor = 0.25f;
        d.stepOffset = 0.1f;
        d.stepTarget = 0.25f;
        d.stepRate = 0.25f;
        d.keyIntensity = 0.6f;
        d.viewForwardAxis[2] = -1.0f;
        d.exposure[0] = 0.8f;
        d.exposure[1] = 1.2f;
        g_lightImageData = d;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(kColourFullScaleAddress, 255.0f);
        StoreFloat(kColourUnitAddress, 1.0f / 255.0f);
        for (uint32_t t = 0; t < 11; ++t) Store16(kLightTypeClassTableAddress + 2 * t, t < 6 ? t : (t < 9 ? 4 : 3));
        PlaceLightEnvironment();
        Store32(game::render::kCurrentViewAddress, kView);
        Mat44Identity(kMatrix);
        GuestPtr<game::render::ViewRecord>(kView)->viewMatrix = kMatrix;
        GuestPtr<LightEnvironment> env = LightEnvironmentPointer();
        InitLightEnvironment(env);
        AttachLightLinkPool(env, kPool, 80);
        // Twenty lights in all four sets: an ambient, a tint, a key light and
        // directional, point and sector lights over the four slots.
        const uint8_t types[20] = {2, 2, 1, 2, 2, 2, 2, 8, 8, 8, 8, 7, 7, 2, 2, 8, 8, 7, 2, 2};
        const uint8_t classes[20] = {6, 5, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4, 4, 2, 2};
        for (uint32_t n = 0; n < 20; ++n) {
            GuestPtr<LightRecord> l(kLights + n * 256);
            ClearLightRecord(l);
            float f = static_cast<float>(n);
            l->type = types[n];
            l->lightClass = classes[n];
            l->level = n % 4;
            l->curve = n % 2;
            l->flags = kLightEnabled | kLightActive;
            l->intensity = 0.5f + 0.1f * f;
            l->param0 = 0.5f;
            l->pitch = 0.05f * f;
            l->yaw = 0.11f * f;
            StoreFloat(l.Address() + 100, 2.0f);
            StoreFloat(l.Address() + 104, 3.0f);
            StoreFloat(l.Address() + 108, 0.3f);
            l->position = Float4{f, 1.0f, -f, 1.0f};
            l->direction = Float4{0.3f, -1.0f, 0.1f * f, 0.0f};
            l->rgb = Float4{0.2f + 0.03f * f, 0.5f, 0.9f - 0.02f * f, 1.0f};
            l->baseColour = Float4{0.1f * f, 0.5f, 0.7f, 1.0f};
            LinkLightToSets(env, l, 0x8000000F);
        }
        GuestPtr<Float4> at(kPool + 80 * 64);
        *at = Float4{1.0f, 0.5f, -2.0f, 0.0f};
        RequestLightSetUpdate(env, at, 0x8000000F);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_UpdateLightSets(benchmark::State& state) {
    TheWorld();
    GuestPtr<LightEnvironment> env = LightEnvironmentPointer();
    for (auto _ : state) {
        UpdateLightSets(env, 0x8000000F);
        benchmark::DoNotOptimize(env->outputs[3].ambient.x);
    }
}
BENCHMARK(BM_UpdateLightSets);

ZUK_BENCH_FRAME_SHARE(BM_UpdateLightSets, 0.01);

}  // namespace lights_bench
