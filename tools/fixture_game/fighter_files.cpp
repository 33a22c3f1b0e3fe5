// The fighters' files: for each fixture character its character data file,
// part file and second data file in archive 5, and the character tables the
// fighter loaders read from the image.
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

void AddFighters(FixtureGame& game) {}

}  // namespace fixture
