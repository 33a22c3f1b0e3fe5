// The effects' standard lights.
#include "game/effects/effect_draw_layers.h"

#include <cstring>

#include "game/camera/camera_pass.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/image_constants.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/render/lights/stage_environment.h"

namespace game::effects {

using render::LightEnvironment;
using render::LightLink;
using render::LightRecord;

namespace {

constexpr uint32_t kLinkPoolCount = 80;
constexpr uint32_t kEveryLightSet = 0x8000FFFF;
// The lights' names, words of the game image.
constexpr GuestAddress kStandardLightNames[6] = {image::kStandardLightName0, image::kStandardLightName1,
                                                 image::kStandardLightName2, image::kStandardLightName3,
                                                 image::kStandardLightName4, image::kStandardLightName5};

}  // namespace

void SetUpEffectDrawLayers() {
    CallRegistered<&camera::StartCameraSystem>();
    GuestPtr<LightEnvironment> env = render::LightEnvironmentPointer();
    // Departure: a second call reuses the pool block the first one attached (the console
    // took a new block every time and never gave the old one back).
    GuestAddress pool = env->linkPool.Address();
    if (pool == 0 || env->linkCount < static_cast<int32_t>(kLinkPoolCount)) {
        pool = framework::AlignedAlloc16(kLinkPoolCount * sizeof(LightLink));
        // The pool starts cleared: the reset writes only the links' list words and
        // flags, and the evaluation's strength order reads a link's merged flag
        // before its first evaluation sets it, so a link never evaluated must read
        // as not merged (0), whatever the heap block held.
        if (pool != 0) std::memset(HostPtr(pool), 0, kLinkPoolCount * sizeof(LightLink));
    }
    render::AttachLightLinkPool(env, pool, static_cast<int32_t>(kLinkPoolCount));
    framework::RgbToHsv(env.Address() + offsetof(LightEnvironment, fogHsv), 0.0f, 0.0f, 0.0f, 0.0f);
    env->fogNear = LoadFloat(image::kAt82003D08);
    env->fogFar = LoadFloat(image::kAt82003D08);

    GuestPtr<LightRecord> d[6];
    for (int k = 0; k < 6; ++k) d[k] = kStandardLightAddresses[k];

    render::ClearLightRecord(d[0]);
    render::CopyLightName(d[0], kStandardLightNames[0]);
    d[0]->baseColour.y = 0.0f;
    d[0]->type = 5;
    d[0]->intensityScale = 1.0f;
    d[0]->baseColour.x = LoadFloat(image::kAt82003F3C);
    d[0]->baseColour.z = LoadFloat(image::kAt82003FB4);
    d[0]->lightClass = render::LightTypeClass(5);
    d[0]->flags |= render::kLightEnabled;
    render::LinkLightToSets(env, d[0], kEveryLightSet);

    render::ClearLightRecord(d[1]);
    render::CopyLightName(d[1], kStandardLightNames[1]);
    d[1]->type = 1;
    d[1]->pitch = 0.0f;
    d[1]->level = 1;
    d[1]->yaw = 0.0f;
    d[1]->keyLow = 0xFF;
    d[1]->intensityScale = 1.0f;
    d[1]->lightClass = render::LightTypeClass(1);
    d[1]->param0 = LoadFloat(image::kAt820040F0);
    d[1]->flags |= render::kLightEnabled;
    render::LinkLightToSets(env, d[1], kEveryLightSet);

    for (int k = 2; k < 6; ++k) {
        render::ClearLightRecord(d[k]);
        render::CopyLightName(d[k], kStandardLightNames[k]);
    }
    render::SetupLightPair(d[2], d[3], LoadFloat(image::kLightPairIntensity), LoadFloat(image::kAt82003F94),
                           LoadFloat(image::kFadeDrawValue), LoadFloat(image::kAt82003FB4));
    render::InitEffectItemKind2(d[4].Address(), 0, 0, 0, 2, LoadFloat(image::kAt82000950),
                                LoadFloat(image::kAt82006CC8), 1.0f);
    render::InitEffectItemKind2(d[5].Address(), 0, 0, 0, 3, LoadFloat(image::kAt82003F84),
                                LoadFloat(image::kRingTextureRadius), 1.0f);
    d[2]->baseColour.x = 0.0f;
    d[2]->baseColour.y = LoadFloat(image::kAt82000950);
    d[2]->baseColour.z = LoadFloat(image::kLargestDistance);
    d[4]->baseColour.x = LoadFloat(image::kThirdLightColourRed);
    d[4]->baseColour.y = LoadFloat(image::kAt82003FB4);
    d[4]->baseColour.z = 0.5f;
    d[5]->baseColour.x = LoadFloat(image::kAt82007E74);
    d[5]->baseColour.y = LoadFloat(image::kAt82003FB4);
    d[5]->baseColour.z = 0.5f;
    for (int k = 2; k < 6; ++k) render::LinkLightToSets(env, d[k], kEveryLightSet);

    env->brightnessSets = 0x80000006;
    env->brightnessEnable = 1;
    input::PadTime()->hookDisable = 1;
    GuestAddress fade = Load32(framework::kScreenEffectPointerAddress);
    StoreFloat(fade + 108, 0.0f);
    StoreFloat(fade + 112, 0.0f);
    StoreFloat(fade + 116, 0.0f);
    StoreFloat(fade + 120, 1.0f);
}
GUEST_ROUTINE_AT(0x82119468, SetUpEffectDrawLayers);

}  // namespace game::effects
