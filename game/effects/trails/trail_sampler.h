// The trail samplers' set-up: the routine pair is chosen once, by which of the two points exist.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_objects.h"
#include "guest/kit.h"

namespace game::effects {

// SetUpTrailSampler: in the effects door (game/doors/effects.h), which lower rooms call it through.

// The same for a sampler over two bones.
void SetUpTwoBoneTrailSampler(GuestAddress sampler, uint32_t bone, uint32_t secondBone, GuestAddress pointA,
                              GuestAddress pointB);

}  // namespace game::effects
