// The evaluation of a light set into its output block: the light slots, the
// main and key lights, the ambient composition and the exposure.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::framework {

void UpdateLightSets(GuestPtr<LightEnvironment> env, uint32_t selector);
void EvaluateLightSet(GuestPtr<LightEnvironment> env, GuestPtr<LightOutputBlock> out, GuestPtr<Float4> reference,
                      uint32_t selector);
GuestPtr<LightLink> NextActiveLightLink(GuestPtr<LightLink> link);
GuestPtr<Float4> GetLightSetReference(GuestPtr<LightEnvironment> env, uint32_t selector);
void ReplaceNaNLanes(GuestPtr<Float4> v, float value);
float AttenuatePointLight(GuestPtr<Float4> position, GuestPtr<Float4> reference, uint32_t curve,
                          GuestPtr<Float4> directionOut, float rangeIntensity);
float AttenuateSectorLight(FloatPtr parameters, GuestPtr<Float4> position, GuestPtr<Float4> reference, float inner);
void StoreSetKeyColour(GuestPtr<LightEnvironment> env, GuestPtr<Float4> colour, uint32_t selector);

}  // namespace game::framework
