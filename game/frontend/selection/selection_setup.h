// The selection screen's first two states: the set-up that builds the screen's
// objects from its resident file, and the wait for the grid.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The handlers of the nine states: the set-up builds the screen's objects
// once the resident file is in (a failed or never requested file leaves the
// selection); the grid-ready state shows the players' panels.
void RunSelectionSetUpState(GuestPtr<SelectionScreenTask> task);
void RunGridReadyState(GuestPtr<SelectionScreenTask> task);

// The side item's image of a grid cell's variant (the row's first image for
// a variant past its images; 0 for a cell outside the grid).
uint32_t SideItemImage(int32_t cell, int32_t variant);

}  // namespace game::frontend
