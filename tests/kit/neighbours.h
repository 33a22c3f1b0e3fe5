// Two small areas for the tests of routines that are not written yet. In one
// the neighbour a caller needs is still pending, in the other it is written;
// the caller's text is the same in both (neighbour_caller.inc).
#pragma once

#include "guest/kit.h"

namespace kit_test {
using namespace ::guest;

struct SlotPair {
    be<int32_t> slots[2];  // +0x0
};
static_assert(sizeof(SlotPair) == 8);

}  // namespace kit_test

namespace kit_test::pending_area {

// Reads one slot of a pair (pending: its console address is unknown).
int32_t ReadSlot(GuestPtr<SlotPair> pair, int32_t index);
// Opens a slot's file (pending, at its console address).
uint32_t OpenSlotFile(uint32_t index, float weight);
// Clears every slot (pending; no arguments, no result).
void ResetSlots();

// The caller: adds both slots of a pair.
int32_t SumOfSlots(GuestPtr<SlotPair> pair);

}  // namespace kit_test::pending_area

namespace kit_test::written_area {

// Reads one slot of a pair (written).
int32_t ReadSlot(GuestPtr<SlotPair> pair, int32_t index);
// Opens a slot's file (written, at its console address).
uint32_t OpenSlotFile(uint32_t index, float weight);

// The caller: adds both slots of a pair.
int32_t SumOfSlots(GuestPtr<SlotPair> pair);

}  // namespace kit_test::written_area
