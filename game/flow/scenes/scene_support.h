// Support routines of the scene states that keep no state of their own: the
// mode's music at a fixed frame of a state, the change into scene kind 6, the
// transition state's hold check, and the deleting destructors of five
// achievement-condition classes, and the clear of the scene's front-end task
// word. (The event stream's close, the rule counters and the pair lists handed
// to the screen module are in match_flow.h; the intro word's getter
// GetSceneWordD9AC in game/camera/directed_works.h.)
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

// Class tables of the five achievement-condition classes whose destructors
// live here (game-image data).

// The frame of a state at which its music starts.
inline constexpr int32_t kModeMusicFrame = 240;

// On frame 240 of the current scene state starts the stage's music, silent,
// and ramps it up over 180 frames; on any other frame does nothing, so a
// state's handler may call it every frame.
void StartModeMusicAtFrame240();  // guest 0x821B0FD8
// Fades out (unless the screen is already dimmed), sets scene kind 6 and,
// with a non-zero flag, the scene's sound: the progress jingle and music
// track 73 for a player on a progress slot, else the plain sound step.
void EnterSceneKindSix(int32_t flag);  // guest 0x821B1868
// Whether the transition state must wait: 1 for the state arguments 19 and
// 22 or when the first fighter's hold check answers; else the second
// fighter's check code (0 when neither holds).
int32_t IsTransitionHoldNeeded();  // guest 0x821B1958
// Forgets the front-end task a scene state keeps (the word at
// kSceneMenuTaskAddress = 0); the task itself is left alone.
void ClearSceneWordD9A0();  // guest 0x821B0F48

// Deleting destructors: each puts its class table back, runs the base
// destructor, frees the object when bit 0 of the flags is set and returns it.
GuestAddress DeleteAchievementConditionA(GuestAddress object, uint32_t flags);  // guest 0x821B0D90
GuestAddress DeleteAchievementConditionB(GuestAddress object, uint32_t flags);  // guest 0x821B0DE8
GuestAddress DeleteAchievementConditionC(GuestAddress object, uint32_t flags);  // guest 0x821B0E40
GuestAddress DeleteAchievementConditionD(GuestAddress object, uint32_t flags);  // guest 0x821B0E98
GuestAddress DeleteAchievementConditionE(GuestAddress object, uint32_t flags);  // guest 0x821B0EF0

// The line that shows the points reward of the last match at height y (the
// reward element's value line).
void DrawModeReward(float y);  // guest 0x821B2238

}  // namespace game::flow
