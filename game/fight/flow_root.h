// The start of the game flow from the fight subsystem's routine: the
// top-level task whose start routine is the game-flow root.
#pragma once

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// Spawns the top-level flow task (generic descriptor, start routine
// StartGameFlow); answers its node, or 0 when the pool is exhausted.
GuestPtr<framework::TaskNode> StartTopLevelFlowTask();  // guest 0x8218F500

}  // namespace game::fight
