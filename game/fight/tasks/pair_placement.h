// The pair task's placement routines: a fighter's position shift, its root
// delta, the pair distance limit and the push share factor.
#pragma once

#include "game/fight/tasks/pair_step.h"
#include "guest/kit.h"

namespace game::fight {

// Bone 1 of a bone-matrix buffer; its translation row is the fighter's body
// point the pair step measures.
GuestPtr<Matrix44> BoneOne(GuestAddress buffer);

// Moves the fighter's position by minus (x, y, z) and keeps the travel
// bookkeeping; a component that is not a number counts as 0.0.
void ShiftFighterPosition(GuestPtr<FighterRecord> fighter, float x, float y, float z);  // 0x821C7250
// Bone 1's travel since the previous pose, its smoothed value and the drift.
void UpdateFighterRootDelta(GuestPtr<FighterRecord> fighter);  // 0x821C7300
// Pulls the fighter toward its opponent by its share of the distance over the
// pair limit.
void LimitPairSeparation(GuestPtr<FighterRecord> fighter);  // 0x821C73A8
// The fighter's push share factor (also float variable 1's target).
float SetFloatVariable1FromOpponent(GuestPtr<FighterRecord> fighter);  // 0x821C74D8

}  // namespace game::fight
