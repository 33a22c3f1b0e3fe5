// The fixture game's descriptor of the HUD's pop sprite, the burst a win
// marker sends out as it lights: the sprite keeps the module's own
// descriptor, whose update routine grows it in, turns it red and pulses it
// every frame (the runner's kind-2 hook draws it).
#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

// The pop sprite's update routine, by its console address.
constexpr uint32_t kUpdatePopSprite = 0x821E4110;

}  // namespace

void AddHudPopSprite(FixtureGame& game) {
    game.Put32(::game::image::kPopSpriteDescriptor + 0, 0);
    game.Put32(::game::image::kPopSpriteDescriptor + 4, kUpdatePopSprite);
    game.Put32(::game::image::kPopSpriteDescriptor + 8, 0);
    game.Put32(::game::image::kPopSpriteDescriptor + 12, 0);
    game.Note(
        "image: the HUD pop sprite's descriptor (no start, end or hook work; the burst's grow, colour and pulse "
        "every frame)");
}

}  // namespace fixture
