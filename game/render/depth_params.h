// Depth and texture parameter routines of the renderer.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// Stores the floored parameter: `value`, or the game image's default when it
// is below 0.0.
void SetFloatParamWithFloor(float value);  // guest 0x821EC628

}  // namespace game::render
