// The selection's overlay page: the page a side's back at its first step
// opens over the selection (screen set 35).
#pragma once

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The overlay page's one row: a back row (the page closes and the selection
// takes its input again).
inline constexpr int32_t kSelectionOverlayRows = 1;

void AddSelectionOverlayFiles(FixtureGame& game);

}  // namespace fixture
