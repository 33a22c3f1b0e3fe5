#include "kit/neighbours.h"

namespace kit_test::pending_area {

GUEST_PENDING(ReadSlot, (GuestPtr<SlotPair> pair, int32_t index), pair, index);
GUEST_PENDING_AT(0x82100400, OpenSlotFile, (uint32_t index, float weight), index, weight);
GUEST_PENDING(ResetSlots, ());

#include "kit/neighbour_caller.inc"

}  // namespace kit_test::pending_area

namespace kit_test::written_area {

int32_t ReadSlot(GuestPtr<SlotPair> pair, int32_t index) { return pair->slots[index & 1]; }
GUEST_ROUTINE(ReadSlot);

uint32_t OpenSlotFile(uint32_t index, float weight) { return index + static_cast<uint32_t>(weight * 100.0f); }
GUEST_ROUTINE_AT(0x82100408, OpenSlotFile);

#include "kit/neighbour_caller.inc"

}  // namespace kit_test::written_area
