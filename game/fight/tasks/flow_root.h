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

// ---- reached by the effects' start-up step before it is written ----
// Gives the node the text language task's descriptor, sets the text language
// up and stores the node in *handleOut when it is not 0; the task's follow-up
// starts the flow. Also called StartLanguageTask.
void StartTextLanguageTask(GuestPtr<framework::TaskNode> node, GuestAddress handleOut);  // guest 0x8218F668

}  // namespace game::fight
