// The mode-bound rules of the fixture's moves. Every number is ours.
#include "tools/fixture_game/mode_move_rules.h"

#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

using Words = std::vector<int16_t>;

constexpr int16_t kGameModeArcade = 1;
constexpr int16_t kGameModePractice = 7;
constexpr int16_t kGameModeViewer = 15;

const Words kStarting = {16};        // the slot's start script is running
const Words kInTheFight = {21, 2};   // scene state 2: the fight is on
const Words kComputerPlayed = {62};  // the fighter's control kind is 1: played by the computer
const Words kEnded = {9};            // the slot's clock reached its end

std::pair<uint8_t, Words> Command(Words w) { return {kNativeCommand, std::move(w)}; }
std::pair<uint8_t, Words> Event(int16_t frame, Words w) {
    w.insert(w.begin(), frame);
    return {kNativeAddEvent, std::move(w)};
}

// A half float of 0.5: the float pair's easing rate.
constexpr int16_t kHalfFraction = 0x3800;
// The last of the fighter's eased float pairs, the last short variable, and
// two byte variables the landing test reads together (50 and 59: with both
// up it asks the support point's ground height).
constexpr int16_t kSparePairSlot = 12;
constexpr int16_t kSpareShortVariable = 30;
constexpr int16_t kLandingHoldVariableA = 50;
constexpr int16_t kLandingHoldVariableB = 59;
// The byte variable the fighter change's close camera takes its variant from
// (the circling shot when set); nothing else reads it.
constexpr int16_t kCloseCameraVariantVariable = 62;
// The byte variable of the fighter's hit id (practice's hit counter counts a
// new one as a hit).
constexpr int16_t kHitIdVariable = 45;
// Fighter point 21 with its variant flag: the anchor's point source takes
// the variant table's point on the point's bone.
constexpr int16_t kVariantPoint21 = 0x1015;

}  // namespace

std::vector<ModeMoveRules> ModeMoveRulesOf(int move) {
    switch (move) {
        case kMoveStand:
            // The viewer's fighter, each time its stand starts: a turn to its
            // axis bone's heading, a health change of nothing, its spare float
            // pair eased (at once and at a rate), its spare short variable, the
            // landing test's two hold variables, its root's rotation frozen and
            // the hit chain's state stepped from none, a throw set up and its shout.
            return {{kGameModeViewer,
                     {{kStarting,
                       {
                           Command({28, 1}),
                           Command({38, 0}),
                           {kNativeSetFloatPair, {kSparePairSlot, 0}},
                           {kNativeSetFloatPair, {kSparePairSlot, 0, kHalfFraction}},
                           {kNativeSetShortVariable, {kSpareShortVariable, 0}},
                           {kNativeSetByteVariable, {kLandingHoldVariableA}},
                           {kNativeSetByteVariable, {kLandingHoldVariableB}},
                           Command({56}),
                           Command({46}),
                           // A throw set up from the stand.
                           Command({26, 0, 0}),
                           // The fighter's shout (its sound slot 0), played as the viewer plays a
                           // fighter's sounds.
                           Command({2001, 0}),
                       },
                       false},
                      // The input flags' latch: byte variable 53 from the input words.
                      {{45, 2}, {}, false},
                      // The two cycle counters' next counts.
                      {{1000}, {}, false},
                      {{1001}, {}, false}}},
                    // The computer's arcade fighter takes the circling close
                    // camera when the course changes fighters (the player's
                    // keeps the facing one).
                    {kGameModeArcade,
                     {{kComputerPlayed, {{kNativeSetByteVariable, {kCloseCameraVariantVariable}}}, false}}}};
        case kMoveJab:
            // Practice's jab asks the camera for a fighter shot (request
            // 0x8001: the shot from the striker's camera data, group 0) and
            // throws the segment sprays between bones 17 and 21; then it
            // anchors at the variant of its point 21 (flag 0x1000: the
            // point's variant for the fighter's colour and item).
            return {{kGameModePractice,
                     {{kInTheFight,
                       {Event(3, {47, 0, static_cast<int16_t>(0x8001)}), Event(5, {1001}),
                        Event(6, {1010, kVariantPoint21})},
                       false}}}};
        case kMoveHitReaction:
            // Practice's flinch gives the fighter a hit id (byte variable 45)
            // while it plays, which the dummy's hit counter counts by.
            return {{kGameModePractice,
                     {{kStarting, {{kNativeSetByteVariable, {kHitIdVariable}}}, false},
                      {kEnded, {{kNativeClearVariable, {kHitIdVariable}}}, false}}}};
        default:
            return {};
    }
}

std::string ModeMoveRulesNote() {
    return "moves' mode-bound rules (mode_move_rules.cpp): in the viewer the stand's start turns to the axis bone, "
           "changes the health by nothing, eases the spare float pair, sets the spare short variable and the "
           "landing hold variables, freezes the root's rotation, steps the hit chain and asks for a throw, and its "
           "stand latches the input flags and steps both cycle counters; in arcade the computer's stand asks for the "
           "circling close camera of a fighter change; in practice the jab asks for a fighter camera shot, throws "
           "the segment sprays and anchors at its point's variant, and its flinch holds the hit id (byte variable 45) "
           "while it plays";
}

}  // namespace fixture
