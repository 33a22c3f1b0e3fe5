// The text door: the routines of game/text/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

// ---- game/text/hud_popup.h ----------------------------------------------------------------------

// 0 when no wipe is active; 1 while it covers; then by its mode: 0 -> 2
// (covered, waiting), 1 -> 3 (counting the hold), 2 -> 4 (uncovering); any
// other mode gives 2.
int32_t GetCurrentHudObjectState();  // guest 0x821159C8

// ---- game/text/text_tables.h --------------------------------------------------------------------

// The text of kind 13 plus the fighter's index byte (at `fighterIndex`).
GuestAddress GetTextKind13(GuestAddress fighterIndex, uint32_t index, int32_t language);  // guest 0x820E6930

}  // namespace game::text
