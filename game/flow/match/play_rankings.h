// The play record's rankings (by win rate, by usage) and the pick of a
// character weighted by usage.
#pragma once

#include <cstdint>

#include "game/flow/play_record.h"
#include "guest/kit.h"

namespace game::flow {

// The entry of rank `rank` by win rate in match kind `kind` (0 or 1).
void GetWinRateRankEntry(GuestPtr<PlayRecord> record, GuestPtr<RankEntryRecord> out, int32_t kind,
                         int32_t rank);  // guest 0x8216E2F8
// The entry of rank `rank` by share of all plays.
void GetUsageRankEntry(GuestPtr<PlayRecord> record, GuestPtr<RankEntryRecord> out, int32_t rank);  // guest 0x8216E558
// A character code drawn by usage share (or, with `inverse`, by its inverse);
// 0 when nothing has been played or no character is unlocked.
int32_t PickCharacterByUsage(GuestPtr<PlayRecord> record, int32_t inverse);  // guest 0x8216E828

}  // namespace game::flow
