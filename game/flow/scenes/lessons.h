// The lesson controller: nine lessons inside a fight, each with its notice and
// the player's tries against a computer opponent set up for it.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// One frame of the nine lessons: each lesson's notice, the player's tries
// against the computer set up for it, the cleared notice; after the ninth the
// lessons' achievement and the round's end. Runs while page 35 is open.
void RunLessonStep();  // guest 0x821D5CD0

}  // namespace game::flow
