// The versus result screen of the two-player flow.
#pragma once

#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"

namespace game::frontend {

void VersusResultScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AF1D8
void VersusResultScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AF1E0
// Also called StartVersusResultScreen. Both fighters' icons, shown at once
// (not kept), and the finished flag cleared.
void SetUpTwoFighterResult();
// Every frame the same: title, band, heading, both name boxes, both counts
// and the shared one (999 at most), the winner's blinking; finished from the
// first frame on.
void UpdateVersusResultScreen(GuestPtr<framework::TaskNode> task);  // guest 0x821AF330

}  // namespace game::frontend
