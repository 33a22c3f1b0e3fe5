// The front end's door: the routines of game/frontend/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// ---- game/frontend/pages/cell_queries.h ---------------------------------------------------------

// A float in 0..1: in game mode 14 the current map cell's level times the
// image's factor, else one draw of RandomFloatA.
float ReadGridEntryAttribute();  // guest 0x821359A8

// In game mode 14 the map cursor cell's level clamped to 0..9; else 0. Also
// called GetCursorEntryValue.
int32_t GetCurrentCellLevel();  // guest 0x82135B90

// Also called GetMode14OpponentParams.
int32_t GetCurrentOptionTriple(int32_t n, GuestPtr<be<int32_t>> a, GuestPtr<be<int32_t>> b,
                               GuestPtr<be<int32_t>> c);  // guest 0x821361D0

}  // namespace game::frontend
