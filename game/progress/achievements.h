// Achievement conditions and the root object class they derive from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

// A short-lived condition object: +0 its class's table (slot 0 the deleting
// destructor, slot 1 the check), +4 the achievement number.
struct AchievementCondition {
    be<uint32_t> vtable;  // +0x0
    be<int32_t> id;       // +0x4
};
static_assert(sizeof(AchievementCondition) == 8 && offsetof(AchievementCondition, id) == 4);

inline constexpr GuestAddress kBaseObjectVtable = 0x8200404C;
inline constexpr GuestAddress kAwardStatesAddress = 0x825A0EF4;          // 31 bytes, by achievement number
inline constexpr GuestAddress kAchievementCountersAddress = 0x825A15E8;  // 13 signed words

// Class tables of the conditions whose image address is not known: two words
// each (destructor, check), by achievement number, in the progress data page.
inline constexpr GuestAddress kConditionTablesAddress = 0x1BF30100;
inline constexpr GuestAddress ConditionTableOf(int32_t id) {
    return kConditionTablesAddress + 8 * static_cast<uint32_t>(id);
}

// The root class's construction and destruction step: stores the root vtable
// at +0. Also called the AchievementCondition base destructor.
void SetBaseObjectVtable(GuestAddress object);  // 0x821E2FD0
// The root step, then the achievement number.
void ConstructAchievementCondition(GuestAddress object, int32_t id);
// Runs the condition's check (its class slot 1) and awards its achievement
// when it holds and was not awarded before; answers 1 for a new award.
int32_t TryAwardAchievement(GuestAddress condition, GuestAddress fighter);  // 0x821E34E0
// Builds the motion achievement condition (achievement 12) in place.
void ConstructMotionAchievementCondition(GuestAddress object);  // address unknown
// The conditions the unlock status table tests (their addresses are not known).
void ConstructAchievementCondition2(GuestAddress object);
void ConstructAchievementCondition17(GuestAddress object);
void ConstructAchievementCondition18(GuestAddress object);
void ConstructAchievementCondition24(GuestAddress object);

}  // namespace game::progress
