// The grid marks of the page records, the entry states a booked fight changes,
// and both fighters' rosters of a match started from a menu entry or a grid cell.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace game::frontend {

// The visit counter of cell (row, column) of a page record; null for a
// record other than the two books' or a cell outside the grid.
GuestPtr<be<int16_t>> GridVisitCounter(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);
// The mark byte (+84) of cell (row, column), or null outside the grid.
GuestPtr<uint8_t> GridCellMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);

// The mark class of the cell's entry; 0 for an empty cell.
int32_t GetGridEntryMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E790
// Every filled cell's mark := value, then the first open entry and its
// linked neighbours are opened.
void ResetGridCellMarks(GuestPtr<MapPageRecord> record, int32_t value);  // guest 0x8213EA38
// Every filled cell's second byte and visit counter := value.
void ResetGridCellCounters(GuestPtr<MapPageRecord> record, int32_t value);  // guest 0x8213EB28
// Opens the linked neighbours of cell (row, column).
void MarkGridNeighbours(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E980
// Records entry `entry` of `category` cleared (mode 1) or reset (mode 0) in
// book `book` and updates the category's state byte.
void MarkGridCellState(GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry, int32_t book,
                       int32_t mode);  // guest 0x8213E490
// Both fighters' rosters for a match of a menu entry or a grid cell.
void BuildMatchRostersFromList(GuestPtr<ListLayoutRecord> record, GuestAddress unused, int32_t character,
                               int32_t variant, int32_t category, int32_t entry);  // guest 0x8213E558
void BuildMatchRostersFromGrid(GuestPtr<MapPageRecord> record, GuestAddress unused, int32_t character, int32_t variant,
                               int32_t row, int32_t column);  // guest 0x8213EF80

}  // namespace game::frontend
