// The load-screen show after a match of a game mode (the points reward booked
// into the profile and shown with its own music and a character voice), the
// music of a match's result, the camera variant of the player spotlight, and
// the fixed-stage load state (the fight cleared under a white screen while
// stage 4 loads).
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

// LoadScreenLength: frames of the show (300, or 543 for the long form).
inline constexpr GuestAddress kLoadScreenLengthAddress = 0x82528DC4;
// Game-image data of the reward line.
inline constexpr GuestAddress kRewardFormatValueAddress = image::kAt82010FC8;
inline constexpr GuestAddress kRewardTextX = image::kAt82003D10;
inline constexpr uint32_t kRewardTextId = 0x0700002B;
inline constexpr int32_t kLongLoadScreenFrames = 543;
inline constexpr int32_t kShortLoadScreenFrames = 300;

// The points reward of the match that ended (a multiple of 100, 0 for none).
int32_t ComputeModeReward();    // guest 0x821B2098
int32_t GetLoadScreenLength();  // guest 0x821B2300
// Starts the show: its length and music, the reward booked, a voice, the
// reward element.
void StartLoadScreenShow();  // guest 0x821B2310
// The load-screen scene's frame; 0.
int32_t RunLoadScreenScene();  // guest 0x821B2480
// The music of the result (nothing for fighter 0).
void PlayMatchMusic(GuestAddress fighter);  // guest 0x821B1EB8
int32_t MapCameraVariant(int32_t code);     // guest 0x821B2568
// The scene state that loads the fixed stage 4; 0.
int32_t SceneStateFixedStageLoad();  // guest 0x821B44F0

}  // namespace game::flow
