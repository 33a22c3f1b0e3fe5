// What the item list and time result screens share: the size of a measured
// line and the room it is formatted into. The shared routines (text lookups,
// frame count, sounds played once, the statistics line and the highlight box)
// are declared in list_result_screen.h.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend::mode_result_detail {

// The room a measured line is formatted into.
inline constexpr uint32_t kMeasuredLineBytes = 256;

struct Extent {
    float width = 0.0f, height = 0.0f;
};

}  // namespace game::frontend::mode_result_detail
