// Ground and surface effects of the character-bound effects that the stage
// ground asks for: dust and splashes where a fighter meets the ground, the
// wall-slam script effect, and two small ground tests.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::effects {

// (point - the face's first vertex) . the face's plane normal.
float DistanceToFacePlane(GuestAddress face, GuestPtr<framework::Float4> point);
// 1 when the ground face under the fighter's point is of a kind other than 12.
int32_t TestPointGroundKind(GuestAddress fighter, int32_t point);
// The ground effect of the surface kind at the point.
void EmitSurfaceEffect(GuestPtr<framework::Float4> point, int32_t kind, int32_t third, float scale);
// The ground effect of the surface kind (negative: the one under the
// fighter) at the fighter's point, lowered a little.
void EmitGroundEffectAtPoint(GuestAddress fighter, int32_t point, int32_t kind);
// `count` surface effects at the position.
void SpawnSurfaceEffectAt(GuestPtr<framework::Float4> position, int32_t count);
// The kind-4 contact routine (once per fighter and match).
void StartKind4ContactEffect(GuestAddress fighter);

// The fighter's ground effect of the frame (the post step asks for it).
void EmitFighterGroundEffect(GuestAddress fighter);  // 0x82122f18

}  // namespace game::effects
