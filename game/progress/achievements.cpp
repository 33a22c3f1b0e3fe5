#include "game/progress/achievements.h"

namespace game::progress {

GUEST_PENDING_AT(0x821E2FD0, SetBaseObjectVtable, (GuestAddress object), object);

}  // namespace game::progress
