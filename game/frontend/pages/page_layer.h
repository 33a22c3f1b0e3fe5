// The front end's page layer: the current-cell queries the rest of the game
// asks, page slots and menu music, the start-up routines, the character
// variant table, the variable banks and release routines, and the front-end
// mode tasks. Records in frontend_state.h.
#pragma once

#include <cstdint>

#include "game/framework/random.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/file_loading.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

// ---- current-cell queries ---------------------------------------------------------------
// The current cell: the list record of the current page with the list cursor
// while the current object is 0, else the map record with the map cursor and
// its group. Before the layouts are bound (or with a page index other than 0
// and 1) every query gives its default and reads nothing.

// The fight asks the current object, the map cursor cell's mark and the
// controlling player's progress slot every frame: those are inline in
// game/records/layout_records.h (their registrations stay in cell_queries.cpp).

// A value clamped to 0..1; NaN gives 0.
inline float ClampUnit(float value) {
    if (!(value >= 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

}  // namespace game::frontend
