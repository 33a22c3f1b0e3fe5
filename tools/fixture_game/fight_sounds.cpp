#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The sound bank with the fight's sounds.
void AddFightSounds(FixtureGame& game) {}

}  // namespace fixture
