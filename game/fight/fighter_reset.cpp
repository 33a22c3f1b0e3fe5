// Fighter resets.
#include "game/fight/fighter_reset.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C2E90, ClearFighterSoundRequest, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C2F08, EvaluateFighterRule, (GuestAddress fighter, int32_t rule), fighter, rule);
GUEST_PENDING_AT(0x821C3F68, ClearGameStateShort10, ());
GUEST_PENDING_AT(0x821C54E0, ResetFighterForRound, (GuestAddress fighter, int32_t flag), fighter, flag);

}  // namespace game::fight
