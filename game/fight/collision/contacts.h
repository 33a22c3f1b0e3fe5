// The contact decision: what the opponent's attack did to a fighter this
// frame, the parts it struck, the clash between the two fighters and the chain rules.
#pragma once

#include "game/fight/tasks/pair_step.h"
#include "guest/kit.h"

namespace game::fight {

// Decides the fighter's hit result of the frame and marks its struck parts.
void ApplyFighterContacts(GuestPtr<FighterRecord> fighter);  // 0x821CBE28

}  // namespace game::fight
