// The deleting destructors of the achievement conditions the result screens
// and the online result task build on the guest stack (ids 27, 28 and 29;
// 7 and 9 are the mode screens'): each puts back its class's own table, runs the base part and frees the
// object when bit 0 of `flags` is set; each answers the object.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Condition 7's is the game-mode-6 screen's DestroyModeSixCondition7 (result_screens.h).
// Condition 9's is the time result's DestroyTimeCondition9 (mode_result_screens.h).
GuestAddress DestroyOnlineCondition27(GuestAddress condition, uint32_t flags);
GuestAddress DeleteOnlineCondition28(GuestAddress condition, uint32_t flags);  // guest 0x821AB308
GuestAddress DestroyOnlineCondition29(GuestAddress condition, uint32_t flags);

}  // namespace game::frontend
