// Setting up a fighter's pose state: construction, and the copy of the
// model's skeleton into it.
#pragma once

#include <cstdint>

#include "game/records/fighter_pose.h"
#include "guest/kit.h"

namespace game::fight {

// Gives a fighter's pose state its initial contents: every layer inactive,
// bone tables cleared, body scales 1.0, the limbs' bone bytes and the aim
// defaults set. Also called ConstructFighterSkeleton.
void ConstructPoseState(GuestPtr<FighterPoseState> poseState);  // 0x82165d48

// Copies the model's bone definitions into the pose state: rest offsets,
// parents, limb lengths and body scales. Also called BindPoseObjectModel.
void SetupPoseStateFromBones(GuestPtr<FighterPoseState> poseState, GuestPtr<BoneDefinition> definitions,
                             int32_t count);  // 0x821617d0

}  // namespace game::fight
