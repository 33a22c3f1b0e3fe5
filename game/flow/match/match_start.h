// The match start and the routines that ready a joining player's match.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Turns the game into a match: memory mode 4, the flow reset, the HUD, the
// fighters and the stage, the character bookings and the online displays.
void StartMatchMode();                                          // guest 0x821BA010
void PrepareGameModeTwelve(int32_t restart, int32_t keepMode);  // guest 0x821D1818
void PrepareFighterPairForMatch(GuestAddress fighter);          // guest 0x821D1918
// Hands a fighter to the player who pressed start on a pad (-1 none): a new
// challenger, a continue in the countdown or the side chosen at a match
// start. In mode 5 only the controlling player's pad is heard.
void AssignPlayerToFighter(GuestAddress fighter, int32_t pad, int32_t silent);  // guest 0x821D32A0
// Returns the match phase to idle, resets both fighters' per-match records
// and prepares the next match.
void ResetMatchProgress();  // guest 0x821BB560

}  // namespace game::flow
