// Empty routines of the platform's interface library that tasks and mode
// routines name by address.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

// Returns at once and ignores its arguments.
void DoNothing();  // guest 0x8229A710
uint32_t ReturnZero();

}  // namespace game::platform
