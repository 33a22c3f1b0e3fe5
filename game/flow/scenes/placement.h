// The fighters' placement on the stage before a round.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Places both fighters at the current stage's start entries and on its
// ground; motion command 52 passes -1, -1, -1.
// Places fighter `selector` (0 or 1; -1 both) on the stage's start line,
// facing each other; separation kinds 0..3 choose a fixed separation, turn
// kinds 1..6 turn one fighter.
void PositionFightersForStage(int32_t selector, int32_t separationKind, int32_t turnKind);  // guest 0x821B25C8
// The front end's orientation offset against the stage's default, in turns.
float GetFrontEndTurn();  // guest 0x821D5758

}  // namespace game::flow
