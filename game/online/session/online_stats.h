// The online statistics object: the player's figures and the leaderboards
// read and written through the platform's statistics service.
#pragma once

#include "guest/kit.h"

namespace game::online {

inline constexpr uint32_t kOnlineStatsBytes = 0x20060;

// Builds the statistics object for the manager and its context.
GuestAddress ConstructOnlineStats(GuestAddress stats, GuestAddress manager, GuestAddress context);  // guest 0x821896D8

}  // namespace game::online
