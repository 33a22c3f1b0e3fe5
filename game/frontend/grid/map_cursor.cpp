// The map page cursor. It runs every frame of a map page and allocates
// nothing.
#include "game/frontend/grid/map_cursor.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

constexpr int32_t kLastRow = 9, kLastColumn = 5;
constexpr int32_t kStepSound = 25;

bool InGrid(int32_t row, int32_t column) { return row >= 0 && row <= kLastRow && column >= 0 && column <= kLastColumn; }

GuestPtr<MapLayoutCell> CellAt(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    return MapCellAt(record, record->group, row, column);
}

bool MayEnter(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    return InGrid(row, column) && (record->movePermission[row][column] & 1) != 0;
}

GuestPtr<MapPageRecord> CurrentMapRecord() {
    const int32_t page = FrontEndStateBlock()->bookIndex;
    if (page < 0 || page >= kLayoutPageCount) return GuestPtr<MapPageRecord>();
    return GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page;
}

}  // namespace

uint32_t GetCellLinkMask(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    // Departure: a cursor word outside the grid has no links (the console read beside it).
    if (!record || !InGrid(row, column)) return 0;
    uint32_t mask = 0;
    GuestPtr<MapLayoutCell> cell = CellAt(record, row, column);
    if (column != kLastColumn && cell && cell->linkColumn != 0) mask |= kLinkNextColumn;
    if (row != kLastRow && cell && cell->linkRow != 0) mask |= kLinkNextRow;
    if (column != 0) {
        GuestPtr<MapLayoutCell> left = CellAt(record, row, column - 1);
        if (left && left->linkColumn != 0) mask |= kLinkPreviousColumn;
    }
    if (row != 0) {
        GuestPtr<MapLayoutCell> above = CellAt(record, row - 1, column);
        if (above && above->linkRow != 0) mask |= kLinkPreviousRow;
    }
    return mask;
}
GUEST_ROUTINE_AT(0x821336C0, GetCellLinkMask);

void MovePageCursor(GuestPtr<MapPageRecord> record, GuestPtr<be<int32_t>> rowWord, GuestPtr<be<int32_t>> columnWord,
                    uint32_t pressed, uint32_t hold) {
    int32_t row = *rowWord, column = *columnWord;
    const uint32_t mask = GetCellLinkMask(record, row, column);
    if (hold == 0) {
        struct Step {
            uint32_t button, link;
            int32_t dRow, dColumn;
            float direction;
        } const steps[4] = {
            {0x2000, kLinkNextColumn, 0, 1, LoadFloat(kCursorDirections[0])},
            {0x1000, kLinkPreviousColumn, 0, -1, 0.0f},
            {0x800, kLinkPreviousRow, -1, 0, LoadFloat(kCursorDirections[1])},
            {0x400, kLinkNextRow, 1, 0, LoadFloat(kCursorDirections[2])},
        };
        for (const Step& s : steps) {
            if (!(pressed & s.button) || !(mask & s.link) || !MayEnter(record, row + s.dRow, column + s.dColumn))
                continue;
            row += s.dRow;
            column += s.dColumn;
            if (s.dRow != 0) *rowWord = row;
            else *columnWord = column;
            record->direction = s.direction;
            CallRegistered<&sound::PlaySoundEffect>(kStepSound, 0.0f);
            break;
        }
    }
    const float spacing = LoadFloat(image::kCursorSpacing);
    const float x = std::fmaf(static_cast<float>(row), spacing, LoadFloat(kCursorOriginX));
    const float y = std::fmaf(static_cast<float>(kLastColumn - column), spacing, LoadFloat(image::kCursorOriginY));
    const uint32_t period = hold == 0 ? 30u : 8u;
    const float phase = static_cast<float>(Load32(kFrameCounterWord) % period);
    const float s = framework::SinF(LoadFloat(kCursorPulseAngle) * phase / static_cast<float>(period));
    const float size = (1.0f + s) * LoadFloat(kCursorDirections[2]);
    const float o = LoadFloat(kCursorSpriteOffset);
    CallRegistered<&SetScreenObjectPlacement>(MenuSpriteSlots()[0].get(), x + o, y + o, size);
    CallRegistered<&SetScreenObjectPlacement>(MenuSpriteSlots()[1].get(), x + o, y + o - 1.0f, size);
}
GUEST_ROUTINE_AT(0x82133870, MovePageCursor);

uint32_t GetCurrentCellLinks() {
    GuestPtr<MapPageRecord> record = CurrentMapRecord();
    if (!record) return 0;
    return GetCellLinkMask(record, FrontEndStateBlock()->gridRow, FrontEndStateBlock()->gridColumn);
}
GUEST_ROUTINE_AT(0x82135B40, GetCurrentCellLinks);

float GetPageCursorDirection() {
    GuestPtr<MapPageRecord> record = CurrentMapRecord();
    return record ? record->direction.get() : 0.0f;
}
GUEST_ROUTINE_AT(0x82135B68, GetPageCursorDirection);

}  // namespace game::frontend
