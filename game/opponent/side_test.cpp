// Geometry helpers of the computer opponent.
#include "game/opponent/side_test.h"

namespace game::opponent {

GUEST_PENDING_AT(0x820FEF70, IsLeftOfLineFromView, (GuestAddress a, GuestAddress b), a, b);
GUEST_PENDING(MeasureFighterBodyBottom, (GuestAddress fighter), fighter);
GUEST_PENDING(MeasureFighterBodyTop, (GuestAddress fighter), fighter);
GUEST_PENDING(FracF, (float x), x);
GUEST_PENDING(StoreFighterRootPosition, (GuestAddress fighter), fighter);

}  // namespace game::opponent
