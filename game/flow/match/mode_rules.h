// The per-frame rules of game modes 7 (life gauges) and 14 (option score, hit
// counter and the reaction countdown), and the cue marker they start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The per-frame rules of game modes 7 (life gauges) and 14 (option score,
// hit counter and the reaction countdown). Also called StepMatchFrame.
void UpdateGameModeRules();  // guest 0x821D9A00
// Plays cue n's sound and starts a timed notice task showing n.
void StartCueMarkerTask(int32_t n);  // guest 0x821D9978

}  // namespace game::flow
