// Destructors of the result screens' achievement conditions.
#include "game/frontend/results/result_conditions.h"

#include "game/progress/unlocks/achievements.h"

namespace game::frontend {

namespace {

GuestAddress DestroyCondition(GuestAddress condition, uint32_t flags, int32_t id) {
    Store32(condition, progress::AchievementClassTable(id));
    return CallRegistered<&progress::DeleteAchievementCondition>(condition, flags);
}

}  // namespace

GuestAddress DestroyOnlineCondition27(GuestAddress condition, uint32_t flags) {
    return DestroyCondition(condition, flags, 27);
}
GUEST_ROUTINE(DestroyOnlineCondition27);

GuestAddress DeleteOnlineCondition28(GuestAddress condition, uint32_t flags) {
    return DestroyCondition(condition, flags, 28);
}
GUEST_ROUTINE_AT(0x821AB308, DeleteOnlineCondition28);

GuestAddress DestroyOnlineCondition29(GuestAddress condition, uint32_t flags) {
    return DestroyCondition(condition, flags, 29);
}
GUEST_ROUTINE(DestroyOnlineCondition29);

}  // namespace game::frontend
