// The deleting destructors of the achievement conditions the result screens
// and the online result task build on the guest stack (ids 7, 9, 27, 28 and
// 29): each puts back its class's own table, runs the base part and frees the
// object when bit 0 of `flags` is set; each answers the object.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

GuestAddress DestroyAchievementCondition7(GuestAddress condition, uint32_t flags);
// Condition 9's is the time result's DestroyTimeCondition9 (mode_result_screens.h).
GuestAddress DestroyOnlineCondition27(GuestAddress condition, uint32_t flags);
GuestAddress DeleteOnlineCondition28(GuestAddress condition, uint32_t flags);  // guest 0x821AB308
GuestAddress DestroyOnlineCondition29(GuestAddress condition, uint32_t flags);

}  // namespace game::frontend
