// Drawing a menu page: labels, values, headings, the cursor bar and arrows.
#pragma once

#include "game/frontend/menus/menu_screens.h"
#include "guest/kit.h"

namespace game::frontend {

void DrawMenuScreen(GuestPtr<ScreenWork> screen);  // guest 0x82102E18

}  // namespace game::frontend
