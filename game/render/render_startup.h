// Start-up steps of the frame renderer that other areas run.
#pragma once

#include "guest/kit.h"

namespace game::render {

// Points two of the renderer's global pointer words at one of its global
// records and runs its next start-up step (called once by the pad and time
// set-up).
void InitFrameInputGlobals();

}  // namespace game::render
