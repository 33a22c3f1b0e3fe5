// What the scene state handlers share: frame counts scaled by the frame-step
// factor, the skip check that lets a human player cut a timed scene short (with
// its blinking prompt), and the booking of a bout's outcome.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The frame count that lasts `seconds` of game time: the value over the
// frame-step factor, truncated; NaN gives INT32_MIN and a value past the range
// saturates (a factor of 0 never ends a positive wait).
int32_t ScaledFrames(float seconds);
// The same computed as (1 / factor) x value in single precision, as the
// finale state does.
int32_t ScaledFramesByReciprocal(float seconds);

// Lets a human side end the state's wait: from frame 10 and before `limit`, a
// start press on the side's pad stores the limit in the frame count. Draws the
// prompt at most once a frame.
void CheckSceneSkip(int32_t limit);
// Draws the skip prompt, blinking every 16 vertical blanks, once a frame.
void DrawSkipPrompt();

// Builds an achievement condition on the guest stack with `construct`, tries
// it for `argument` and ends it: `classTable` (when not 0) stored back, then
// the root class, as every earning point does.
void TryStackAchievement(void (*construct)(GuestAddress), GuestAddress classTable, GuestAddress argument);

// Books the bout's outcome in the play record; outcomes 1 and 2 hand the game
// to mode 1 with the side named by the hand-over byte turned computer.
void RecordBoutOutcome();  // guest 0x821B5C30

}  // namespace game::flow
