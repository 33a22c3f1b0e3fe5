// The start menu's drawing, its cursor step and its background task.
#pragma once

#include <cstdint>

#include "game/frontend/hub/start_menu.h"
#include "guest/kit.h"

namespace game::frontend {

// The drawing and the cursor step.
void DrawStartMenu(GuestPtr<StartMenuTask> task);             // guest 0x8216CA30
int32_t MoveMenuCursor(GuestAddress list, uint32_t buttons);  // guest 0x8216C7D0
// The background task's start routine.
void StartMenuBackgroundStart(GuestPtr<StartMenuBackground> node);  // guest 0x8216D068

}  // namespace game::frontend
