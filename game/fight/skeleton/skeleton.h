// The fighter skeleton: moving bone runs between local and world form, the
// two-bone limb solver, the fade toward the previous frame's pose, and the
// per-frame update that stands the skeleton on the stage ground.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "guest/kit.h"

namespace game::fight {

// Bones start .. end - 1 from local to world, in place.
void ConcatenateBoneHierarchy(GuestPtr<Matrix44> mats, GuestPtr<be<int32_t>> parents, int32_t start, int32_t end);
// Bones lo .. hi (inclusive) from world to local, in place.
void DecomposeBoneHierarchy(GuestPtr<Matrix44> mats, GuestPtr<be<int32_t>> parents, int32_t lo, int32_t hi);

// Bends the limbs of the eight IK records toward their targets; bones hold
// matrices relative to bone 0.
void SolveTwoBoneIK(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones);

// Blends bones 0..31 toward a second pose (32 world matrices, 0 = none) by
// the pose state's mask and the given weights, then scales the slot bones.
void BlendSkeletonPose(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones, GuestAddress second,
                       GuestPtr<be<float>> weights, int32_t keepScale);

// Lifts the posed skeleton onto the ground, sets the foot targets, tilts the
// torso, solves the limbs around the attachment slots, plants feet and toes
// and fades the pose in. Also called UpdateSkeletonAndAttachments.
void UpdateFighterSkeleton(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones);  // 0x82163ec0

// Rows 0..2 of m := Rz(az) x Ry(ay) x Rx(ax); the translation row kept.
void Mat44FromEulerZYX(GuestPtr<Matrix44> m, float ax, float ay, float az);

// Moves p along the unit direction d to the far intersection with the sphere
// (centre, squared radius r2); answers 0 (p unchanged) when the line misses.
int32_t MovePointToSphereAlongRay(GuestPtr<Float4> p, GuestPtr<Float4> centre, GuestPtr<Float4> d, float r2);

}  // namespace game::fight
