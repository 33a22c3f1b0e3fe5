// libFuzzer options: -max_len=1024
// Lights built from random bytes (types, classes, levels, distance-curve
// numbers, sector values, colours, directions and masks, special floats
// among them) are linked into the light sets, stepped, evaluated and
// unlinked. Everything stays inside the environment and the lights, and the
// output blocks carry no NaN.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/render/lights/light_sets.h"
#include "game/render/lights/light_step.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::framework;
using namespace game::render;
using namespace guest;

constexpr GuestAddress kLights = 0x20000000;
constexpr GuestAddress kPool = 0x20010000;
constexpr GuestAddress kView = 0x20020000;
constexpr GuestAddress kMatrix = 0x20022000;
constexpr uint32_t kMaxLights = 24;
constexpr uint32_t kLightBytes = 28;
constexpr uint32_t kLinks = 80;
// Guard space behind the environment and behind every light.
constexpr uint32_t kLightStride = 256;

constexpr float kCurves[3][4] = {{0.0f, 0.0f, 2.0f, 0.0f}, {1.0f, 0.5f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};

float InputFloat(uint8_t a, uint8_t b) {
    switch (a >> 5) {
        case 0:
            return 0.0f;
        case 1:
            return std::nanf("");
        case 2:
            return (a & 1) ? INFINITY : -INFINITY;
        default:
            return (static_cast<float>(static_cast<int16_t>((a << 8) | b)) / 4096.0f);
    }
}

void SetUp() {
    LightImageData d;
    d.fogLower = 1.0f;
    d.fogUpper = 100.0f;
    d.lightLevel = 0.6f;
    d.shadeStrengthCeiling = 0.7f;
    d.facingThreshold = 0.25f;
    d.yawOffsetFactor = 0.125f;
    d.scaleFactor = 0.5f;
    d.viewForwardAxis[2] = -1.0f;
    d.distanceCurves = kCurves;
    d.distanceCurveCount = 3;
    d.defaultLevel = 0.3f;
    d.colourFallback = 0.2f;
    d.directionFallback = 0.1f;
    d.setColourFallback = 0.3f;
    d.unmergedWeight = 0.9f;
    d.attenuationMax = 4.0f;
    d.sectorBase = 0.2f;
    d.sectorSlope = 0.3f;
    d.fadeStep0 = 0.2f;
    d.stepFactor = 0.25f;
    d.stepOffset = 0.1f;
    d.stepTarget = 0.25f;
    d.stepRate = 0.25f;
    d.backFactor = -0.5f;
    d.deadY = 0.001f;
    d.rampPhase = 0.25f;
    d.combineFactor = 0.25f;
    d.combineOffset = 0.25f;
    d.mainStep0 = 0.25f;
    d.mainStepFactor = 0.25f;
    d.mainStepOffset = 0.25f;
    d.elevationLimit = -0.01f;
    d.cutStep = 0.05f;
    d.facingFloor = -0.5f;
    for (float& g : d.facingTerms) g = 0.3f;
    d.elevationFactor = 0.3f;
    d.restartLevel = 0.3f;
    d.keyIntensity = 0.6f;
    d.keyBlendCeiling = 0.3f;
    d.keyElevation = 0.3f;
    d.keyHalf = 0.3f;
    d.overbrightCeiling = 1.5f;
    d.keyTurnLimit = 0.3f;
    d.colourDifference = 0.05f;
    const float shade[7] = {0, 2.0f, 0.35f, 0.35f, 0.35f, 1.0f, 2.0f};
    const float rim[7] = {0.35f, 0.35f, 0.0f, 0.35f, 1.0f, 1.0f, 0.9f};
    const float exposure[11] = {0.8f, 1.2f, 0.5f, 0.4f, 0.4f, 1.0f, 0, 0, 1.0f, 0.4f, 0.4f};
    std::memcpy(d.shade, shade, sizeof(shade));
    std::memcpy(d.rim, rim, sizeof(rim));
    std::memcpy(d.exposure, exposure, sizeof(exposure));
    g_lightImageData = d;
    StoreFloat(::game::image::kRadiansToAngle, static_cast<float>(1.0 / (2.0 * 3.14159265358979323846)));
    StoreFloat(kColourFullScaleAddress, 255.0f);
    StoreFloat(kColourUnitAddress, 1.0f / 255.0f);
    for (uint32_t t = 0; t < 256; ++t) Store16(kLightTypeClassTableAddress + 2 * t, t % 9);
    PlaceLightEnvironment();
    Store32(game::render::kCurrentViewAddress, kView);
    Mat44Identity(kMatrix);
    GuestPtr<game::render::ViewRecord> view(kView);
    view->viewMatrix = kMatrix;
}

[[noreturn]] void Fail(int where) {
    std::fprintf(stderr, "light_sets: check %d failed\n", where);
    __builtin_trap();
}

bool AllZero(GuestAddress from, uint32_t size) {
    const uint8_t* p = HostPtr(from);
    for (uint32_t k = 0; k < size; ++k)
        if (p[k] != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        SetUp();
        return true;
    }();
    (void)ready;
    if (size < 8 || size > 1024) return 0;
    GuestPtr<LightEnvironment> env = LightEnvironmentPointer();
    std::memset(HostPtr(kLightEnvironmentAddress), 0, kLightAnimationDescriptorAddress - kLightEnvironmentAddress);
    std::memset(HostPtr(kLights), 0, kMaxLights * kLightStride);
    InitLightEnvironment(env);
    AttachLightLinkPool(env, kPool, static_cast<int32_t>(data[0] % (kLinks + 1)));
    env->markedSets = data[1];
    for (uint32_t i = 0; i < 4; ++i) {
        env->factorA[i] = InputFloat(data[2], static_cast<uint8_t>(data[3] + i));
        env->factorC[i] = static_cast<float>(data[4 + i]) / 64.0f;
    }
    StoreFloat(kView + 1712, InputFloat(data[3], data[5]));

    uint32_t count = static_cast<uint32_t>((size - 8) / kLightBytes);
    if (count > kMaxLights) count = kMaxLights;
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* b = data + 8 + n * kLightBytes;
        GuestPtr<LightRecord> l(kLights + n * kLightStride);
        ClearLightRecord(l);
        l->type = b[0] % 12;
        l->lightClass = b[1] % 9;
        l->level = b[2] & 3;
        l->curve = b[3] % 5;
        l->unscaled = b[4] & 1;
        l->flags = b[4] & 0xC0;
        l->directionMode = (b[4] >> 1) & 3;
        l->param0 = InputFloat(b[5], b[6]);
        l->pitch = InputFloat(b[7], b[8]);
        l->yaw = InputFloat(b[9], b[8]);
        for (uint32_t k = 0; k < 4; ++k) StoreFloat(l.Address() + 96 + 4 * k, InputFloat(b[10 + k], b[14]));
        l->basePosition = Float4{InputFloat(b[15], b[16]), InputFloat(b[16], b[17]), InputFloat(b[17], b[18]), 1.0f};
        l->baseColour = Float4{InputFloat(b[18], b[19]), static_cast<float>(b[19]) / 255.0f,
                               static_cast<float>(b[20]) / 128.0f, 1.0f};
        l->direction = Float4{InputFloat(b[21], b[22]), InputFloat(b[22], b[23]), InputFloat(b[23], b[24]), 0.0f};
        l->intensityScale = InputFloat(b[25], b[26]);
        l->mainWeight = InputFloat(b[26], b[27]);
        // Partner lights only ever name another light of the set-up.
        if (l->type == 9 || l->type == 10) l->typeWord60 = kLights + ((n + 1) % count) * kLightStride;
        LinkLightToSets(env, l, 0x80000000u | (b[27] & 0x1F) | (static_cast<uint32_t>(b[0]) << 4));
    }
    for (uint32_t frame = 0; frame < 3; ++frame) {
        for (auto& g : env->glare) g = 1.0f;
        ClearLightSetReferences(env);
        env->requestedSets = kLightSetMaskForm;
        StepLightEnvironment(env);
        GuestPtr<Float4> at(kPool + kLinks * 64);
        *at = Float4{InputFloat(data[5], data[6]), 0.5f, InputFloat(data[6], data[7]), 0.0f};
        RequestLightSetUpdate(env, at, 0x8000000Fu);
        RequestLightSetUpdate(env, nullptr, data[frame + 1] & 0x3F);
        UpdateLightSets(env, env->requestedSets);
        for (uint32_t i = 0; i < 4; ++i) {
            const LightOutputBlock& out = env->outputs[i];
            const Float4* v = &out.keyDirection;
            for (uint32_t k = 0; k < 12; ++k) {
                if (std::isnan(static_cast<float>(v[k].x)) || std::isnan(static_cast<float>(v[k].y)) ||
                    std::isnan(static_cast<float>(v[k].z)) || std::isnan(static_cast<float>(v[k].w)))
                    Fail(static_cast<int>(1000 * i + k));
            }
        }
    }
    for (uint32_t n = 0; n < count; n += 2) UnlinkLightFromSets(env, kLights + n * kLightStride, 0x8000FFFF, nullptr);
    // Nothing was written outside the records.
    uint32_t envEnd = kLightEnvironmentAddress + sizeof(LightEnvironment);
    if (!AllZero(envEnd, kLightAnimationDescriptorAddress - envEnd)) Fail(__LINE__);
    for (uint32_t n = 0; n < count; ++n)
        if (!AllZero(kLights + n * kLightStride + sizeof(LightRecord), kLightStride - sizeof(LightRecord)))
            Fail(__LINE__);
    uint32_t links = 0;
    for (GuestPtr<LightLink> f = env->freeLink; f && links <= kLinks; f = f->next) ++links;
    if (links + env->linksInUse != static_cast<uint32_t>(env->linkCount)) Fail(__LINE__);
    return 0;
}
