// The camera shots the fixture's moves ask for in the decision after a round.
#pragma once

#include <string>
#include <vector>

#include "tools/fixture_game/mode_move_rules.h"

namespace fixture {

// The rule sets of move `move` (a fixture Move) that ask the camera for a
// shot, each for one game mode.
std::vector<ModeMoveRules> CameraShotRulesOf(int move);

// What they are, for CONTENTS.txt.
std::string CameraShotRulesNote();

}  // namespace fixture
