#include "game/progress/achievements.h"

namespace game::progress {

GUEST_PENDING_AT(0x821E2FD0, SetBaseObjectVtable, (GuestAddress object), object);
GUEST_PENDING_AT(0x821E34E0, TryAwardAchievement, (GuestAddress condition, GuestAddress fighter), condition, fighter);
GUEST_PENDING(ConstructMotionAchievementCondition, (GuestAddress object), object);

}  // namespace game::progress
