// Growable lists of 32-bit values kept at +4..+12 of their owner (the online
// manager's listeners).
#pragma once

#include "guest/kit.h"

namespace game::online {

// Removes the first occurrence of the value, or appends it when absent.
void ToggleValueInList(GuestAddress owner, uint32_t value);    // guest 0x82188070
void RemoveValueFromList(GuestAddress owner, uint32_t value);  // guest 0x82187FF8

}  // namespace game::online
