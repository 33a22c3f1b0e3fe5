// The booking of a fight started from a menu entry or a grid cell, and the result task
// that counts it up.
#pragma once

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/menus/screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Books the fight of the chosen entry or grid cell (the outcome in the word
// at `result`, 0 won and 1 lost, replaced by the result code) and spawns the
// result task under `parent`; `multiplier` scales the currency, `amount` is
// the currency of a forced bonus. Answers the task, or 0 when none could be
// spawned (nothing booked). Also called StartResultMenu.
GuestAddress ApplyGridMatchResult(GuestPtr<framework::TaskNode> parent, GuestAddress result, float multiplier,
                                  int32_t amount);  // guest 0x821489E8

// The unlock rules of a booked clear; a category they name that is hidden
// becomes new.
void UpdateCategoryUnlocks(GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry,
                           int32_t book);  // guest 0x82145410
// Marks cell (row, column) visited, opens its linked neighbours and counts
// the visit.
void VisitGridCell(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x82145468

}  // namespace game::frontend
