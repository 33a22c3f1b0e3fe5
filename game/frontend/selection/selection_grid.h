// The grid cursor of each side and the steps of its variant.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// Slot 8 of the side panel: moves the cursor over the grid by the pad bits
// (0x2000 up, 0x1000 down, 0x800 left, 0x400 right) with mark `bit`.
int32_t MoveGridCursor(GuestPtr<GridSidePanel> panel, int32_t bit, uint32_t bits);
int32_t StepVariantForward(GuestPtr<GridSidePanel> panel, int32_t skip);
void PickLowerVariant(GuestPtr<GridSidePanel> panel, int32_t skip);
void ClampVariantToUsable(GuestPtr<GridSidePanel> panel);
// Slot 9 of the side panel: moves mark `bit` to cell `cell`.
void MoveCursorMark(GuestPtr<GridSidePanel> panel, int32_t bit, int32_t cell);

}  // namespace game::frontend
