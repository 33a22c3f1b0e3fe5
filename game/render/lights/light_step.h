// The per-frame step of the light environment and its lights, and the fog the
// environment hands to the views.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::render {

void StepLightEnvironment(GuestPtr<LightEnvironment> env);
void StepLight(GuestPtr<LightRecord> light);
void StepCameraRelativeLight(GuestPtr<LightRecord> light);
void StepViewDependentLight(GuestPtr<LightRecord> light);
void StepPartnerLight(GuestPtr<LightRecord> light);
// Also called DirectionFromAngles where callers pass four arguments.
void SetLightDirection(GuestPtr<framework::Float4> out, uint32_t unused4, uint32_t unused5, uint32_t mode, float pitch,
                       float yaw);  // 0x821FA930
// Hands the environment's fog to the current view; run by the view set-up of
// every enabled pass. Also called ApplyLayerViewStep.
void ApplyEnvironmentFog(GuestAddress env);

}  // namespace game::render
