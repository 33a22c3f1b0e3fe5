// Facing: the bearing to the opponent, the turn toward it and the facing
// byte variables derived from the bearings.
#pragma once

#include "game/fight/tasks/fighter_motion.h"
#include "guest/kit.h"

namespace game::fight {

// Turns the fighter by `angle` (turns) and refreshes it.
void SetFighterParamFloats(GuestAddress fighter, float angle);  // guest 0x821CD0A0

// The fighter's per-frame steps run by its update task.
void UpdateFacingFlags(GuestAddress fighter);    // guest 0x821CA5E8
void UpdateFighterFacing(GuestAddress fighter);  // guest 0x821CD410

// Turns the fighter toward its bearing by the turn-speed factor, within the
// turn limits.
void TurnFighterTowardTarget(GuestPtr<FighterRecord> fighter);  // 0x821CD120

}  // namespace game::fight
