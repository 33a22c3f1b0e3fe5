#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The computer opponent's data.
void AddOpponentData(FixtureGame& game) {}

}  // namespace fixture
