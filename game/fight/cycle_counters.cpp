#include "game/fight/cycle_counters.h"

#include <cstring>

namespace game::fight {

void ResetCycleCountersA() { std::memset(HostPtr(kCycleCountersA), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DEF8, ResetCycleCountersA);

void ResetCycleCountersB() { std::memset(HostPtr(kCycleCountersB), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DF68, ResetCycleCountersB);

}  // namespace game::fight
