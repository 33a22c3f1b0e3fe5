// The scene flow's door: the routines of game/flow/ that lower rooms call up.
// Each is declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// ---- game/flow/modes/memory_modes.h -------------------------------------------------------------

// The address of entry `index` of a loaded block's offset table: the block
// plus the little-endian word at block + 4 + 4 x |index|. The text file's
// set-up finds its parts through it.
GuestAddress GetLittleEndianTableEntry(GuestAddress block, int32_t index);  // guest 0x821B06B8

}  // namespace game::flow
