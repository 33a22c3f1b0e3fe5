// The referee of a round and the fight state (2) that runs it.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Turns the fighters' end codes into the round result, enters state 3 (or 16),
// books the round and, when a fighter has won the match, its outcome.
void CheckRoundEnd();       // guest 0x821B6C50
int32_t SceneStateFight();  // guest 0x821B7D30, state 2
// Shows `seconds` on the fight HUD's timer panel (nothing without a HUD).
void ShowTimerSeconds(int32_t seconds);

}  // namespace game::flow
