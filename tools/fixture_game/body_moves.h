// Rules the fixture's moves carry beside their own (fighter_motions.cpp runs
// them first in each move's script): the slots' rate ramps and approaches,
// the track channels and clip sources, the queues and follow-ups, switches
// and stops named by slot, frame windows and the objects a move spawns. Each
// leaves the fight as the moves' own rules make it, or changes only what is
// drawn.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

struct BodyMoveRule {
    std::vector<int16_t> condition;                                 // a condition record
    std::vector<std::pair<uint8_t, std::vector<int16_t>>> natives;  // (native, words) run when it holds
    bool end;                                                       // the script ends there
    bool negate = false;                                            // the natives run when it does not hold
};

// The rules of move `move` (a fixture Move), in order.
std::vector<BodyMoveRule> BodyMoveRules(int move);

// What they are, for CONTENTS.txt.
std::string BodyMovesNote();

}  // namespace fixture
