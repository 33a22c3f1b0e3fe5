// Empty routines of the platform's interface library that tasks and mode
// routines name by address.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

// Return at once and ignore their arguments (the second with result 0).
void DoNothing();       // guest 0x8229A710
uint32_t ReturnZero();  // guest 0x82246CA8

}  // namespace game::platform
