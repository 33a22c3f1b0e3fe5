// Light animation tasks: a flicker for directional and sector lights, a
// camera-relative flicker, and a point light that circles its base point.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::render {

void StartLightAnimation(GuestPtr<LightRecord> light, uint32_t kind);
void LightAnimationStart(GuestPtr<framework::TaskNode> task);
void LightAnimationUpdate(GuestPtr<framework::TaskNode> task);
void LightAnimationEnd(GuestPtr<framework::TaskNode> task);
void LightAnimationIdleA(GuestPtr<framework::TaskNode> task);
void LightAnimationIdleB(GuestPtr<framework::TaskNode> task);
void StartFlickerAnimation(GuestPtr<framework::TaskNode> task);
void StartCameraRelativeAnimation(GuestPtr<framework::TaskNode> task);
void StartPointLightAnimation(GuestPtr<framework::TaskNode> task);
void AnimateFlickerLight(GuestPtr<framework::TaskNode> task);
void AnimateCameraRelativeLight(GuestPtr<framework::TaskNode> task);
void AnimatePointLight(GuestPtr<framework::TaskNode> task);

}  // namespace game::render
