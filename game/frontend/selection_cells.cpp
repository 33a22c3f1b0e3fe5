// The cells of the character grid.
#include "game/frontend/selection_screen.h"

namespace game::frontend {

void GetGridCellPosition(GuestPtr<framework::Float4> out, int32_t index) {
    const SelectionImageData& d = g_selectionImageData;
    int32_t column = index % kGridColumns, row = index / kGridColumns;
    out->x = float(column) * d.gridStepX + d.gridOffsetX;
    out->y = float(row) * d.gridStepY + d.gridOffsetY;
    out->z = d.gridZ;
    out->w = 1.0f;
}
GUEST_ROUTINE(GetGridCellPosition);

}  // namespace game::frontend
