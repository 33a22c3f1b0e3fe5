// Fighter resets.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// Also called ResetFighterForSession.
void ClearFighterSoundRequest(GuestAddress fighter);  // guest 0x821C2E90
void ClearGameStateShort10();                         // guest 0x821C3F68
// Non-zero when the fighter passes the rule.
uint32_t EvaluateFighterRule(GuestAddress fighter, int32_t rule);  // guest 0x821C2F08
void ResetFighterForRound(GuestAddress fighter, int32_t flag);     // guest 0x821C54E0

}  // namespace game::fight
