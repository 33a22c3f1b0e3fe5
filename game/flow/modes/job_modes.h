// The system job wait modes A to F and the forward to mode 40.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Each mode spawns one job of the system hub under its task with a done byte
// of the mode work block and moves on when the byte is non-zero (the empty end
// routines are in mode_control.h).
void StartSystemJobModeA(GuestPtr<framework::TaskNode> node);   // guest 0x821D0B48
void UpdateSystemJobModeA(GuestPtr<framework::TaskNode> node);  // guest 0x821D2280
void StartSystemJobModeB(GuestPtr<framework::TaskNode> node);   // guest 0x821D0BC8
void UpdateSystemJobModeB(GuestPtr<framework::TaskNode> node);  // guest 0x821D0C48
void StartSystemJobModeC(GuestPtr<framework::TaskNode> node);   // guest 0x821D0C68
void UpdateSystemJobModeC(GuestPtr<framework::TaskNode> node);  // guest 0x821D0D40
void StartSystemJobModeD(GuestPtr<framework::TaskNode> node);   // guest 0x821D0D60
void UpdateSystemJobModeD(GuestPtr<framework::TaskNode> node);  // guest 0x821D0E40
void StartSystemJobModeE(GuestPtr<framework::TaskNode> node);   // guest 0x821D13A8
void UpdateSystemJobModeE(GuestPtr<framework::TaskNode> node);  // guest 0x821D1450
void StartSystemJobModeF(GuestPtr<framework::TaskNode> node);   // guest 0x821D1470
void UpdateSystemJobModeF(GuestPtr<framework::TaskNode> node);  // guest 0x821D14D8
// Asks for mode 40 with no fade whenever it runs.
void RequestModeForty(GuestPtr<framework::TaskNode> node);  // guest 0x821D14F8

}  // namespace game::flow
