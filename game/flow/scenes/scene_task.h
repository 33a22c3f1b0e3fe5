// The scene task: the per-frame routine that drives play inside a mode, the
// online match's tear-down and the attract screen choice; and the length of
// the restart sequence it gives way to.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// One frame of the scene task: the restart and match-phase gates, the pad
// words handed to the network pads (in lock step online), the scene state
// machine and, in the match mode, the fighters' steps, the replay recorder,
// the debug pad and the attract timeline.
void UpdateSceneTask();  // guest 0x821BD6F0 (also called RunNetMatchFrame)
// Ends an online match: requests the front end, releases the net match and
// the network pads.
void TearDownOnlineMatch();  // guest 0x821B23A0
// Picks the next attract or ending screen and requests mode 9.
void ChooseAttractScreen(int32_t fadeFrames, int32_t cycle);  // guest 0x821D0FC0

// The scene task's way with a lost peer: releases the net match, unbinds the
// network pads and lets local play go on.
void DropLostPeerMatch(GuestAddress match);

// ---- the restart sequence ----
// The frames the restart sequence lasts; on the last one it restarts the fighters.
inline constexpr int32_t kRestartSequenceFrames = 330;

}  // namespace game::flow
