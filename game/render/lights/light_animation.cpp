// Light animation tasks: a flicker for directional and sector lights, a
// camera-relative flicker, and a point light that circles its base point.
#include "game/render/lights/light_animation.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/pad_time.h"
#include "game/records/named_arenas.h"
#include "game/render/lights/light_step.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

LightAnimationWork& Work(GuestPtr<framework::TaskNode> task) {
    return *GuestPtr<LightAnimationWork>(task.Address() + framework::kTaskWorkOffset);
}

// A phase advanced by a new random value times its rate, wrapped into one turn.
void Advance(be<float>& phase, float random, float rate) {
    phase = framework::WrapFloat(__builtin_fmaf(random, rate, phase), 1.0f);
}

void CopyParameters(LightAnimationWork& w, const LightRecord& l) { std::memcpy(w.params, &l.param0, 20); }

// The flicker's shared part: phases advanced, pitch and yaw wobbles, current
// colour. Answers the pitch and yaw wobbles (to be added to the base angles).
struct Wobble {
    float pitch;
    float yaw;
};
Wobble Flicker(LightAnimationWork& w, LightRecord& l, GuestAddress lightAddress, const float (&rates)[3],
               float pitchAmplitude, float yawAmplitude) {
    const LightImageData& k = g_lightImageData;
    float a = l.amplitude;
    w.amplitude = a;
    Advance(w.phase[0], framework::RandomFloatTaus(), rates[0]);
    float pitch = pitchAmplitude * (a * framework::AngleSin(w.phase[0]));
    Advance(w.phase[1], framework::LookRandomFloat(), rates[1]);
    l.intensity = framework::HsvBrightness(lightAddress + offsetof(LightRecord, baseColour));
    Advance(w.phase[2], framework::LookRandomFloat(), 0.5f);
    Advance(w.phase[3], framework::RandomFloatTaus(), rates[2]);
    float sA = framework::AngleSin(w.phase[0] + w.phase[2]);
    float sB = framework::AngleSin(w.phase[3] + w.phase[1]);
    l.colour.x = framework::WrapFloat(l.baseColour.x, framework::kHueRange);
    l.colour.y = framework::ClampFloat(l.baseColour.y * (a * sA * k.modulation + k.saturationOffset), 0.0f, 1.0f);
    l.colour.z = l.baseColour.z * (a * sB * k.modulation + 1.0f);
    l.colour.w = static_cast<float>(l.baseColour.w);
    float yaw = yawAmplitude * (a * ((sA + sB) * 0.25f + framework::AngleSin(w.phase[1])));
    return {pitch, yaw};
}

}  // namespace

void StartLightAnimation(GuestPtr<LightRecord> light, uint32_t kind) {
    GuestPtr<framework::TaskNode> t = nullptr;
    GuestPtr<framework::TaskNode> parent = flow::SceneParentTask();
    // Departure: between the end of the scene's task and the mode manager's
    // next visit the word still names the task, freed or ending; the light
    // gets no task then and tries again at its next step (the console
    // spawned under it, which ends the program).
    const bool parentLive =
        parent && parent->state != framework::kTaskStateFree && parent->state != framework::kTaskStateEnding;
    if (kind == 1 && parentLive) {
        t = SpawnTask(parent, 0x0300, -32767, kLightAnimationNameAddress, 0, 0, 0);
        if (t) {
            Work(t).light = light;
            t->wordC = 1;
            t->flags = static_cast<uint16_t>(t->flags | framework::kTaskRunsWhilePaused);
            t->descriptor = kLightAnimationDescriptorAddress;
        }
    }
    light->animationTask = t;
}
GUEST_ROUTINE(StartLightAnimation);

