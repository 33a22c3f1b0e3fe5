// The on-screen debug text layer.
//
// DebugPrint and DebugTextExtent are variadic: after their fixed arguments
// come the values the format needs, each in its own argument slot as the
// console passes them to a variadic routine (doubles as their 64-bit
// pattern). The declarations name the fixed arguments; a caller with values
// calls the routine's address with them (CallGuest).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

// Formats and draws at the layer's running position.
void DebugPrint(GuestAddress format);  // guest 0x821EACB0
// Formats without drawing and stores the text's width and height (floats).
void DebugTextExtent(GuestAddress width, GuestAddress height, GuestAddress format);  // guest 0x821EB1A0

}  // namespace game::framework
