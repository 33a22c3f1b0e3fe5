#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The HUD's files.
void AddHudFiles(FixtureGame& game) {}

}  // namespace fixture
