// The continue countdown and its scene state (8), the blinking start prompt, the
// lesson controller's notice box and the fighter-change index test.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// One frame of a fighter's continue countdown: in state 8 the pad may hurry a
// count of 7 or less, and each count's voice plays.
void StepFighterCountdown(GuestAddress fighter);  // guest 0x821B1FA0
int32_t SceneStateCountdown();                    // guest 0x821B5D70, state 8
// The blinking start prompt; the fighter's start button of this frame (0x8000
// or 0), 0 during the notice's first 30 frames.
uint32_t PollStartPrompt(GuestAddress fighter);  // guest 0x821D5810
// The lesson controller's notice box: its text, colour, slide-in and band.
void DrawNoticeBox();  // guest 0x821D58D8

// 1 when the fighter's index is the fighter-change state's index (the word
// kFighterChangeIndexAddress). Also called IsFighterIndexSelected.
int32_t IsFighterChangeIndex(GuestAddress fighter);  // guest 0x821B1B98

}  // namespace game::flow
