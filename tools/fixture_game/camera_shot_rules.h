// The camera shots the fixture's moves ask for in the decision after a round.
#pragma once

#include <string>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/mode_move_rules.h"

namespace fixture {

// The rule sets of move `move` (a fixture Move) that ask the camera for a
// shot, each for one game mode.
std::vector<ModeMoveRules> CameraShotRulesOf(int move);

// The camera data of a fighter's second data file (the fighter's own camera
// shots): the shot table, the group table and one block of keys per shot.
Bytes FighterShotData();

// What they are, for CONTENTS.txt.
std::string CameraShotRulesNote();

}  // namespace fixture
