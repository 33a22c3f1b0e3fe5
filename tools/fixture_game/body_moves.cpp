// The rules the fixture's moves carry beside their own. Every number is ours.
// The rate ramps and approaches, blends and channels are set on the jab as it
// ends, where the stand that follows starts its own (the scaled words read
// the image's constant 15, which the runs do not all give the same value);
// the commands at the stand's start set what the stand has already.
#include "tools/fixture_game/body_moves.h"

#include "tools/fixture_game/fighter_motions.h"

namespace fixture {

namespace {

using Words = std::vector<int16_t>;

// Conditions.
const Words kStarting = {16};  // the slot's start script is running
const Words kEnded = {9};      // the slot's clock reached its end
// The bout's fight is on (scene state 2): the objects and the camera's shots
// are asked for only there, where their pools and the camera stand. A timed
// entry asked for again is the one the slot holds already.
const Words kInTheFight = {21, 2};
Words FrameWindow(int16_t from, int16_t to) { return {8, from, to}; }
Words BoneBelowGround(int16_t bone) { return {30, bone}; }
Words InputPattern(int16_t pattern, bool exact) { return {static_cast<int16_t>(exact ? 43 : 44), pattern}; }

// A factor as the scaled command words give it: a half float of percents
// (the image's command constant 15 is a hundredth). 100.0 is 0x5640.
constexpr int16_t kFactorOne = 0x5640;
// A plain half float 1.0, and 0.5: an approach fraction of at most a half
// whatever the image's constant 15.
constexpr int16_t kHalfOne = 0x3C00;
constexpr int16_t kHalfFraction = 0x3800;
constexpr int16_t kNoMotionWord = -1;
// A frame past any of the fixture's clips.
constexpr int16_t kFarFrame = 999;

std::pair<uint8_t, Words> Command(Words w) { return {kNativeCommand, std::move(w)}; }
std::pair<uint8_t, Words> Event(int16_t frame, Words w) {
    w.insert(w.begin(), frame);
    return {kNativeAddEvent, std::move(w)};
}

}  // namespace

std::vector<BodyMoveRule> BodyMoveRules(int move) {
    switch (move) {
        case kMoveStand:
            return {
                {kStarting,
                 {
                     Command({29, 0, 3}),  // the clip sources' headings: none
                     Command({13, 0}),     // a turn of nothing
                     Command({28}),        // a face-the-bone of no bone
                     Command({14, 0}),     // no blend from the last pose
                     Command({39}),        // every push part on
                     Command({6}),
                     Command({8}),
                     Command({9, 0, 0}),
                     Command({10, 0}),  // the motion velocity: none, nothing added
                     Command({33}),
                     Command({35, 0}),   // the launch's rise: none, nothing added
                     Command({43, -1}),  // the opponent's slot mark: none
                     {kNativeRunScriptNow, {kNoMotionWord}},
                     {kNativeQueueScriptSwitches, {kNoMotionWord, 8}},
                 },
                 false},
                {FrameWindow(0, 4), {}, false},
                {BoneBelowGround(4), {}, false},
                {InputPattern(0, true), {}, false},
                {InputPattern(1, false), {}, false},
                {{87, 0}, {}, false},         // support point 0 on the ground
                {{2000, 0}, {}, false},       // the ground's kind under the fighter
                {{2001, 0, 100}, {}, false},  // ... its first value in a range
                {{2003, 0, 100}, {}, false},  // ... its second
            };
        case kMoveJab:
            return {
                {kInTheFight,
                 {
                     Event(2, {1016, 0, 1}),          // an object at the root
                     Event(3, {1011, 1, 0, 0, 12}),   // a glow that follows the root
                     Event(5, {1011, 1, 0, 0, 12}),   // ... again: the first fades out
                     Event(6, {1007, 8, kHalfOne}),   // the fighter's transition, to where it is
                     Event(12, {1008, 4, kHalfOne}),  // ... and back
                 },
                 false},
                // The end queued for a frame past the clip, then the stand:
                // the stand's switch below replaces it.
                {kEnded, {{kNativeStopSlotZero, {kFarFrame}}}, false},
                {kEnded,
                 {
                     // The ending motion's rates, blends, scale and channels:
                     // the stand that follows starts its own.
                     Command({24, kFactorOne, 8}),
                     Command({25, kFactorOne, kHalfFraction}),
                     Command({21, kFactorOne, 8}),
                     Command({22, kFactorOne, kHalfFraction}),
                     Command({2, kFactorOne, 8}),
                     Command({19, kFactorOne}),
                     Command({41, 0}),
                     Command({51}),
                     {kNativeClearQueued, {}},
                     {kNativeSaveQueued, {}},
                     {kNativeRestoreQueued, {}},
                     {kNativeStartQueued, {}},
                     {kNativeAltFollowUp, {0, kNoMotionWord}},
                     {kNativeSlot0AltFollowUp, {1, kNoMotionWord}},
                     {kNativeSlot1AltFollowUp, {2, kNoMotionWord}},
                     {kNativeOtherAltFollowUp, {0, kNoMotionWord}},
                     {kNativeSwitchSlotZero, {kMoveStand}},
                 },
                 false},
            };
        case kMoveKick:
            return {
                {kInTheFight,
                 {
                     Event(2, {1005, 0, -1, 0}),  // a selected object for the rest of the kick
                     Event(3, {1006, 0, 8, 1}),   // the other selected object, eight frames
                     Event(4, {1009}),            // the fighter's pulse
                     Event(6, {1017, 1, 1}),      // sparks on the opponent
                     Event(8, {1018}),            // an object at the fighter's own point
                     Event(10, {1002}),           // an object on the ground below
                     // The camera: a shot around the kicker (its request names
                     // every choice, so that the shot draws nothing at random),
                     // a short interlude, a yaw and a cross shake.
                     Event(9, {47, 0x5121, 0x0222}), Event(10, {53, 10, 20}), Event(11, {15, 2}), Event(12, {17, 2}),
                     // A positional swing and the kicker's own shout, both kept for the replay.
                     Event(13, {2000, 5}), Event(14, {2001, 0}),
                     Event(15, {2015, 0}),  // the kicker's voice line: its shouts in turn
                 },
                 false},
                // At the end the stand, and the other slot (empty then) ended.
                {kEnded, {{kNativeSwitchSlotZero, {kMoveStand}}, {kNativeStopOtherSlot, {}}}, true},
            };
        case kMoveGuard:
            return {{kInTheFight, {Event(0, {1021}), Event(6, {1022})}, false}};
        case kMoveJump:
            // Off the ground the launch is none: cleared, its rise set to none.
            return {{kStarting, {Command({31}), Command({32}), Command({34, 0})}, false}};
        case kMoveHitReaction:
            // The reaction's own end, through the stop of slot 1 (where reactions play).
            return {{kInTheFight,
                     {Event(0, {2015, 1}),  // the hurt's voice line
                      // The stage's own sound of a blow (code kind 3), the mode's sound set's (kind 4) and
                      // the ground's sound under the fighter's feet (code 34).
                      Event(1, {2000, 0x3001}), Event(2, {2000, 0x4001}), Event(3, {2000, 34})},
                     false},
                    {kEnded, {{kNativeClearVariable, {16}}, {kNativeStopSlotOne, {}}}, true}};
        case kMoveFall:
            return {
                // The objects ended; the voice lines still waiting dropped for the fall's own.
                {kInTheFight, {Event(30, {1019}), Event(0, {2016}), Event(1, {2015, 2})}, false},
                {kEnded, {{kNativeSwitchSlotOne, {kMoveGetUp}}}, false},
            };
        case kMoveGetUp:
            return {
                {kStarting, {Command({54})}, false},  // up onto the ground where a support point lies below it
                {kInTheFight,
                 {Event(0, {1023}), Event(2, {1026, 0, 0}), Event(4, {1027, 0}), Event(6, {1028, 0, kHalfOne})},
                 false},
                {kEnded, {{kNativeSwitchOtherSlot, {kMoveStand}}}, false},
            };
        default:
            return {};
    }
}

std::string BodyMovesNote() {
    return "moves' extra rules (body_moves.cpp): the stand's rate ramps and approaches, track channels, clip "
           "sources, velocity and launch commands of nothing, frame windows and input patterns; the jab's and "
           "the kick's objects, glows and transitions, their ends through the slot switches, stops, queues and "
           "follow-ups by slot; the guard's wide transitions; the reactions' ends through slot 1's stop and "
           "switch; the get-up's face commands; the voice lines the kick, the hurt and the fall queue (the fall "
           "drops those still waiting first)";
}

}  // namespace fixture
