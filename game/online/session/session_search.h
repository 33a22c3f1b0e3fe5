// The states that bring a console into a platform session: the search, the
// creation of a hosted session and the join of a listed or invited one.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::online {

uint32_t RunJoinListedState(GuestAddress context);   // guest 0x821869C0
uint32_t RunSearchState(GuestAddress context);       // guest 0x82186E58
uint32_t RunHostCreateState(GuestAddress context);   // guest 0x821874D8
uint32_t RunJoinInvitedState(GuestAddress context);  // guest 0x821878B0

}  // namespace game::online
