// The draw table entries of the sprite tasks (sprite_draws.h).
#include "tools/fixture_game/sprite_draws.h"

#include <string>

#include "game/framework/task.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

// The sprite recorders, by their console addresses.
constexpr uint32_t kRecordFlatSprites = 0x821ED4B0;
constexpr uint32_t kRecordScreenSprites = 0x821ED6D8;
// The world strip recorder has no console address of its own.
constexpr uint32_t kRecordWorldStrip = PlaceholderAddress("game::render::RecordWorldStrip");

}  // namespace

const std::vector<SpriteDrawEntry>& SpriteDrawEntries() {
    static const std::vector<SpriteDrawEntry> entries = {
        {2, kRecordFlatSprites, "2 the flat sprites (the fight HUD's pieces, the screen fade's captured frame)"},
        {3, kRecordScreenSprites,
         "3 the world sprites projected to the screen (the particle sprites' drops, ripples and glows, the "
         "fighters' puff pool, the cloud)"},
        {5, kRecordScreenSprites,
         "5 the turning world sprites projected to the screen (the particle arrays, the flash sparks, the "
         "shower's trio, the spawned objects' sprites)"},
        {9, kRecordWorldStrip,
         "9 the world strips of the effects' vertex elements (the spawned objects' meshes, the trails' ribbons, "
         "the quad strips and bolts)"},
    };
    return entries;
}

void AddSpriteDrawEntries(FixtureGame& game) {
    std::string roles;
    for (const SpriteDrawEntry& e : SpriteDrawEntries()) {
        game.Put32(::game::framework::kTaskHookTableAddress + 4 * e.kind, e.routine);
        roles += (roles.empty() ? "" : ", ") + std::string(e.role);
    }
    game.Note("image: the task draw table's entries of the sprite tasks, whose nodes carry a sprite list: " + roles);
}

}  // namespace fixture
