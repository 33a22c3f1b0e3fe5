// The spawn routines: preset recipes of factory objects and particle sprays, the segment sprays
// of a fighter's limb and the spray spawn itself.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/spawned/spawned_objects.h"
#include "guest/kit.h"

namespace game::effects {

// Builds a spray's emission block from a template and six modifier floats.
void ScaleSprayEmission(GuestPtr<SprayEmission> out, GuestPtr<SprayEmission> emissionTemplate,
                        GuestPtr<be<float>> modifier);
// One spray of preset `presetIndex` and style `styleIndex` (top four bits
// ignored) at `origin` (0: the world origin) with `aimBias` (0: none).
void SpawnParticleSpray(GuestPtr<framework::Float4> origin, GuestPtr<framework::Float4> aimBias,
                        GuestPtr<framework::Float4> colour, int32_t count, int32_t presetIndex, int32_t styleIndex);

// NormaliseOrRandomDirection, SpawnObjectAtPoint, SpawnObjectBetweenModelPoints: in the effects door
// (game/doors/effects.h), which lower rooms call them through.

}  // namespace game::effects
