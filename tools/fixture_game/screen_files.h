// The selection screen's drawing in the fixture game: the values the
// screen's texts, panels and rectangles are drawn with.
#pragma once

#include "game/frontend/selection/selection_records.h"

namespace fixture {

class FixtureGame;

// Fills the drawing's values of `d`.
void AddSelectionDrawing(FixtureGame& game, game::frontend::SelectionImageData& d);

}  // namespace fixture
