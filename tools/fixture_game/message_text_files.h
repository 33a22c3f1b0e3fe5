// The fixture game's message text record: the layout record of the lobby's
// message text routines that the text-entry screen's notice and question
// panels are laid out, measured and drawn in (its word names it).
// message_text_files.cpp writes it.
#pragma once

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddMessageTextFiles(FixtureGame& game);

}  // namespace fixture
