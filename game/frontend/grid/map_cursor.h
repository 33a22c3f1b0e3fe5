// The map page cursor: the links between the cells of a map layout's current
// group, the cursor's step along them into cells the menu flow has opened,
// and the pulsing marker at the cursor.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::frontend {

// Link mask bits.
inline constexpr uint32_t kLinkNextColumn = 1;
inline constexpr uint32_t kLinkNextRow = 2;
inline constexpr uint32_t kLinkPreviousColumn = 4;
inline constexpr uint32_t kLinkPreviousRow = 8;

// Image constants of the cursor.
inline constexpr GuestAddress kCursorDirections[3] = {image::kHalf, image::kAt820042A8,
                                                      image::kAt820007DC};  // D1, D3, D4
inline constexpr GuestAddress kCursorOriginX = image::kAt82009E9C;
inline constexpr GuestAddress kCursorSpriteOffset = image::kAt82006934;
inline constexpr GuestAddress kCursorPulseAngle = image::kAt820007BC;

// The links of cell (row, column) of the record's current group; 0 for a
// cell outside the grid. Also called FindGridNeighbourEntries.
uint32_t GetCellLinkMask(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x821336C0
// Moves the cursor one cell at most (not while `hold` is set) and draws its
// marker. Also called MoveGridCursor.
void MovePageCursor(GuestPtr<MapPageRecord> record, GuestPtr<be<int32_t>> row, GuestPtr<be<int32_t>> column,
                    uint32_t pressed, uint32_t hold);  // guest 0x82133870
// The links of the map cursor's cell on the current page. Also called
// GetFrontEndOrientation.
uint32_t GetCurrentCellLinks();  // guest 0x82135B40
// The direction of the current page's last cursor step. Also called
// GetFrontEndStartOffset.
float GetPageCursorDirection();  // guest 0x82135B68

}  // namespace game::frontend
