#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The effect and particle data the motion events name.
void AddFightEffects(FixtureGame& game) {}

}  // namespace fixture
