// Setting up a fighter's pose state: construction, and the copy of the
// model's skeleton into it.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_state.h"
#include "guest/kit.h"

namespace game::fight {

// Copies the model's bone definitions into the pose state: rest offsets,
// parents, limb lengths and body scales. Also called "BindPoseObjectModel".
void SetupPoseStateFromBones(GuestPtr<FighterPoseState> poseState, GuestPtr<BoneDefinition> definitions,
                             int32_t count);  // 0x821617d0

}  // namespace game::fight
