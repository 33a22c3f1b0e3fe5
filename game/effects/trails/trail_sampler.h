// The trail samplers' set-up: the routine pair is chosen once, by which of the two points exist.
#pragma once

#include "game/effects/spawned/spawned_objects.h"
#include "guest/kit.h"

namespace game::effects {

// Fills a trail sampler (a point source record: bone, points A and B, each
// 0 or three floats) and picks its routine pair by which points are given.
// Also called SetPointSource.
void SetUpTrailSampler(GuestAddress sampler, uint32_t bone, GuestAddress pointA, GuestAddress pointB);
// The same for a sampler over two bones.
void SetUpTwoBoneTrailSampler(GuestAddress sampler, uint32_t bone, uint32_t secondBone, GuestAddress pointA,
                              GuestAddress pointB);

}  // namespace game::effects
