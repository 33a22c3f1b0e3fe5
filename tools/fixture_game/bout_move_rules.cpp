// The fencer's versus rules. Every number is ours.
#include "tools/fixture_game/bout_move_rules.h"

#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

using Words = std::vector<int16_t>;

constexpr int16_t kGameModeVersus = 3;

const Words kStarting = {16};  // the slot's start script is running
const Words kEnded = {9};      // the slot's clock reached its end
Words Pressed(uint32_t mask) { return {4, static_cast<int16_t>(mask)}; }
// The fighters stand within `most` hundredths of a unit of each other (the
// scale of the image's command constant 14).
Words Within(int16_t most) { return {20, 0x7FFF, most}; }

std::pair<uint8_t, Words> Command(Words w) { return {kNativeCommand, std::move(w)}; }
std::pair<uint8_t, Words> Set(int16_t variable) { return {kNativeSetByteVariable, {variable}}; }
std::pair<uint8_t, Words> Clear(int16_t variable) { return {kNativeClearVariable, {variable}}; }

// The byte variables of the ground's states: 4 the fighter is down, 18 it is
// held there, 39 a throw slams it against a wall; 15 the stagger's slide (a
// cause of the combined reaction flag, the run of a blocked strike goes on
// while it is up).
constexpr int16_t kDownVariable = 4;
constexpr int16_t kHeldDownVariable = 18;
constexpr int16_t kWallSlamVariable = 39;
constexpr int16_t kSlideVariable = 15;
// How close (hundredths of a unit) A lowers the fencer rather than throws.
constexpr int16_t kLoweredDistance = 120;
// The throw's set-up command: the opponent's reaction motion and its clip.
constexpr int16_t kThrowCommand = 26;
// The collapse: the fencer's fading burst, the mode's object request, and
// its life gone.
constexpr int16_t kCollapseCommand = 1029;
constexpr int16_t kCollapseDistance = 250;
// Short variable 0, the fighter's ground state (12: spread on the ground,
// its extent points back at their spares).
constexpr int16_t kGroundStateShort = 0;
constexpr int16_t kSpreadOnTheGround = 12;
std::pair<uint8_t, Words> SetShort(int16_t variable, int16_t value) {
    return {kNativeSetShortVariable, {variable, value}};
}

}  // namespace

std::vector<BoutMoveRules> BoutMoveRulesOf(int character, int move) {
    if (character != kBoutRulesCharacter) return {};
    switch (move) {
        case kMoveStand:
            return {{kGameModeVersus,
                     // A fresh stand is on its feet again.
                     {{kStarting,
                       {
                           Clear(kDownVariable),
                           Clear(kHeldDownVariable),
                           Clear(kWallSlamVariable),
                           SetShort(kGroundStateShort, 0),
                       },
                       false}},
                     Pressed(kButtonThrow),
                     {
                         // A close up: down and held there (and slammed against
                         // a wall, were it thrown) until the stand starts again;
                         // A from farther: the throw, the opponent taken into the
                         // flinch.
                         {Within(kLoweredDistance),
                          {Set(kDownVariable), Set(kHeldDownVariable), Set(kWallSlamVariable),
                           SetShort(kGroundStateShort, kSpreadOnTheGround)},
                          false},
                         {Within(kLoweredDistance),
                          {Command({kThrowCommand, kMoveHitReaction, kClipHitReaction})},
                          false,
                          true},
                     }}};
        case kMoveGuard:
            // A behind the guard, from afar (the opening distance): the collapse.
            return {{kGameModeVersus,
                     {},
                     Pressed(kButtonThrow),
                     {{Within(kCollapseDistance), {Command({kCollapseCommand})}, false, true}}}};
        case kMoveBlock:
            return {{kGameModeVersus,
                     {
                         {kStarting, {Set(kSlideVariable)}, false},
                         {kEnded, {Clear(kSlideVariable)}, false},
                     },
                     {},
                     {}}};
        default:
            return {};
    }
}

std::string BoutMoveRulesNote() {
    return "the fencer's versus rules (bout_move_rules.cpp): from its stand, on the pad's A, a throw from farther "
           "than 1.2 units (the opponent into the flinch) and, closer, the down, held and wall-slam variables and "
           "ground state 12 until the stand starts again; on A behind its guard from farther than 2.5 units, object "
           "command 1029 (its collapse); its guard's stagger keeps the slide variable up while it plays";
}

}  // namespace fixture
