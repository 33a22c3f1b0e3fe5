#include "game/fight/fighter_damage.h"

namespace game::fight {

GUEST_PENDING_AT(0x821CA9D0, ApplyPendingDamage, (GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble),
                 fighter, percent, rumble);

}  // namespace game::fight
