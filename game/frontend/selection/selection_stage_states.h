// States 3 to 6 of the selection screen: the confirmation, the stage list's
// entry, the stage carousel and the way back to the side selection.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void RunSelectionConfirmState(GuestPtr<SelectionScreenTask> task);
void RunStageListEntryState(GuestPtr<SelectionScreenTask> task);
void RunStageSelectState(GuestPtr<SelectionScreenTask> task);
void RunStageListReturnState(GuestPtr<SelectionScreenTask> task);

}  // namespace game::frontend
