// The scene task: the per-frame routine that drives play inside a mode, the
// online match's tear-down and the attract screen choice; and the restart
// sequence and match-phase routines it gives way to.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// One frame of the scene task: the restart and match-phase gates, the pad
// words handed to the network pads (in lock step online), the scene state
// machine and, in the match mode, the fighters' steps, the replay recorder,
// the debug pad and the attract timeline.
void UpdateSceneTask();  // guest 0x821BD6F0
// Ends an online match: requests the front end, releases the net match and
// the network pads.
void TearDownOnlineMatch();  // guest 0x821B23A0
// Picks the next attract or ending screen and requests mode 9.
void ChooseAttractScreen(int32_t fadeFrames, int32_t cycle);  // guest 0x821D0FC0

// ---- the restart sequence, the match phase and the replay recorder (not built yet) ----
// 0 while the restart sequence holds the frame.
int32_t RunRestartSequence();  // address unknown
// 0 while the match phase holds the frame.
int32_t RunMatchPhase();            // guest 0x821BB738
void RecordReplayFrame();           // address unknown
void RestartFightersIfRequested();  // guest 0x821D3938
void RunModeSevenHook();            // guest 0x821B9DC8
void StartNextBout();               // guest 0x821B8B30

}  // namespace game::flow
