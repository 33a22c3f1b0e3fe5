#include "game/progress/achievements.h"

namespace game::progress {

namespace {
void Construct(GuestAddress object, int32_t id, GuestAddress table) {
    ConstructAchievementCondition(object, id);
    GuestPtr<AchievementCondition>(object)->vtable = table;
}
}  // namespace

void SetBaseObjectVtable(GuestAddress object) { GuestPtr<AchievementCondition>(object)->vtable = kBaseObjectVtable; }
GUEST_ROUTINE_AT(0x821E2FD0, SetBaseObjectVtable);

void ConstructAchievementCondition(GuestAddress object, int32_t id) {
    SetBaseObjectVtable(object);
    GuestPtr<AchievementCondition>(object)->id = id;
}
GUEST_ROUTINE(ConstructAchievementCondition);

void ConstructAchievementCondition2(GuestAddress object) { Construct(object, 2, ConditionTableOf(2)); }
GUEST_ROUTINE(ConstructAchievementCondition2);
void ConstructAchievementCondition17(GuestAddress object) { Construct(object, 17, ConditionTableOf(17)); }
GUEST_ROUTINE(ConstructAchievementCondition17);
void ConstructAchievementCondition18(GuestAddress object) { Construct(object, 18, ConditionTableOf(18)); }
GUEST_ROUTINE(ConstructAchievementCondition18);
void ConstructAchievementCondition24(GuestAddress object) { Construct(object, 24, ConditionTableOf(24)); }
GUEST_ROUTINE(ConstructAchievementCondition24);

GUEST_PENDING_AT(0x821E34E0, TryAwardAchievement, (GuestAddress condition, GuestAddress fighter), condition, fighter);
GUEST_PENDING(ConstructMotionAchievementCondition, (GuestAddress object), object);

}  // namespace game::progress
