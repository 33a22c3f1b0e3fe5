// The evaluation of a light set into its output block: the light slots, the
// main and key lights, the ambient composition and the exposure.
#pragma once

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::render {

void UpdateLightSets(GuestPtr<LightEnvironment> env, uint32_t selector);
void EvaluateLightSet(GuestPtr<LightEnvironment> env, GuestPtr<LightOutputBlock> out,
                      GuestPtr<framework::Float4> reference, uint32_t selector);
GuestPtr<LightLink> NextActiveLightLink(GuestPtr<LightLink> link);
GuestPtr<framework::Float4> GetLightSetReference(GuestPtr<LightEnvironment> env, uint32_t selector);
void ReplaceNaNLanes(GuestPtr<framework::Float4> v, float value);
float AttenuatePointLight(GuestPtr<framework::Float4> position, GuestPtr<framework::Float4> reference, uint32_t curve,
                          GuestPtr<framework::Float4> directionOut, float rangeIntensity);
float AttenuateSectorLight(framework::FloatPtr parameters, GuestPtr<framework::Float4> position,
                           GuestPtr<framework::Float4> reference, float inner);
void StoreSetKeyColour(GuestPtr<LightEnvironment> env, GuestPtr<framework::Float4> colour, uint32_t selector);

}  // namespace game::render
