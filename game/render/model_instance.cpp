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

}  // namespace game::render
