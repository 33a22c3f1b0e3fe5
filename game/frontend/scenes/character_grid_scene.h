// The character grid scene's task routine.
#pragma once

#include "game/frontend/grid/grid_pages.h"
#include "guest/kit.h"

namespace game::frontend {

// The character grid scene's task routine (the step in the state word: 0
// load the grid's files, 1 build the page, 2 run it and leave for mode 28
// once it is confirmed and its countdown ran out).
void RunCharacterGridScene();  // guest 0x8213F738

}  // namespace game::frontend
