// The computer opponent's module set-up and session reset.
#pragma once

#include "guest/kit.h"

namespace game::opponent {

void ResetCpuForSession(GuestAddress fighter);  // guest 0x820F5E38
void InitCpuModule(GuestAddress parent);        // guest 0x820FF500

// One step of the computer opponent for the fighter: `controller` is its
// 596-byte controller record (0x825619F8 + 596 x fighter index).
void StepCpuController(GuestAddress controller, GuestAddress fighter);  // guest 0x820FC750

}  // namespace game::opponent
