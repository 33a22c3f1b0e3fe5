// The match start and the routines that ready a joining player's match.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// The match start's fight HUD: a task node under `parent` with the generic
// descriptor, put in the HUD word and set up for the game mode (in roster mode
// in the team and map modes, whose pair lists it is then sent), hidden until
// the fight is live. Answers the node, or 0 (and the word 0) when the task
// pool has none.
GuestAddress StartFightHud(GuestPtr<framework::TaskNode> parent);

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
