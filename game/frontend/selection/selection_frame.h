// The selection screen task's frame: the fade, the pads, the option overlay,
// the state dispatch and the screen's counters.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The task's routine of every frame: fade, pads, the option overlay, the
// state's handler and the counters.
void RunSelectionScreen(GuestPtr<SelectionScreenTask> task);

}  // namespace game::frontend
