// The title's attract loop in the fixture game (attract_files.cpp): the
// roster the demo cursors walk, the characters a demo may show, the demo
// match's timeline and the attract showcase's mode.
#pragma once

#include <cstdint>
#include <vector>

namespace fixture {

class FixtureGame;

// The character code of each of the roster's 25 places.
const std::vector<int16_t>& AttractRoster();

// The attract demo's times, in frames of the scene state they are counted in.
struct DemoTimes {
    float limit;         // the demo ends once a scene state has run this long
    float lastLevels;    // the fight's last change of the computer's levels
    float decisionJump;  // the decision jumps to the end after this long
};
inline constexpr DemoTimes kAttractDemoTimes{600.0f, 420.0f, 120.0f};

void AddAttractFiles(FixtureGame& game);

}  // namespace fixture
