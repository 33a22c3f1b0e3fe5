// What the item list and time result screens share: their text lookups, the
// frame count of the running task, the sounds they play once, the statistics
// line and the highlight box under a measured line.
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
