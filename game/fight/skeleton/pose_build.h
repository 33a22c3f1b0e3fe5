// The fighter pose build: motion layers sampled and blended into 32 bones,
// attachment slots re-parented, the upper-body aim, limbs and placement.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "guest/kit.h"

namespace game::fight {

// Builds bones 0..31 of a fighter's bone set from its pose state. rootLock:
// 1 clears bone 1's X and Z translation, 2 its Y, 3 all three.
void BuildFighterPose(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones, int32_t rootLock);  // 0x82166240

// Records the foot positions and, while an aim timer runs, turns the spine
// and head toward the look target; answers 1 when the aim ran.
int32_t AimHeadAndRecordFeet(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones);

// out := outer applied after inner (quaternion product, rotated translation).
void ComposeBoneTransforms(GuestPtr<BoneTransform> out, GuestPtr<BoneTransform> outer, GuestPtr<BoneTransform> inner);
// accum := the transforms from `start` up its parents to (not including) the
// first bone numbered `stop` or lower, composed onto accum.
void ComposeBoneChain(GuestPtr<FighterPoseState> state, GuestPtr<BoneTransform> accum,
                      GuestPtr<BoneTransform> transforms, int32_t start, int32_t stop,
                      GuestPtr<be<int32_t>> slotParents, int32_t swap);
// Scales of 169 consecutive transforms := (1, 1, 1, 1).
void ResetTransformScales(GuestPtr<BoneTransform> base);

}  // namespace game::fight
