// The two fighter records of a match. Only what other areas use so far is
// named here.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

inline constexpr GuestAddress kFighterRecord0Address = 0x8257E460;
inline constexpr GuestAddress kFighterRecord1Address = 0x8258F2D0;

}  // namespace game::fight
