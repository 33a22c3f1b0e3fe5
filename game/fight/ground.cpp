// The stage ground.
#include "game/fight/ground.h"

namespace game::fight {

GUEST_PENDING_AT(0x82125860, GetGroundPlane,
                 (float x, float z, GuestPtr<framework::Float4> plane, int32_t mode, GuestAddress kind), x, z, plane,
                 mode, kind);

}  // namespace game::fight
