// Half-precision (IEEE 754 binary16) to single-precision conversion.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

// Converts the half in the low 16 bits of `value` (upper bits ignored). Every
// NaN becomes the bit pattern sign | 0x7F800001; the payload is not carried
// over. Guest 0x822CACB8.
float HalfFloatToFloat(uint32_t value);  // also called HalfFloatToSingle

// The model-data code's name for the same routine.

}  // namespace game::platform
