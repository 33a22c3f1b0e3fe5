#include "game/fight/collision_parts.h"

namespace game::fight {

GUEST_PENDING_AT(0x8215BC48, SetPartFlagById, (GuestAddress partBlock, int32_t partId, int32_t on), partBlock, partId,
                 on);
GUEST_PENDING_AT(0x8215BC88, SetPartFlagsByMask, (GuestAddress partBlock, uint64_t mask), partBlock, mask);

}  // namespace game::fight
