// Routines the presentation screens share: the rising element's update (the
// scrolling text list moves through it).
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// ---- game-image data named by its role (host memory) -----------------------
struct RisingElementImageData {
    float windowStart = 0.0f;  // S1: the time the element starts rising
    float windowEnd = 0.0f;    // S2: the time it stops
    float rate = 0.0f;         // S: rise per unit of game time
};
inline RisingElementImageData g_risingElementImageData;

// The text list's update: counts the node's frame and, strictly inside the
// window, moves its scroll up by the rate times the frame time factor.
void UpdateRisingElement(GuestPtr<framework::TaskNode> node);

}  // namespace game::text
