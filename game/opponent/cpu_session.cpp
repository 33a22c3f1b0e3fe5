// The computer opponent's module set-up.
#include "game/opponent/cpu_session.h"

namespace game::opponent {

GUEST_PENDING_AT(0x820F5E38, ResetCpuForSession, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x820FF500, InitCpuModule, (GuestAddress parent), parent);

// Reached by the fighters' post step.
GUEST_PENDING_AT(0x820FC750, StepCpuController, (GuestAddress controller, GuestAddress fighter), controller, fighter);

}  // namespace game::opponent
