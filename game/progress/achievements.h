// Achievement conditions and the root object class they derive from.
#pragma once

#include "guest/kit.h"

namespace game::progress {

// The root class's construction and destruction step: stores the root vtable
// at +0. Also called the AchievementCondition base destructor.
void SetBaseObjectVtable(GuestAddress object);  // 0x821E2FD0
// Runs the condition's check (its class slot 1) and awards its achievement
// when it holds and was not awarded before; answers 1 for a new award.
int32_t TryAwardAchievement(GuestAddress condition, GuestAddress fighter);  // 0x821E34E0
// Builds the motion achievement condition (achievement 12) in place.
void ConstructMotionAchievementCondition(GuestAddress object);  // address unknown

}  // namespace game::progress
