// Rules the fixture's moves carry for one game mode only (fighter_motions.cpp
// runs them, each set behind a test of the game mode, before the moves' other
// rules). They reach the finer fighter commands, the script natives that set
// the fighter's variables and float pairs, and the camera's fighter shots, in
// the modes whose fights no outcome depends on: the character viewer (its one
// fighter stands) and practice (its dummy does nothing of its own); and, in
// arcade, the variable only the fighter change's close camera reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/body_moves.h"

namespace fixture {

// The game mode whose runs the rules are for, and the rules in order.
struct ModeMoveRules {
    int16_t gameMode;
    std::vector<BodyMoveRule> rules;
};

// The mode-bound rule sets of move `move` (a fixture Move).
std::vector<ModeMoveRules> ModeMoveRulesOf(int move);

// What they are, for CONTENTS.txt.
std::string ModeMoveRulesNote();

}  // namespace fixture
