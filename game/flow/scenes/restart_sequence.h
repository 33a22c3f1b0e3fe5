// The restart sequence the scene task gives way to, the match mode's debug
// round reset and the fighters' restart on request.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// While the restart word is set: silences and resets the match, then restarts
// the fighters; 0 on the frame it ends (the scene task stops for that frame).
int32_t RunRestartSequence();  // guest 0x821B4108

// Restarts both fighters when the mode's restart request word is set.
void RestartFightersIfRequested();  // guest 0x821D3938
// In the match mode: the round reset of the debug pad and the front-end screens.
void RunModeSevenHook();  // guest 0x821B9DC8

}  // namespace game::flow
