// The member count and side level panels: their slides and their drawing.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void UpdateCountPanel(GuestPtr<CountPanel> panel);
void UpdateLevelPanel(GuestPtr<SideLevelObject> panel);
void DrawCountPanel(GuestPtr<CountPanel> panel);
void DrawLevelPanel(GuestPtr<SideLevelObject> panel);

}  // namespace game::frontend
