// State 2 of the selection screen: each side joins and runs its own steps
// until both sides are decided.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void RunSideSelectionState(GuestPtr<SelectionScreenTask> task);

}  // namespace game::frontend
