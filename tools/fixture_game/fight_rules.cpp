// The fight's rules in the fixture game's image (the box the fighters are
// kept in is the stage's): the most life a fighter has, and the scene states' handler
// table through which a match's scene task runs the fight's states.
//
// The box's and the life's places are shared constants of the image: each
// holds one float that other routines read too, in other roles. The values
// are fixture values chosen so that every reader finds a fitting one; the
// readers are named beside each.
#include <cstddef>
#include <string>

#include "game/flow/scene_records.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/platform/image_constants.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

namespace image = ::game::image;

// A fixture value, by role: the most life a fighter has (what the round
// set-up gives a fighter of a versus bout and the life step clamps to); also
// the life gauge's bar width and the refill of the practice mode.
constexpr float kMostLife = 100.0f;

// A quarter: the quarter turn by which the round's placement turns the
// fighters to face each other along their line; its other readers take it as
// a quarter too (the shadow's corner average, the easing and fade factors).
constexpr float kQuarter = 0.25f;

// The versus settings a match's mode table is built from: the round's time
// in seconds and the rounds a fighter needs to win the match.
constexpr int32_t kVersusRoundSeconds = 60;
constexpr int32_t kVersusRounds = 2;

// The scene states a bout runs through and their handlers, by the handlers'
// console addresses.
struct SceneHandler {
    int32_t state;
    uint32_t routine;
    const char* name;
};
constexpr SceneHandler kSceneHandlers[] = {
    {1, 0x821BB290, "the round start"},        {2, 0x821B7D30, "the fight"},
    {3, 0x821B8680, "the round result"},       {4, 0x821B5498, "the replay"},
    {5, 0x821B8CD0, "the round decision"},     {6, 0x821BC4D8, "the bout opening"},
    {7, 0x821BCC08, "the fighters' entrance"}, {8, 0x821B5D70, "the countdown"},
    {11, 0x821BC128, "the transition"},        {16, 0x821B4C38, "the wait for the next opponent"},
    {17, 0x821B52D0, "the opponent's set-up"}, {18, 0x821B4D70, "the opponent's introduction"},
};

}  // namespace

void AddFightRules(FixtureGame& game) {
    game.PutFloat(image::kAt820007DC, kQuarter);
    game.Note("image: a quarter, 0.25 (the round placement's quarter turn, the shadow corners' average)");
    game.PutFloat(image::kAt82007034, kMostLife);
    game.Note("image: the most life a fighter has, 100 (the round set-up gives it to each fighter)");
    using ::game::frontend::HudLayoutRecord;
    game.Put32(::game::frontend::kHudLayoutAddress + offsetof(HudLayoutRecord, versusTimer),
               static_cast<uint32_t>(kVersusRoundSeconds));
    game.Put32(::game::frontend::kHudLayoutAddress + offsetof(HudLayoutRecord, versusMatchCount),
               static_cast<uint32_t>(kVersusRounds));
    game.Note("image: the versus settings, rounds of 60 seconds, two rounds to win");
    std::string states;
    for (const SceneHandler& h : kSceneHandlers) {
        game.Put32(::game::flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(h.state), h.routine);
        states += (states.empty() ? "" : ", ") + std::to_string(h.state) + " " + h.name;
    }
    game.Note("image: the scene states' handler table of a bout (" + states + ")");
}

}  // namespace fixture
