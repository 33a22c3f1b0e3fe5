// The practice record of the match (the match record at 0x825659B0) and the
// routines that keep it.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

inline constexpr GuestAddress kMatchRecordAddress = 0x825659B0;

// Resets the match record for a new game mode; also sets scene kind 3. Also
// called InitPracticeModeState.
void ResetMatchRecord(GuestAddress record);  // guest 0x821094B8
// Steps the match record by one frame. Also called UpdatePracticeMode.
void UpdateMatchRecord(GuestAddress record);  // guest 0x82109DD0

}  // namespace game::fight
