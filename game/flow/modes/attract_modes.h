// The title, the attract showcase and their demo cursors; the picture
// sequence. Routines of the mode tasks that other parts of the flow call.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Chooses the attract entry (`ModeControl` +0x62); -1 picks one.
void PickAttractEntry(int32_t entry);  // guest 0x821D1678
// Clears demo cursor A; answers the address of its second word.
GuestAddress ClearDemoCursorsA();  // guest 0x821D1A50
// Starts demo cursor B at a random character.
void ShuffleDemoCursorB();  // guest 0x821D3620

}  // namespace game::flow
