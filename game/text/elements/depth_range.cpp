// The camera depth range.
#include "game/text/elements/depth_range.h"

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/records/fighter_record.h"
#include "game/text/hud_popup.h"

namespace game::text {

using framework::TaskNode;

namespace {

float ClampToRange(float x) {
    const DepthRangeImageData& k = g_depthRangeImageData;
    if (x < k.lower) x = k.lower;
    if (x > k.upper) x = k.upper;
    return x;
}

}  // namespace

void SpawnDepthRangeTask(uint32_t, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, kDepthRangeFlags, 0, 0, 0, 0, 0);
    if (!node) return;
    framework::TaskDescriptor& d = HudElements()->depthRange;
    d.start = GUEST_ADDRESS_OF(DepthRangeStart);
    d.update = GUEST_ADDRESS_OF(DepthRangeUpdate);
    d.end = 0u;
    d.hook = 0u;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(
        kHudElementGlobalsAddress + static_cast<GuestAddress>(offsetof(HudElementGlobals, depthRange)));
}
GUEST_ROUTINE(SpawnDepthRangeTask);

void DepthRangeStart(GuestPtr<TaskNode> node) {
    GuestPtr<DepthRange> range = DepthRangeOf(node);
    range->smoothed = g_depthRangeImageData.start;
    range->phase = framework::LookRandomFloat();
}
GUEST_ROUTINE(DepthRangeStart);

void DepthRangeUpdate(GuestPtr<TaskNode> node) {
    const DepthRangeImageData& k = g_depthRangeImageData;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> cam(frame.Take(16, 16));
    GuestPtr<framework::Float4> delta(frame.Take(16, 16));
    *cam = framework::Float4{0.0f, 0.0f, 0.0f, 1.0f};
    // Departure: without an active camera (or its blend set) the camera stands at the
    // origin; the console read the set unchecked.
    GuestPtr<camera::CameraController> controller = camera::ActiveCameraController();
    if (controller && controller->blendSet)
        CallRegistered<&camera::BlendCameraChildPositions>(controller->blendSet, cam);
    float m = 0.0f;
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        // A fighter counts while it takes part (its record's active word).
        if (f->active == 0u) continue;
        GuestPtr<framework::Float4> position(f.Address() + offsetof(fight::FighterRecord, position));
        framework::Vec4Sub(delta, position, cam);
        const float d = framework::Vec3Length(delta);
        if (d > m) m = d;
    }
    if (m == 0.0f) m = framework::Vec3Length(cam);
    const float f = framework::ClampFloat(m - 1.0f, 0.0f, k.distanceBound);
    GuestPtr<DepthRange> range = DepthRangeOf(node);
    const float n = f * k.gainNew + range->smoothed * k.gainOld;
    const float phase = framework::WrapFloat(range->phase + framework::RandomFloatC() * k.phaseRate, 1.0f);
    range->phase = phase;
    const float nearValue = ClampToRange(n);
    const float farValue = ClampToRange(n + framework::AngleSin(phase) * k.amplitude + k.offset);
    if (GuestPtr<render::LightEnvironment> environment = render::LightEnvironmentPointer()) {
        environment->fogNear = nearValue;
        environment->fogFar = farValue;
    }
    range->smoothed = n;
}
GUEST_ROUTINE(DepthRangeUpdate);

}  // namespace game::text
