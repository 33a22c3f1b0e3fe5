// The menu's information panels: the information task spawn and the recipes that open
// a panel with its background rectangle.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// Starts an information task of `kind` at (x, y) under the running task with
// copies of the parameter blocks at `blockA` and `blockB` (0: none); the
// node, or 0 when the pool is exhausted (nothing written).
GuestAddress SpawnMenuInfoTask(float x, float y, GuestAddress blockA, GuestAddress blockB, int32_t kind,
                               GuestAddress name, int32_t delay);  // guest 0x8213A318
// The panel recipes: an information task and its background rectangle (the
// screen element, whose work area they answer), the task kept in its slot.
GuestAddress SpawnInfoPanelKind3();                     // guest 0x8213A410
GuestAddress SpawnNoticeInfoPanel();                    // guest 0x8213A4D0; 0 while no notice is queued
GuestAddress SpawnCategoryInfoPanel(int32_t category);  // guest 0x8213A958
GuestAddress SpawnValueInfoPanel(int32_t value);        // guest 0x8213AAD0

}  // namespace game::frontend
