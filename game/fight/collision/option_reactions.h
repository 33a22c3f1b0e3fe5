// The reactions the player options start on a fighter by themselves, in
// scene state 2, at the start of its contact decision.
#pragma once

#include "game/fight/tasks/pair_step.h"
#include "guest/kit.h"

namespace game::fight {

// The contact reactions the player options start; returns the result code
// they decide, 0 none.
int32_t RunOptionReactions(GuestPtr<FighterRecord> fighter);  // 0x821CB490
// Starts option reaction `reaction` (sets short variable 30, marks both motion
// slots) and applies `amount` as a hit when it is above 0.0.
void StartFighterReaction(GuestPtr<FighterRecord> fighter, int32_t reaction, float amount);  // 0x821CB410

}  // namespace game::fight
