// Slot value tables: a motion reference, a presence mask and float values.
#pragma once

#include "guest/kit.h"

namespace game::fight {

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Guest addresses of the slot value tables' routine tables in the game image
// (the base class's and the motion layers'), filled by the image loader or a
// test; 0 until then.
struct SlotValueImageData {
    GuestAddress baseRoutineTable;
    GuestAddress motionLayerRoutineTable;
};
inline SlotValueImageData g_slotValueImageData{};

}  // namespace game::fight
