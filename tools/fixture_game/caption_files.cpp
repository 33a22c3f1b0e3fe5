// The fixture game's fighter captions: the switch that turns the captions
// on and the caption task's descriptor (the moves' caption command is in
// move_effects.h).
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/text/elements/caption_gate.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

// The caption task's update routine, by its console address: it fades the
// caption's band and text in, holds and fades them out, and ends the task.
constexpr uint32_t kUpdateFighterCaption = 0x821236C0;

}  // namespace

void AddFighterCaptions(FixtureGame& game) {
    game.Put32(::game::text::kCaptionSwitchAddress, 1);
    game.Put32(::game::image::kCaptionTaskDescriptor + 0, 0);
    game.Put32(::game::image::kCaptionTaskDescriptor + 4, kUpdateFighterCaption);
    game.Put32(::game::image::kCaptionTaskDescriptor + 8, 0);
    game.Put32(::game::image::kCaptionTaskDescriptor + 12, 0);
    game.Note(
        "image: the fighters' captions switched on, and the caption task's descriptor (no start or end work, the "
        "caption's fade and draw every frame)");
}

}  // namespace fixture
