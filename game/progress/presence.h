// The signed-in users' presence, handed to the user-context service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

inline constexpr GuestAddress kPresenceValuesAddress = 0x825A1234;  // the value last set for each user slot
inline constexpr uint32_t kPresenceContextId = 0x8001;
inline constexpr int kUserSlots = 4;
// Hands each signed-in user's presence to the user-context service: non-zero
// `activeOnly` skips the mode rules and sets the active user only; the other
// signed-in users get 1 when `othersShown` is non-zero, else 0. Only the user
// slots 0..3 are ever set. Returns the active user index.
int32_t UpdateUserPresenceContexts(int32_t activeOnly, int32_t othersShown);  // guest 0x821D9620

}  // namespace game::progress
