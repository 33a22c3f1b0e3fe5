// Light animation tasks: a flicker for directional and sector lights, a
// camera-relative flicker, and a point light that circles its base point.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::framework {

void StartLightAnimation(GuestPtr<LightRecord> light, uint32_t kind);
void LightAnimationStart(GuestPtr<TaskNode> task);
void LightAnimationUpdate(GuestPtr<TaskNode> task);
void LightAnimationEnd(GuestPtr<TaskNode> task);
void LightAnimationIdleA(GuestPtr<TaskNode> task);
void LightAnimationIdleB(GuestPtr<TaskNode> task);
void StartFlickerAnimation(GuestPtr<TaskNode> task);
void StartCameraRelativeAnimation(GuestPtr<TaskNode> task);
void StartPointLightAnimation(GuestPtr<TaskNode> task);
void AnimateFlickerLight(GuestPtr<TaskNode> task);
void AnimateCameraRelativeLight(GuestPtr<TaskNode> task);
void AnimatePointLight(GuestPtr<TaskNode> task);

}  // namespace game::framework
