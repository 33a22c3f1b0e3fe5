// The grid page's sprites (its frame, the cell icons and their links, the two
// cursor sprites) and the price list's hidden icons.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace game::frontend {

// The frame element (the caller keeps it) and one icon per reachable cell
// with the links between reachable neighbours.
GuestAddress SpawnGridPageSprites(GuestPtr<MapPageRecord> record);  // guest 0x8213EBD8
// The two cursor sprites on cell (row, column), into sprite slots 0 and 1.
void SpawnGridCursorSprites(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E850

// The price list's icons: the list rebuilt for `group`, then one hidden
// icon (delay -10) per character item in the sprite table from the work
// area's +0x552338, in list order; `delay` is overwritten by the hiding.
void SpawnPriceListIcons(GuestAddress list, int32_t group, int32_t delay);  // guest 0x8213F160

}  // namespace game::frontend
