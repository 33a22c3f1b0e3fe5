// The text-page viewer scene: a paged text over a picture.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The text-page viewer scene's task routine: the paged text 0x08000015 over
// the picture of the mode's main arena; paging past the last page requests
// mode 26. Its task's +104 is the phase (0 nothing, 0x3456 the pages run).
void RunTextPageViewer();  // guest 0x8213F3E8

}  // namespace game::frontend
