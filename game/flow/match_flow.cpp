// The match flow's routines.
#include "game/flow/match_flow.h"

namespace game::flow {

GUEST_PENDING_AT(0x821B0FC8, ClearFightHudWord, ());
GUEST_PENDING_AT(0x821B2A70, AssignPlayerSides, ());
GUEST_PENDING_AT(0x821B7A98, SetMatchPhase, (int32_t phase), phase);
GUEST_PENDING_AT(0x821D3978, UpdateFighterSideCaption, (GuestAddress fighter), fighter);

}  // namespace game::flow
