// The game-flow root and the mode manager's update; the input gate query and
// the mode condition's deletion.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- the manager ----------------------------------------------------------------------

void UpdateModeManager(GuestPtr<framework::TaskNode> node);  // guest 0x821D5338
// Start routine of the top-level flow task.
void StartGameFlow(GuestPtr<framework::TaskNode> node);  // guest 0x821D54B8

// ---- small mode routines ----------------------------------------------------------------

void DeleteModeCondition(GuestAddress object, uint32_t flags);  // guest 0x821D5678
int32_t GetInputGateState();                                    // guest 0x821D56D0

}  // namespace game::flow
