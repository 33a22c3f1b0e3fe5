// Buffer slots.
#include "game/fight/records/buffer_slot.h"

#include "game/render/model_instance.h"

namespace game::fight {

GuestAddress InitBufferSlot(GuestAddress slot) {
    // The slot's animation controller block, then its model instance.
    Store32(slot + 32, 0);
    Store32(slot + 36, 0);
    Store32(slot + 40, 0);
    StoreFloat(slot + 44, 0.0f);
    StoreFloat(slot + 48, 0.0f);
    StoreFloat(slot + 52, 0.0f);
    StoreFloat(slot + 56, 1.0f);
    render::ClearModelInstance(slot + kBufferSlotModelInstanceOffset);
    return slot;
}
GUEST_ROUTINE_AT(0x821C9F70, InitBufferSlot);

// ---- reached by the front end's release routines ----
GUEST_PENDING_AT(0x821C5800, ReleaseBufferSlot, (GuestAddress task), task);

}  // namespace game::fight
