// The selection screen's online messages: the ids and sizes of what the sides
// exchange. Each of the screen's sources declares its routines in its own header.
#pragma once

#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::frontend {

// The online exchange's messages: their first byte, then their sizes.
inline constexpr uint8_t kMessageSideHello = 192, kMessageSideHelloAnswer = 193;
inline constexpr uint8_t kMessageChoice = 194, kMessageChoiceAnswer = 195;
inline constexpr uint32_t kSideHelloBytes = 56, kChoiceBytes = 10, kAnswerBytes = 2;

}  // namespace game::frontend
