// Model-instance records.
#include "game/render/model_instance.h"

namespace game::render {

void ClearRecord56(GuestAddress record) {
    for (uint32_t offset = 0; offset < kModelInstanceRecordSize; offset += 4) Store32(record + offset, 0);
}
GUEST_ROUTINE_AT(0x821F2E90, ClearRecord56);

GUEST_PENDING_AT(0x821F5538, DestroyModelInstance, (GuestAddress record), record);

GUEST_PENDING(CreateModelInstance, (GuestAddress instance, GuestAddress data, uint32_t options), instance, data,
              options);

// ---- reached by the fighter data loading ----
GUEST_PENDING_AT(0x821F2EC8, GetHeaderWord8, (GuestAddress instance), instance);
GUEST_PENDING_AT(0x821F2EE8, GetHeaderDataPointer, (GuestAddress instance), instance);

GUEST_PENDING_AT(0x822086B8, ApplyObjectTypeHandlers, (GuestAddress container, uint32_t value), container, value);

}  // namespace game::render
