// The selection screen's own drawing: the titles, the result line, the mode
// description and record line, the stage list's texts and the rectangles.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The screen's texts and rectangles of the frame, by the last main state.
void DrawSelectionScreen(GuestPtr<SelectionScreenTask> task);

}  // namespace game::frontend
