// The selection's overlay page: the page a side's back at its first step
// opens over the selection (screen set 35).
#pragma once

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The overlay page's rows: a back row (the page closes and the selection
// takes its input again), then the front end's exit request (the selection
// ends and the title comes back).
inline constexpr int32_t kSelectionOverlayContinueRow = 0;
inline constexpr int32_t kSelectionOverlayExitRow = 1;
inline constexpr int32_t kSelectionOverlayRows = 2;

void AddSelectionOverlayFiles(FixtureGame& game);

}  // namespace fixture
