// Rules one fixture character's moves carry for one game mode only: the
// fencer's (character 10) in versus, where no road but the fight bouts road
// plays it (the arcade course and the team battle meet it only as one of the
// computer's fighters). Behind a press no other bout script makes (the pad's
// A button), the fencer throws its opponent from the stand or, close up,
// lowers itself onto the ground's states while it stands (down, held and
// slammed against a wall), so that a strike it takes then spins it; behind
// its guard, from afar, it collapses; and the stagger of a strike its guard
// blocked slides it back (the run of a blocked strike). fighter_motions.cpp
// runs them, behind a test of the game mode, before the moves' other rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/body_moves.h"

namespace fixture {

// The character whose moves carry them, and the pad word that asks for them
// (the pad records' A button, which the bout's scripts never press).
inline constexpr int kBoutRulesCharacter = 10;
inline constexpr uint32_t kButtonThrow = 0x1000;

// The rules of one move in one game mode: `rules` every time its script
// runs there, then `onPress` while the frame's presses hold `press`.
struct BoutMoveRules {
    int16_t gameMode;
    std::vector<BodyMoveRule> rules;
    std::vector<int16_t> press;
    std::vector<BodyMoveRule> onPress;
};

// The mode-bound rule sets of move `move` (a fixture Move) for `character`.
std::vector<BoutMoveRules> BoutMoveRulesOf(int character, int move);

// What they are, for CONTENTS.txt.
std::string BoutMoveRulesNote();

}  // namespace fixture
