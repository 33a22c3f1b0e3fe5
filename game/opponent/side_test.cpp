// Geometry helpers of the computer opponent.
#include "game/opponent/side_test.h"

namespace game::opponent {

GUEST_PENDING_AT(0x820FEF70, IsLeftOfLineFromView, (GuestAddress a, GuestAddress b), a, b);

}  // namespace game::opponent
