#include "game/fight/fighter_damage.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C8F80, RumbleForDamage, (GuestPtr<FighterRecord> fighter, int32_t kind, float amount), fighter,
                 kind, amount);
GUEST_PENDING_AT(0x821CA9D0, ApplyPendingDamage, (GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble),
                 fighter, percent, rumble);

}  // namespace game::fight
