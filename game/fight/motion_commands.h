// The motion-command dispatcher and the attack level it derives from the
// fighter's current action.
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// Runs one command record on the fighter; writes the command number to the
// fighter's command context.
int32_t RunFighterCommand(GuestPtr<FighterRecord> fighter, int32_t wordCount,
                          GuestPtr<CommandRecord> command);  // 0x820E25E8
// The effective attack level of the fighter's current action.
void UpdateEffectiveAttackLevel(GuestPtr<FighterRecord> fighter);  // 0x8218C1A0

}  // namespace game::fight
