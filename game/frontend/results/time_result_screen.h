// The time result screen of game mode 2: its set-up, its frame and the destructor of
// achievement condition 9.
#pragma once

#include "game/frontend/results/mode_result_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// The time result's start: clears both blocks, spawns the player's hidden
// character display, tries achievement 9 on the full screen and clears the
// finished flag. Also called StartSingleIconScreen.
void SetUpTimeResult();
// The time result's frame (on the running task). Also called UpdateSingleIconScreen.
void RunTimeResultFrame();
// The deleting destructor of achievement condition 9; the condition.
GuestAddress DestroyTimeCondition9(GuestAddress condition, uint32_t flags);

void SingleIconScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AE2A0
void SingleIconScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AE2A8

}  // namespace game::frontend
