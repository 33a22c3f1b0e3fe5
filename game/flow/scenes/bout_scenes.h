// The transition between two scene states (11), the opening of a bout (6) and
// the fighters' entrance (7).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateTransition();       // guest 0x821BC128, state 11
int32_t SceneStateBoutOpening();      // guest 0x821BC4D8, state 6
int32_t SceneStateFighterEntrance();  // guest 0x821BCC08, state 7

}  // namespace game::flow
