// The game's main routine on the main guest thread.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

// Sets the game up, then runs frames for as long as the program lives;
// returns 0 only when the set-up fails.
int32_t GameMain();

}  // namespace game::framework
