// The transition loads between two matches: what the transition state runs
// before and while the next match's data load. The per-fighter reset between
// matches (PrepareFighterForNextMatch) is declared with the match flow.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/flow/match/match_flow.h"

namespace game::flow {

// Releases and requests what the next state (the state argument) needs: the
// player's sound bank and stage before state 19, else both fighters' selection
// steps (and stage 11 for a loaded character 19).
void PrepareNextMatchLoad();  // guest 0x821B19D0
// 1 once the data of the next state are loaded, else 0.
int32_t IsNextMatchLoaded();  // guest 0x821B1AE0

// Resets a fighter record for the next match and carries over what the mode
// keeps: the starting health (at least the default), the rounds won before the
// reset, and in phase 1 the HUD's gauge and win count.
void PrepareFighterForNextMatch(GuestAddress fighter);  // guest 0x821B2DD8

}  // namespace game::flow
