// Achievement conditions and the root object class they derive from.
#pragma once

#include "guest/kit.h"

namespace game::progress {

// The root class's construction and destruction step: stores the root vtable
// at +0. Also called the AchievementCondition base destructor.
void SetBaseObjectVtable(GuestAddress object);  // 0x821E2FD0

}  // namespace game::progress
