// The two arrays of per-character cycle counters of the object-control block
// (one byte per character index 0..32) and their resets.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "game/fight/objects/object_control.h"

namespace game::fight {

struct FighterRecord;

inline constexpr GuestAddress kCycleCountersA =
    kObjectControlBlockAddress + offsetof(ObjectControlBlock, cycleCountersA);
inline constexpr uint32_t kCycleCounterCount = 33;
// Successive calls answer 1, 2, ..., limit, 1, ...; the limits are the image's
// tables in g_objectImageData (object_control.h).

// ResetCycleCountersA, ResetCycleCountersB: in the fight door (game/doors/fight.h), which lower rooms call them
// through.

// Asked by the fighter conditions 1000 and 1001: the next value of the
// fighter's character counter of array A / B (the stored count plus one).
int32_t NextCycleCountA(GuestPtr<FighterRecord> fighter);
int32_t NextCycleCountB(GuestPtr<FighterRecord> fighter);

}  // namespace game::fight
