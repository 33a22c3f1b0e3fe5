// The attract and ending picture run (mode 9), element screen E's update and
// the small mode routines beside them.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Mode 9: the run of pictures from the attract screen's first to last index
// through the picture panel, then the default next mode.
void UpdatePictureSequence(GuestPtr<framework::TaskNode> node);  // guest 0x821D36F0
// Element screen E: from count 31, once the element is ready and its second
// byte or a confirm press says so, mode 15 (game mode 16: the fighters restart).
void UpdateElementScreenE(GuestPtr<framework::TaskNode> node);   // guest 0x821D3880
void RequestModeThirtyFour(GuestPtr<framework::TaskNode> node);  // guest 0x821D3688
// By mode D's done byte: positive the default mode, negative mode 40.
void ChooseModeAfterJobD(GuestPtr<framework::TaskNode> node);  // guest 0x821D36B0
void EmptyModeRoutineB(GuestPtr<framework::TaskNode> node);    // guest 0x821D36E8
void EmptyModeRoutineC(GuestPtr<framework::TaskNode> node);    // guest 0x821D3974

}  // namespace game::flow
