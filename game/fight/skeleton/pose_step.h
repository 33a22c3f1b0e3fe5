// The fighter's pose step: the inputs of the pose build, the root approach,
// the part fade and the bookkeeping after the build.
#pragma once

#include "game/fight/tasks/fighter_motion.h"
#include "guest/kit.h"

namespace game::fight {

// The fighter's per-frame steps run by its update task.
void UpdateFighterPose(GuestAddress fighter);     // guest 0x821C98B0
void UpdateStyleSwapScale(GuestAddress fighter);  // guest 0x821CE0B8

// Moves the root toward its target point by the approach fraction.
void ApproachRootTarget(GuestPtr<FighterRecord> fighter);  // 0x821C5AF8
// Fades the model's parts out while both fade enables are set.
void UpdateModelPartFade(GuestPtr<FighterRecord> fighter);  // 0x821C5D70

}  // namespace game::fight
