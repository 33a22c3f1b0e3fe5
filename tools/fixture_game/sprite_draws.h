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
// sprites (command kind 8). Kinds 3 and 5: the effects' world sprites (the
// particle sprites, pools, arrays, the shower's trio, the spawned objects'
// sprite renderers), projected to the screen by the view's screen
// view-projection (command kinds 10, and 11 for the turning sprites of kind
// 5). Kind 9: the effects' vertex elements (the spawned objects' meshes, the
// trails' ribbons, the quad strips), whose draw record is a strip draw node,
// recorded as world strips (command kind 14). Kind 6 stays empty: front-end
// nodes without a sprite list share it; so does kind 0.
const std::vector<SpriteDrawEntry>& SpriteDrawEntries();

// Names the entries' recorders in the draw table.
void AddSpriteDrawEntries(FixtureGame& game);

}  // namespace fixture
