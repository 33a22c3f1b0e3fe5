// The computer opponent's module set-up.
#include "game/opponent/cpu_session.h"

namespace game::opponent {

GUEST_PENDING_AT(0x820F5E38, ResetCpuForSession, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x820FF500, InitCpuModule, (GuestAddress parent), parent);

// Reached by the fighters' post step.
GUEST_PENDING_AT(0x820FC750, StepCpuController, (GuestAddress controller, GuestAddress fighter), controller, fighter);

// ---- reached by the match start and the scene task (not built yet) ----
GUEST_PENDING_AT(0x820F34A8, SetCpuLevel, (GuestAddress record, int32_t level), record, level);
GUEST_PENDING_AT(0x820F3560, SelectCpuBehaviourSet, (GuestAddress record, int32_t set), record, set);
GUEST_PENDING_AT(0x820F5E30, SetCpuRecordWord, (GuestAddress record, int32_t word), record, word);
GUEST_PENDING_AT(0x820FBCD8, SetupCpuOpponent, (GuestAddress fighter, int32_t argument), fighter, argument);

}  // namespace game::opponent
