#include "game/fight/records/fighter_life.h"

namespace game::fight {

GUEST_PENDING_AT(0x821CA6F8, UpdateFighterLife, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821C7878, IsPartUpdateBlocked, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821CAD10, UpdateFighterPartFade, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight
