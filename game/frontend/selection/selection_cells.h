// The cells of the character grid: their positions, start and frame routines
// and the badge of a cell with something new.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void GetGridCellPosition(GuestPtr<framework::Float4> out, int32_t index);
// The information panel's slot `index` of four columns: x at item +112, y at +116.
void GetGridSlotPosition(GuestAddress item, int32_t flag, int32_t index);
void StartGridCell(GuestPtr<GridCell> cell);
void UpdateGridCell(GuestPtr<GridCell> cell);
// Draws the badge of a cell with something new.
void DrawGridCellBadge(GuestPtr<GridCell> cell);

}  // namespace game::frontend
