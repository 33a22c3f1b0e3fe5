// The task runner's draw table entries of the sprite tasks: the kinds whose
// nodes carry a sprite list over their work area (the fight HUD's pieces
// among them) and the recorder that turns each list into draw commands.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/fixture_game.h"

namespace fixture {

struct SpriteDrawEntry {
    uint32_t kind;     // the task flags' low five bits
    uint32_t routine;  // the recorder, by its console address
    const char* role;
};

// Kind 2: the fight HUD's pieces (flags 0x0302) and the screen fade's
// captured frame, screen sprites placed by their x and y, recorded as flat
// sprites (command kind 8).
const std::vector<SpriteDrawEntry>& SpriteDrawEntries();

// Names the entries' recorders in the draw table.
void AddSpriteDrawEntries(FixtureGame& game);

}  // namespace fixture
