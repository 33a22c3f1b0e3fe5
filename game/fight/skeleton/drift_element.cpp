// The drift element task.
#include "game/fight/skeleton/drift_element.h"

namespace game::fight {

GUEST_PENDING_AT(0x821675C0, SpawnDriftTask,
                 (GuestAddress holder, int32_t index, GuestAddress first, GuestAddress second,
                  GuestAddress description, int32_t count, GuestAddress anchor, int32_t flag),
                 holder, index, first, second, description, count, anchor, flag);

}  // namespace game::fight
