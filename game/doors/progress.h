// The progress door: the routines of game/progress/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

// ---- game/progress/slot_maps.h ------------------------------------------------------------------

int32_t GetCharacterEntryStatusA(int32_t id);              // guest 0x821DD198
int32_t GetCharacterUnlockStatus(int32_t code);            // guest 0x821DCFB8
int32_t GetEntryStatusByIndex(int32_t id, int32_t index);  // guest 0x821DD110

// ---- game/progress/stage_load.h -----------------------------------------------------------------

// Hands entry `index` of the data block the memory layout's word names to
// the stage environment (the two floats are passed on and ignored there).
void LoadOffsetTableFloats(int32_t index, float a, float b);  // guest 0x821E0098

// ---- game/progress/unlocks/achievements.h -------------------------------------------------------

// Builds the motion achievement condition (achievement 12) in place.
void ConstructMotionAchievementCondition(GuestAddress object);
void InitAchievementCondition3(GuestAddress object);   // guest 0x821E1CA0 (also called ConstructAchievementCondition3)
void InitAchievementCondition4(GuestAddress object);   // guest 0x821E1D50 (also called ConstructAchievementCondition4)
void InitAchievementCondition6(GuestAddress object);   // guest 0x821E1F00 (also called ConstructAchievementCondition6)
void InitAchievementCondition11(GuestAddress object);  // guest 0x821E2228 (also called ConstructAchievementCondition11)
void InitAchievementCondition13(GuestAddress object);  // guest 0x821E23D8 (also called ConstructAchievementCondition13)
void InitAchievementCondition15(GuestAddress object);  // guest 0x821E2580 (also called ConstructAchievementCondition15)

// The root class's construction and destruction step: stores the root vtable
// at +0. Also called the AchievementCondition base destructor.
void SetBaseObjectVtable(GuestAddress object);  // 0x821E2FD0

// Runs the condition's check and awards its achievement when it holds and was
// not awarded before; answers 1 for a new award.
int32_t TryAwardAchievement(GuestAddress condition, GuestAddress argument);  // 0x821E34E0

}  // namespace game::progress
