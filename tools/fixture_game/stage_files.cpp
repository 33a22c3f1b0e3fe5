#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The stage: its ground grid and planes, walls, point lists and model, and the image values its loader reads.
void AddStage(FixtureGame& game) {}

}  // namespace fixture
