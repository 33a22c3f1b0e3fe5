// The camera set-up reset.
#pragma once

#include "guest/kit.h"

namespace game::camera {

// Puts the scene's camera set-up back to its defaults.
void ResetCameraSetup();  // 0x820E9F88

}  // namespace game::camera
