// The stage ground as the fight code queries it.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::fight {

// The ground height at (x, z) on the stage's ground grid (0.0 and the flat
// plane when no grid is active). When `plane` is not 0 the ground face's
// plane (normal x, y, z, distance) is written there; when `kind` is not 0,
// the face's surface kind. `mode` is not read.
float GetGroundPlane(float x, float z, GuestPtr<framework::Float4> plane, int32_t mode,
                     GuestAddress kind);  // 0x82125860

}  // namespace game::fight
