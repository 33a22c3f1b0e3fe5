// Random source objects: polymorphic generators in guest memory reached
// through their class table (slot 3 gives the next raw 32-bit value).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

inline constexpr uint32_t kRandomSourceNextValueSlot = 3;
// Double of the game image that turns a raw 32-bit draw into a unit float.
inline constexpr GuestAddress kRandomUnitScale = 0x8200EEB8;

// A unit draw: the source's next raw value, taken unsigned, rounded to single
// precision, times the unit scale (in double precision), rounded to single.
float RandomSourceUnit(GuestAddress source);  // also called GeneratorNextFloat
// The platform layer's name for the same routine.

}  // namespace game::effects
