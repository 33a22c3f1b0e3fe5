// The buffer slots of the character models shown outside a fight.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// The four 120-byte slot records; each holds a model instance at +64.
inline constexpr GuestAddress kBufferSlotsAddress = 0x8257DB18;
inline constexpr uint32_t kBufferSlotSize = 120;
inline constexpr uint32_t kBufferSlotCount = 4;
inline constexpr uint32_t kBufferSlotModelInstanceOffset = 64;

// The slot record's constructor; answers the record.
GuestAddress InitBufferSlot(GuestAddress slot);  // guest 0x821C9F70

// ---- reached by the front end's release routines ----
// Asks the task to end and clears the owner word of each of the four buffer
// slots it owns.
void ReleaseBufferSlot(GuestAddress task);  // guest 0x821C5800

}  // namespace game::fight
