// The fighters' object lists.
#include "game/fight/object_lists.h"

namespace game::fight {

GUEST_PENDING_AT(0x8210DDB8, ClearObjectListFlags, ());

}  // namespace game::fight