void LightAnimationStart(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    GuestPtr<LightRecord> light = w.light;
    CopyParameters(w, *light);
    switch (light->type) {
        case 2:
        case 7:
            StartFlickerAnimation(task);
            break;
        case 6:
            StartCameraRelativeAnimation(task);
            break;
        case 8:
            StartPointLightAnimation(task);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(LightAnimationStart);

void LightAnimationUpdate(GuestPtr<framework::TaskNode> task) {
    if (GuestAddress routine = Work(task).routine) CallGuest<void>(routine, task);
}
GUEST_ROUTINE(LightAnimationUpdate);

void LightAnimationEnd(GuestPtr<framework::TaskNode> task) {
    GuestPtr<LightRecord> light = Work(task).light;
    if (light->animationTask == task) light->animationTask = nullptr;
}
GUEST_ROUTINE(LightAnimationEnd);

void LightAnimationIdleA(GuestPtr<framework::TaskNode>) {}
GUEST_ROUTINE(LightAnimationIdleA);

void LightAnimationIdleB(GuestPtr<framework::TaskNode>) {}
GUEST_ROUTINE(LightAnimationIdleB);

void StartFlickerAnimation(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    w.routine = GUEST_ADDRESS_OF(AnimateFlickerLight);
    w.phase[0] = framework::RandomFloatLehmer();
    w.phase[1] = framework::LookRandomFloat();
    w.phase[2] = framework::RandomFloatTaus();
    w.phase[3] = framework::RandomFloatC();
}
GUEST_ROUTINE(StartFlickerAnimation);

void StartCameraRelativeAnimation(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    w.routine = GUEST_ADDRESS_OF(AnimateCameraRelativeLight);
    w.phase[0] = framework::RandomFloatLehmer();
    w.phase[1] = framework::LookRandomFloat();
    w.phase[2] = framework::RandomFloatTaus();
    w.phase[3] = framework::RandomFloatC();
    const LightRecord& l = *w.light;
    CopyParameters(w, l);
    w.baseColour = l.baseColour;
}
GUEST_ROUTINE(StartCameraRelativeAnimation);

void StartPointLightAnimation(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    w.routine = GUEST_ADDRESS_OF(AnimatePointLight);
    w.phase[0] = framework::RandomFloatLehmer();
    w.phase[1] = framework::LookRandomFloat();
    w.phase[2] = framework::RandomFloatB();
    w.phase[3] = framework::RandomFloatTaus();
    const LightRecord& l = *w.light;
    w.basePosition = l.basePosition;
    w.baseColour = l.baseColour;
    w.mainWeight = static_cast<float>(l.mainWeight);
}
GUEST_ROUTINE(StartPointLightAnimation);

void AnimateFlickerLight(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    GuestPtr<LightRecord> light = w.light;
    LightRecord& l = *light;
    l.hold = 1;
    std::memcpy(&l.currentRange, &l.param0, 20);
    l.position = l.basePosition;
    const LightImageData& k = g_lightImageData;
    Wobble wobble = Flicker(w, l, light.Address(), k.flickerRates, k.flickerPitch, k.flickerYaw);
    l.currentPitch = FractionalTurn(l.pitch + wobble.pitch);
    l.currentYaw = FractionalTurn(l.yaw + wobble.yaw);
}
GUEST_ROUTINE(AnimateFlickerLight);

void AnimateCameraRelativeLight(GuestPtr<framework::TaskNode> task) {
    if (input::PadTime()->drawSuppressFlag != 0) return;
    LightAnimationWork& w = Work(task);
    GuestPtr<LightRecord> light = w.light;
    LightRecord& l = *light;
    std::memcpy(&l.currentRange, &l.param0, 20);
    l.position = l.basePosition;
    const LightImageData& k = g_lightImageData;
    Wobble wobble = Flicker(w, l, light.Address(), k.cameraRates, k.cameraPitch, k.cameraYaw);
    float basePitch = l.pitch;
    float baseYaw = l.yaw;
    l.pitch = FractionalTurn(basePitch + wobble.pitch);
    l.yaw = FractionalTurn(baseYaw + wobble.yaw);
    StepCameraRelativeLight(light);
    l.pitch = FractionalTurn(basePitch);
    l.yaw = FractionalTurn(baseYaw);
}
GUEST_ROUTINE(AnimateCameraRelativeLight);

void AnimatePointLight(GuestPtr<framework::TaskNode> task) {
    LightAnimationWork& w = Work(task);
    GuestPtr<LightRecord> light = w.light;
    LightRecord& l = *light;
    const LightImageData& k = g_lightImageData;
    GuestAddress workAddress = task.Address() + framework::kTaskWorkOffset;
    l.intensity = framework::HsvBrightness(workAddress + offsetof(LightAnimationWork, baseColour));
    Advance(w.phase[0], framework::RandomFloatTaus(), k.pointRates[0]);
    Advance(w.phase[1], framework::LookRandomFloat(), k.pointRates[1]);
    Advance(w.phase[2], framework::RandomFloatLehmer(), k.pointRates[2]);
    float a = l.amplitude;
    float d;
    {
        GuestStackFrame frame(2 * sizeof(framework::Float4));
        GuestPtr<framework::Float4> viewDirection = frame.Take(sizeof(framework::Float4), 16);
        GuestPtr<framework::Float4> forward = frame.Take(sizeof(framework::Float4), 16);
        TransformNormal(viewDirection, CurrentViewRecord()->viewMatrix,
                        light.Address() + offsetof(LightRecord, direction));
        *forward =
            framework::Float4{k.viewForwardAxis[0], k.viewForwardAxis[1], k.viewForwardAxis[2], k.viewForwardAxis[3]};
        d = Vec3Dot(viewDirection, forward);
    }
    a = a * ((1.0f + d) * 0.5f + 1.0f);
    w.amplitude = a;
    float s2, c2;
    framework::native::AngleSinCos(w.phase[2], s2, c2);
    l.position.x = w.basePosition.x + a * k.pointAmplitude * s2;
    l.position.y = w.basePosition.y + 0.25f * a * framework::AngleSin(w.phase[0]);
    l.position.z = w.basePosition.z + a * k.pointAmplitude * c2;
    float wave = a * framework::AngleSin(w.phase[1]);
    float k1 = wave >= 0.0f ? k.pointUp1 : k.pointDown1;
    float k2 = wave > 0.0f ? k.pointUp2 : k.pointDown2;
    float v = framework::ClampFloat(1.0f + k1 * wave, 0.0f, k.pointValueLimit);
    l.colour.x = framework::WrapFloat(l.baseColour.x, framework::kHueRange);
    l.colour.y = framework::ClampFloat(
        l.baseColour.y * (1.0f + k2 * wave + k.modulation * framework::AngleSin(w.phase[2])), 0.0f, 1.0f);
    l.colour.z = l.baseColour.z * v;
    l.colour.w = static_cast<float>(l.baseColour.w);
}
GUEST_ROUTINE(AnimatePointLight);

}  // namespace game::render
