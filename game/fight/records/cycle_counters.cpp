#include "game/fight/records/cycle_counters.h"

#include <cstring>

#include "game/fight/objects/object_control.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::fight {

void ResetCycleCountersA() { std::memset(HostPtr(kCycleCountersA), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DEF8, ResetCycleCountersA);

void ResetCycleCountersB() { std::memset(HostPtr(kObjectControlBlockAddress), 0, kCycleCounterCount); }
GUEST_ROUTINE_AT(0x8218DF68, ResetCycleCountersB);

namespace {

int32_t NextCycleCount(GuestAddress counters, const uint8_t* limits, GuestPtr<FighterRecord> fighter) {
    const int32_t k = fighter->colourA;
    // A character index outside the 33 counters would count a byte of the
    // neighbouring record: it counts nothing here and answers 1.
    if (k < 0 || k >= static_cast<int32_t>(kCycleCounterCount)) {
        ZUK_LOG_WARN("game", "cycle counter of character index {} does not exist", k);
        return 1;
    }
    const int32_t v = Load8(counters + static_cast<uint32_t>(k)) + 1;
    Store8(counters + static_cast<uint32_t>(k), static_cast<uint8_t>(v < limits[k] ? v : 0));
    return v;
}

}  // namespace

int32_t NextCycleCountA(GuestPtr<FighterRecord> fighter) {
    return NextCycleCount(kCycleCountersA, g_objectImageData.cycleLimitsA, fighter);
}
GUEST_ROUTINE(NextCycleCountA);

int32_t NextCycleCountB(GuestPtr<FighterRecord> fighter) {
    return NextCycleCount(kObjectControlBlockAddress, g_objectImageData.cycleLimitsB, fighter);
}
GUEST_ROUTINE(NextCycleCountB);

}  // namespace game::fight
