// The grid cursor of each side and the steps of its variant.
#include "game/frontend/selection/selection_grid.h"

#include <algorithm>

#include "game/frontend/selection/selection_cells.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"

namespace game::frontend {

namespace {

GuestPtr<IdListRow> RowOf(int32_t cell) {
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    if (!table || cell < 0 || cell >= kGridCells) return GuestPtr<IdListRow>(GuestAddress{0});
    return GuestPtr<IdListRow>(table.Address() + offsetof(IdListTable, rows) + uint32_t(cell) * sizeof(IdListRow));
}

bool IsVariantUsable(GuestPtr<IdListRow> row, int32_t v) {
    uint32_t check = row->variantCheckRoutine;
    return check == 0 || CallGuest<int32_t>(check, int32_t(row->rowId), v) != 0;
}

bool IsCellUsable(int32_t cell) {
    GuestPtr<IdListRow> row = RowOf(cell);
    if (!row || row->rowId == -1) return false;
    return IsVariantUsable(row, 0);
}

// The cell's node, or 0 for a cell outside the grid or one whose spawn failed:
// such a cell takes no mark.
GuestPtr<GridCell> CellNode(int32_t cell) {
    GuestAddress table = Selection()->gridCellTable;
    if (table == 0 || cell < 0 || cell >= kGridCells) return GuestPtr<GridCell>(GuestAddress{0});
    return GuestPtr<GridCell>(Load32(table + 4u * uint32_t(cell)));
}

void TakeMark(int32_t cell, int32_t bit) {
    GuestPtr<GridCell> node = CellNode(cell);
    if (!node || node->state == kGridCellAppearing) return;
    node->markBits = uint8_t(node->markBits & ~(1u << (bit & 7)));
    if (node->markBits == 0) node->state = kGridCellUnmarked;
}

void PutMark(int32_t cell, int32_t bit) {
    GuestPtr<GridCell> node = CellNode(cell);
    if (!node || node->state == kGridCellAppearing) return;
    node->markBits = uint8_t(node->markBits | (1u << (bit & 7)));
    node->state = kGridCellMarked;
}

// The walks of the cursor visit each cell at most once.
constexpr int32_t kWalkLimit = kGridCells + 1;

}  // namespace

int32_t MoveGridCursor(GuestPtr<GridSidePanel> panel, int32_t bit, uint32_t bits) {
    int32_t start = panel->current;
    if (panel->active == 0) {
        TakeMark(start, bit);
        return start;
    }
    // A first or last cell outside the grid is brought into it.
    int32_t first = std::clamp<int32_t>(panel->first, 0, kGridCells - 1);
    int32_t last = std::clamp<int32_t>(panel->second, first, kGridCells - 1);
    auto wrap = [&](int32_t n) { return n < first ? n + last + 1 : n > last ? n - last - 1 : n; };

    int32_t delta = (bits & 0x2000) != 0 ? -5 : (bits & 0x1000) != 0 ? 5 : 0;
    if (delta != 0) {
        int32_t n = wrap(start + delta);
        for (int32_t k = 0; k < kWalkLimit && n != panel->current; ++k) {
            if (IsCellUsable(n)) {
                panel->current = static_cast<int16_t>(n);
                break;
            }
            n = wrap(n + delta);
        }
    }
    int32_t side = (bits & 0x800) != 0 ? -1 : (bits & 0x400) != 0 ? 1 : 0;
    if (side != 0) {
        auto step = [&](int32_t n) {
            int32_t column = ((n % kGridColumns) + kGridColumns) % kGridColumns;
            if (side < 0) return column == 0 ? n + 4 : n - 1;
            return column == 4 ? n - 4 : n + 1;
        };
        int32_t k0 = panel->current;
        int32_t n = step(k0);
        for (int32_t k = 0; k < kWalkLimit && n != panel->current; ++k) {
            if (IsCellUsable(n)) {
                panel->current = static_cast<int16_t>(n);
                break;
            }
            n = step(n);
        }
    }
    int32_t cell = panel->current;
    if (cell != start) {
        TakeMark(start, bit);
        PutMark(cell, bit);
    }
    if (GuestPtr<fight::DriftElement> sprite{uint32_t(panel->element)}) {
        GuestStackFrame frame(16);
        GuestPtr<framework::Float4> at = frame.Alloc<framework::Float4>();
        GetGridCellPosition(at, cell);
        const SelectionImageData& d = g_selectionImageData;
        sprite->x = float(at->x);
        sprite->y = float(at->y) - d.cursorOffsetY;
        float step = input::PadTime()->frameStep;
        float b;
        if (panel->pulseMode == 0) {
            float t = float(input::PadTime()->frameCounter) * step * d.cursorPulseRate;
            b = framework::AngleSin(t) * d.cursorPulseScale + d.cursorPulseOffset;
        } else {
            float phase = framework::WrapFloat(panel->pulsePhase + step * d.cursorPhaseRate, 1.0f);
            panel->pulsePhase = phase;
            b = framework::AngleSin(phase * d.cursorPhaseAngle) * d.cursorPhaseScale + d.cursorPhaseOffset;
        }
        sprite->red = b;
        sprite->green = b;
        sprite->blue = b;
    }
    return cell;
}
GUEST_ROUTINE(MoveGridCursor);

int32_t StepVariantForward(GuestPtr<GridSidePanel> panel, int32_t skip) {
    int32_t cell = panel->current;
    if (cell == 22) return 0;
    GuestPtr<IdListRow> row = RowOf(cell);
    if (!row) return 0;
    int32_t count = row->variantCount;
    auto candidate = [&](int32_t n) { return n < count && IsVariantUsable(row, n) ? n : 0; };
    int32_t current = panel->currentVariant;
    int32_t n = candidate(current + 1);
    // Departure: the console stepped on while the candidate was the skipped value; with
    // a skip of 0 and variant 1 unusable that never ended. The walk stops after
    // every variant was tried, and the variant is kept.
    for (int32_t k = 0; n == skip; ++k) {
        if (k > count) return 0;
        n = candidate(n + 1);
    }
    if (n == current) return 0;
    panel->keptVariant = static_cast<int16_t>(n);
    panel->currentVariant = static_cast<int16_t>(n);
    return 1;
}
GUEST_ROUTINE(StepVariantForward);

void PickLowerVariant(GuestPtr<GridSidePanel> panel, int32_t skip) {
    GuestPtr<IdListRow> row = RowOf(panel->current);
    int32_t taken = 1;
    if (row) {
        for (int32_t v = panel->keptVariant - 1; v >= 0; --v) {
            if (v == skip) continue;
            if (IsVariantUsable(row, v)) {
                taken = v;
                break;
            }
        }
    }
    panel->currentVariant = static_cast<int16_t>(taken);
}
GUEST_ROUTINE(PickLowerVariant);

void ClampVariantToUsable(GuestPtr<GridSidePanel> panel) {
    GuestPtr<IdListRow> row = RowOf(panel->current);
    int32_t taken = 1;
    if (row) {
        int32_t v = panel->keptVariant;
        if (v >= row->variantCount) v = row->variantCount - 1;
        for (; v >= 0; --v) {
            if (IsVariantUsable(row, v)) {
                taken = v;
                break;
            }
        }
    }
    panel->currentVariant = static_cast<int16_t>(taken);
}
GUEST_ROUTINE(ClampVariantToUsable);

void MoveCursorMark(GuestPtr<GridSidePanel> panel, int32_t bit, int32_t cell) {
    TakeMark(panel->current, bit);
    PutMark(cell, bit);
    panel->current = static_cast<int16_t>(cell);
}
GUEST_ROUTINE(MoveCursorMark);

}  // namespace game::frontend
