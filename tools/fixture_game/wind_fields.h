// The swaying winds' force-field descriptors (wind_fields.cpp).
#pragma once

namespace fixture {

class FixtureGame;

// The descriptors of force-field kinds 0 and 3, which the stage wind's
// restart spawns.
void AddWindFieldDescriptors(FixtureGame& game);

}  // namespace fixture
