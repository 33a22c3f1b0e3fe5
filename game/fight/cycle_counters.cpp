#include "game/fight/cycle_counters.h"

#include <cstring>

#include "game/fight/fighter_records.h"

namespace game::fight {

void ResetCycleCountersA() { std::memset(HostPtr(kCycleCountersA), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DEF8, ResetCycleCountersA);

void ResetCycleCountersB() { std::memset(HostPtr(kCycleCountersB), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DF68, ResetCycleCountersB);

// Asked by the fighter conditions.
GUEST_PENDING(NextCycleCountA, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING(NextCycleCountB, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight
