// Fighter resets.
#include "game/fight/fighter_reset.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C2E90, ClearFighterSoundRequest, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C3F68, ClearGameStateShort10, ());

}  // namespace game::fight
