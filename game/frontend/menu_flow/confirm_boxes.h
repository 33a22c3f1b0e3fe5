// The menus' two yes/no boxes: the one that leaves the front end and the one whose
// answer the flow's exit reads.
#pragma once

#include "game/frontend/grid/grid_pages.h"
#include "guest/kit.h"

namespace game::frontend {

void RunLeaveConfirmBox();   // guest 0x8213D830
void RunChoiceConfirmBox();  // guest 0x8213DB58

}  // namespace game::frontend
