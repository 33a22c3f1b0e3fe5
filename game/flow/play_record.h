// The play record: play time and per-character counters.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

inline constexpr GuestAddress kPlayRecordAddress = 0x825168B0;

// Advances the record's frame counters.
void TickPlayRecordTime(GuestAddress record);  // guest 0x8216E020
// Counts a side's use of a character in the record.
void CountCharacterSelection(GuestAddress record, int32_t side, int32_t character);  // guest 0x8216E178

}  // namespace game::flow
