// Small helpers the effect routines share: the image's float constants by
// address and the end of the running task.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::effects::image {

// A float of the game image's read-only data.
inline float K(GuestAddress address) { return LoadFloat(address); }

inline constexpr GuestAddress kZero = 0x820007CC;  // 0.0
inline constexpr GuestAddress kOne = 0x820007C8;   // 1.0
inline constexpr GuestAddress kHalf = 0x820007D0;  // 0.5

// Ends the running task (its command word 1: end and free).
inline void EndRunningTask() {
    if (GuestPtr<framework::TaskNode> current = framework::Scheduler()->current)
        current->command = framework::kTaskCommandEnd;
}

}  // namespace game::effects::image
