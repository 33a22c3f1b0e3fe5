// Effect data of the fixture game that leads the fight's effects into more of
// their kinds (effect_sources.cpp).
#pragma once

namespace game::effects {
struct SprayImageData;
}

namespace fixture {

class FixtureGame;

// The particle sprays' preset and style tables, placed in the fixture's own
// stretch; their addresses and the sprays' constants go into `spray`, the
// sprays' host-side values the particle block carries.
void AddSprayTables(FixtureGame& game, ::game::effects::SprayImageData& spray);

}  // namespace fixture
