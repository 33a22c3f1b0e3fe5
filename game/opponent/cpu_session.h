// The computer opponent's module set-up and session reset.
#pragma once

#include "guest/kit.h"

namespace game::opponent {

void ResetCpuForSession(GuestAddress fighter);  // guest 0x820F5E38
void InitCpuModule(GuestAddress parent);        // guest 0x820FF500

}  // namespace game::opponent
