// The per-frame step of the light environment and its lights, and the fog the
// environment hands to the views.
#include "game/render/lights/light_step.h"

#include <cmath>
#include <cstring>

#include "game/doors/camera.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/lights/light_animation.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/render/lights/stage_environment.h"
#include "game/render/view_records.h"
#include "game/render/frame/view_setup.h"

namespace game::render {

using framework::Float4;

namespace {

GuestAddress Field(GuestPtr<LightRecord> light, size_t offset) {
    return light.Address() + static_cast<uint32_t>(offset);
}

// The camera object of the current view.
GuestAddress CurrentViewCamera() { return CurrentViewRecord().Address() + offsetof(ViewRecord, secondObject); }

}  // namespace

void StepCameraRelativeLight(GuestPtr<LightRecord> light) {
    LightRecord& l = *light;
    if (l.hold != 0) return;
    // The first parameter word holds two flag bytes for this type.
    uint8_t followPitch = Load8(Field(light, offsetof(LightRecord, param0)));
    uint8_t followYaw = Load8(Field(light, offsetof(LightRecord, param0)) + 1);
    GuestAddress camera = CurrentViewCamera();
    float cx = camera::CameraGetTargetPitch(GuestPtr<camera::CameraNode>(camera));
    float cy = camera::CameraGetTargetYaw(GuestPtr<camera::CameraNode>(camera));
    float pitch = l.pitch;
    if (followPitch != 0) pitch = pitch + cx;
    float yaw = l.yaw;
    if (followYaw != 0) yaw = yaw + (framework::kQuarterTurn - cy);
    l.currentPitch = FractionalTurn(pitch);
    l.currentYaw = FractionalTurn(yaw);
    l.hold = 1;
}
GUEST_ROUTINE(StepCameraRelativeLight);

void StepViewDependentLight(GuestPtr<LightRecord> light) {
    GuestStackFrame frame(5 * sizeof(Float4));
    GuestPtr<Float4> d = frame.Take(sizeof(Float4), 16);
    GuestPtr<Float4> p = frame.Take(sizeof(Float4), 16);
    GuestPtr<Float4> q = frame.Take(sizeof(Float4), 16);
    GuestPtr<Float4> v = frame.Take(sizeof(Float4), 16);
    GuestPtr<Float4> forward = frame.Take(sizeof(Float4), 16);
    LightRecord& l = *light;
    SetLightDirection(d, 0, 0, 0, l.pitch, l.yaw);
    l.hold = 1;
    GuestPtr<Matrix44> m = CurrentViewRecord()->viewMatrix;
    TransformPoint(p, m, kDefaultLightReferenceAddress);
    TransformPoint(q, m, d);
    Vec3Sub(v, q, p);
    v->y = 0.0f;
    Vec3Normalize(v, v);
    if (Vec4HasNaN(v)) *v = Float4{0.0f, -1.0f, 0.0f, 0.0f};
    *forward = Float4{0.0f, 0.0f, -1.0f, 1.0f};
    float c = ClampFloat(Vec3Dot(v, forward), -1.0f, 1.0f);
    const LightImageData& k = g_lightImageData;
    if (c > k.facingThreshold) {
        float o = k.yawOffsetFactor * c;
        l.typeFloat68 = o;
        l.intensityScale = -__builtin_fmaf(c, k.scaleFactor, -1.0f);
        l.currentPitch = FractionalTurn(l.pitch);
        l.currentYaw = FractionalTurn(l.yaw + o);
    } else {
        l.typeFloat68 = 0.0f;
        l.intensityScale = 1.0f;
        l.currentPitch = FractionalTurn(l.pitch);
        l.currentYaw = FractionalTurn(l.yaw);
    }
    float g = (1.0f - c) * static_cast<float>(l.typeFloat64) * 0.5f;
    AddToLightSetGlare(DrawLightEnvironmentPointer(), kLightSetMaskForm | l.sets, g);
}
GUEST_ROUTINE(StepViewDependentLight);

void StepPartnerLight(GuestPtr<LightRecord> light) {
    LightRecord& l = *light;
    GuestPtr<LightRecord> partner(static_cast<uint32_t>(l.typeWord60));
    if (!partner) return;
    const LightRecord& p = *partner;
    l.hold = 1;
    l.yaw = FractionalTurn(p.yaw);
    l.currentYaw = FractionalTurn(p.yaw - p.typeFloat68);
    float pitch = FractionalTurn(p.currentPitch);
    l.pitch = pitch;
    l.currentPitch = pitch;
    l.intensityScale = static_cast<float>(p.intensityScale);
    l.intensity = static_cast<float>(p.intensity);
    l.baseColour = p.baseColour;
    l.rgb = p.rgb;
}
GUEST_ROUTINE(StepPartnerLight);

void SetLightDirection(GuestPtr<Float4> out, uint32_t, uint32_t, uint32_t mode, float pitch, float yaw) {
    if (mode <= 1) {
        float sp, cp, sy, cy;
        native::AngleSinCos(pitch, sp, cp);
        native::AngleSinCos(yaw, sy, cy);
        *out = Float4{cp * cy, sp, cp * sy, 1.0f};
    } else if (mode == 2) {
        Vec3Normalize(out, out);
        if (Vec4HasNaN(out)) *out = Float4{0.0f, -1.0f, 0.0f, 0.0f};
    }
}
GUEST_ROUTINE_AT(0x821FA930, SetLightDirection);

void StepLight(GuestPtr<LightRecord> light) {
    LightRecord& l = *light;
    switch (l.type) {
        case 6:
            StepCameraRelativeLight(light);
            break;
        case 9:
            StepViewDependentLight(light);
            break;
        case 10:
            StepPartnerLight(light);
            break;
        default:
            break;
    }
    if (l.hold == 0) std::memcpy(&l.currentRange, &l.param0, 20);
    l.hold = 0;
    l.flags = static_cast<uint8_t>((l.flags & 0x7F) | ((l.flags & kLightEnabled) << 1));
    uint8_t kind = l.animationKind;
    if (!l.animationTask) {
        if (kind != 0) StartLightAnimation(light, kind);
    } else if (kind == 0) {
        StopLightAnimation(light);
    } else if (kind != l.lastAnimationKind) {
        StopLightAnimation(light);
        StartLightAnimation(light, kind);
    }
    l.lastAnimationKind = l.animationKind;
    if (!l.animationTask) {
        l.position = l.basePosition;
        l.colour = l.baseColour;
    }
    GuestPtr<Float4> rgb = Field(light, offsetof(LightRecord, rgb));
    HsvToRgbaOverbright(rgb, l.colour.x, l.colour.y, l.colour.z, l.colour.w);
    if (l.lightClass == 2 || l.lightClass == 3)
        SetLightDirection(Field(light, offsetof(LightRecord, direction)), 0, 0, l.directionMode, l.currentPitch,
                          l.currentYaw);
    float scale = l.intensityScale;
    if (l.animationKind == 0) {
        l.intensity = std::fabs(scale) * framework::HsvBrightness(Field(light, offsetof(LightRecord, baseColour)));
    } else {
        l.intensity = std::fabs(scale) * static_cast<float>(l.intensity);
    }
    Vec4Scale(rgb, scale, rgb);
}
GUEST_ROUTINE(StepLight);

void StepLightEnvironment(GuestPtr<LightEnvironment> env) {
    LightEnvironment& e = *env;
    for (GuestPtr<LightRecord> light = e.firstLight; light;) {
        GuestPtr<LightRecord> next = light->next;
        StepLight(light);
        light = next;
    }
    const LightImageData& k = g_lightImageData;
    auto clampFog = [&](float x) {
        if (x < k.fogLower) x = k.fogLower;
        if (x > k.fogUpper) x = k.fogUpper;
        return x;
    };
    float fogNear = e.fogNear;
    float fogFar = e.fogFar;
    if (fogFar < fogNear) {
        e.fogFar = clampFog(fogNear);
        e.fogNear = clampFog(fogFar);
    }
    float nearFraction = e.fogNearFraction;
    float farFraction = e.fogFarFraction;
    if (farFraction < nearFraction) {
        SetDistanceCueFarStrength(env.Address(), nearFraction);
        SetDistanceCueNearStrength(env.Address(), farFraction);
    }
    if (e.brightnessEnable != 0) {
        float m = 0.0f;
        for (uint32_t sets = e.brightnessSets & 0xFFFF; sets != 0; sets &= sets - 1) {
            float a = e.factorA[__builtin_ctz(sets)];
            if (a > m) m = a;
        }
        if (m > 1.0f) m = 1.0f;
        SetIntensityAndAlpha(CurrentViewRecord(), m);
    }
    DrawLightEnvironmentPointer()->facingMax = k.facingMaxStart;
}
GUEST_ROUTINE(StepLightEnvironment);

void ApplyEnvironmentFog(GuestAddress envAddress) {
    GuestPtr<LightEnvironment> env(envAddress);
    LightEnvironment& e = *env;
    GuestPtr<Float4> colour = envAddress + offsetof(LightEnvironment, fogColour);
    HsvToRgbaOverbright(colour, e.fogHsv.x, e.fogHsv.y, e.fogHsv.z, e.fogHsv.w);
    Vec3Scale(colour, static_cast<float>(e.factorB[0]) * static_cast<float>(e.factorA[0]), colour);
    GuestAddress renderObject = CurrentViewRecord().Address() + offsetof(ViewRecord, renderObject);
    CallVirtual<void>(renderObject, g_lightImageData.renderObjectFogSlot,
                      envAddress + static_cast<uint32_t>(offsetof(LightEnvironment, fogNear)), colour.Address(),
                      e.fogEnable != 0 ? 1u : 0u);
}
GUEST_ROUTINE(ApplyEnvironmentFog);

}  // namespace game::render
