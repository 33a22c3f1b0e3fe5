// The fight's rules in the fixture game's image: the most life a fighter
// has, the turn the round's placement faces the fighters by, the versus
// settings a match's mode table is built from, and the scene states' handler
// table through which a match's scene task runs the fight's states. (The box
// the fighters are kept in is the stage's, in stage_files.cpp.)
//
// The life's and the turn's places are shared constants of the image: each
// holds one float that other routines read too, in other roles. The values
// are fixture values chosen so that every reader finds a fitting one; the
// readers are named beside each.
#include <cstddef>
#include <string>

#include "game/flow/scene_records.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/image_constants.h"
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

// A fixture value, by role: a fighter's body radius, which the fighters'
// push keeps apart (the load and the round reset give it); also the ground
// effects' ring radius and tip height.
constexpr float kBodyRadius = 0.35f;

// A fixture value, by role: one, the replay ring's normal speed (a slot a
// frame) and the round's music level target; its other readers take it as a
// whole step too.
constexpr float kOne = 1.0f;

// A fixture value, by role: the step by which a fighter's push weight
// recovers each frame after a hold took it (a tenth: ten frames to the full
// weight); also the captions' fade-in step, the pushback of a fighter that
// is down and the attack prediction's angle limit.
constexpr float kPushRecoveryStep = 0.1f;

// Fixture values, by role: the most a fighter turns toward its opponent in
// a frame, either way (a quarter turn); also the character scene's facings of
// the two sides (a quarter turn each, toward each other) and a menu sprite's
// glide.
constexpr float kTurnUpperLimit = 0.25f;
constexpr float kTurnLowerLimit = -0.25f;

// Fixture values, by role: the push weight a fighter keeps while its body is
// off the ground (half the push: one fighter jumping over the other still
// yields to it); also the sway pulse's end (half a turn, where its sine
// turns negative).
constexpr float kHeldPushWeight = 0.5f;
// The most the pair's facing turns in a frame, either way (an eighth of a
// turn): the facing follows the line between the fighters at their turn
// rate within these steps, and the push between them runs along it (with
// both steps 0 the facing never turned and the push drove them into each
// other). The upper one is also the span of a deflected strike's angle limit.
constexpr float kLargestPairTurnStep = 0.125f;
constexpr float kSmallestPairTurnStep = -0.125f;

// The versus settings a match's mode table is built from: the round's time
// in seconds and the rounds a fighter needs to win the match. The round's
// time is a fixture value that suits the headless checks: a bout's round the
// clock ends takes 16 s of its frames, and the headless fight's longest run
// that is read for what it did (900 frames, 15 s) ends before its clock.
constexpr int32_t kVersusRoundSeconds = 16;
constexpr int32_t kVersusRounds = 2;

// A fixture value, by role: the life at or above which the referee books a
// knock-out as won unhurt (result 2 rather than 1): the most life, so that a
// round counts as won unhurt only when the winner took no hit.
constexpr float kUnhurtLife = kMostLife;

// The scene states a bout runs through and their handlers, by the handlers'
// console addresses.
struct SceneHandler {
    int32_t state;
    uint32_t routine;
    const char* name;
};
constexpr SceneHandler kSceneHandlers[] = {
    {1, 0x821BB290, "the round start"},
    {2, 0x821B7D30, "the fight"},
    {3, 0x821B8680, "the round result"},
    {4, 0x821B5498, "the replay"},
    {5, 0x821B8CD0, "the round decision"},
    {6, 0x821BC4D8, "the bout opening"},
    {7, 0x821BCC08, "the fighters' entrance"},
    {8, 0x821B5D70, "the countdown"},
    {11, 0x821BC128, "the transition"},
    {16, 0x821B4C38, "the wait for the next opponent"},
    {17, 0x821B52D0, "the opponent's set-up"},
    {18, 0x821B4D70, "the opponent's introduction"},
    {20, 0x821B6668, "the online wrap-up"},
    // The states that close a course and a game, by role where the game's
    // code fixes no id: 9 (entered when a game ends) the load screen after
    // the game, which closes the match; 10 the character scene; 12 the
    // fighter change; 13 the special bout; 14 (entered from the preset
    // entrance) the finale; 19 (the end of a course: its stage loads first)
    // the fixed stage's load, which enters 15, the player spotlight with the
    // mode's result screen; 21 the preset entrance.
    {9, 0x821B2480, "the load screen after a game"},
    {10, 0x821B8138, "the character scene"},
    {12, 0x821BA3F8, "the fighter change"},
    {13, 0x821BAC80, "the special bout"},
    {14, 0x821B4640, "the finale"},
    {15, 0x821B5F60, "the player spotlight"},
    {19, 0x821B44F0, "the fixed stage's load"},
    {21, 0x821BD1A8, "the preset entrance"},
};

}  // namespace

void AddFightRules(FixtureGame& game) {
    game.PutFloat(image::kAt820007DC, kQuarter);
    game.Note("image: a quarter, 0.25 (the round placement's quarter turn, the shadow corners' average)");
    game.PutFloat(image::kAt82008914, kBodyRadius);
    game.Note("image: a fighter's body radius, 0.35 (the push between the fighters keeps two radii apart)");
    game.PutFloat(image::kAt82003FF4, kPushRecoveryStep);
    game.Note("image: the push weight's recovery a frame, 0.1");
    game.PutFloat(image::kAt82003FEC, kHeldPushWeight);
    game.Note("image: the push weight of a fighter off the ground, 0.5 (also the sway pulse's end, half a turn)");
    game.PutFloat(image::kAt82005530, kLargestPairTurnStep);
    game.PutFloat(image::kSmallestTurnStep, kSmallestPairTurnStep);
    game.Note(
        "image: the largest step of the pair's facing a frame, an eighth of a turn either way (the push between the "
        "fighters runs along it)");
    game.PutFloat(image::kAt82009F70, kTurnUpperLimit);
    game.PutFloat(image::kAt820126A8, kTurnLowerLimit);
    game.Note("image: the most a fighter turns toward its opponent in a frame, a quarter turn either way");
    game.PutFloat(image::kAt82007034, kMostLife);
    game.Note("image: the most life a fighter has, 100 (the round set-up gives it to each fighter)");
    using ::game::frontend::HudLayoutRecord;
    game.Put32(::game::frontend::kHudLayoutAddress + offsetof(HudLayoutRecord, versusTimer),
               static_cast<uint32_t>(kVersusRoundSeconds));
    game.Put32(::game::frontend::kHudLayoutAddress + offsetof(HudLayoutRecord, versusMatchCount),
               static_cast<uint32_t>(kVersusRounds));
    game.Note("image: the versus settings, rounds of " + std::to_string(kVersusRoundSeconds) +
              " seconds (a fixture value for the headless checks), two rounds to win");
    game.PutFloat(image::kAt82003F68, kOne);
    game.PutFloat(image::kAt82003FB4, kQuarter);
    game.Note(
        "image: the replay ring's normal speed, one slot a frame, and its easing toward the target speed, a "
        "quarter");
    game.PutFloat(image::kRoundResultHealthThreshold, kUnhurtLife);
    game.Note("image: the life a knock-out's winner keeps to have won unhurt, 100 (the most life)");
    std::string states;
    for (const SceneHandler& h : kSceneHandlers) {
        game.Put32(::game::flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(h.state), h.routine);
        states += (states.empty() ? "" : ", ") + std::to_string(h.state) + " " + h.name;
    }
    game.Note("image: the scene states' handler table of a bout (" + states + ")");
}

}  // namespace fixture
