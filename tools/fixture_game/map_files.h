// The fixture game's map (game mode 14): the mode the hub's map entry asks
// for, in which the front end's own menu flow runs (its task's start, frame
// and end in the mode table). map_files.cpp writes them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The mode the hub's map record asks for (the game's code fixes it: a hub
// sub-screen's leave also asks for it with game mode 14).
inline constexpr int32_t kMapFlowMode = 24;

// The map's rows of the mode table from `at`; answers the address past them
// and adds their names to `names`.
uint32_t AddMapModes(FixtureGame& game, uint32_t at, std::string& names);

}  // namespace fixture
