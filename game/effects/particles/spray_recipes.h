// The spawn routines: preset recipes of factory objects and particle sprays, the segment sprays
// of a fighter's limb and the spray spawn itself.
#pragma once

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

// The preset object set `kind` (0..9) at `point`.
void SpawnObjectAtPoint(GuestAddress point, GuestAddress position, uint32_t kind);
// Normalises three floats in place (0), or replaces a too short vector by a
// random one (-1). Also called NormalizeOrRandomDirection.
int32_t NormaliseOrRandomDirection(GuestPtr<framework::Float4> vector);
// Sixteen two-particle sprays at random points between bones 17 and 21 of
// the fighter's current bone matrices, aimed along the bones' travel back to
// the previous frame's. Also called SpawnSegmentSprays.
void SpawnObjectBetweenModelPoints(GuestPtr<fight::FighterRecord> fighter);

}  // namespace game::effects
