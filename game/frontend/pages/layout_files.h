// The list and map layout files: their bounded set-up (checked against the
// loaded size, then converted to the guest's byte order once) and the option
// readers of a cell's option run.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- cells and option runs of a bound record ---------------------------------------------

// A cell's option run: its first entry and the lengths of its two lists
// (counted inside the option array only).
struct OptionRun {
    GuestAddress first = 0;
    int32_t countA = 0;
    int32_t countB = 0;
};

}  // namespace game::frontend
