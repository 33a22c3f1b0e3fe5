// The element screens' start and update routines and their shared confirm test.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Each screen is one on-screen element spawned under the mode task; the
// screen goes back to the front end when the element says it is done.
void StartElementScreenA(GuestPtr<framework::TaskNode> node);    // guest 0x821D2BC0
void StartElementScreenB(GuestPtr<framework::TaskNode> node);    // guest 0x821D2CA8
void StartElementScreenC(GuestPtr<framework::TaskNode> node);    // guest 0x821D2D38
void StartElementScreenD(GuestPtr<framework::TaskNode> node);    // guest 0x821D2DC8
void StartElementScreenE(GuestPtr<framework::TaskNode> node);    // guest 0x821D2EE8
void UpdateElementScreenA(GuestPtr<framework::TaskNode> node);   // guest 0x821D1508
void UpdateElementScreenB(GuestPtr<framework::TaskNode> node);   // guest 0x821D15C0
void UpdateElementScreenCD(GuestPtr<framework::TaskNode> node);  // guest 0x821D2E58
// 1 when the controlling player pressed a confirm button this frame (the menu
// sound played), else 0.
uint32_t PressedConfirm();  // guest 0x821D1DF0

}  // namespace game::flow
