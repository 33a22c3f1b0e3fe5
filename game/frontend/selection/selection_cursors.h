// The grid cursors' sprites and the placement of their labels.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// Makes the panel's cursor sprite (panel +12; 0 when none).
void SpawnPanelCursorSprite(GuestPtr<GridSidePanel> panel, GuestAddress set, int32_t number);
// Places both cursors' labels so that they stay readable; `a` on the higher
// cell (panel 0 first when both share one).
void UpdatePanelHighlights(GuestPtr<GridSidePanel> a, GuestPtr<GridSidePanel> b);

}  // namespace game::frontend
