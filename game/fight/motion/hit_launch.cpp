#include "game/fight/motion/hit_launch.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C6530, SetHitLaunchVelocity,
                 (GuestPtr<FighterRecord> fighter, GuestAddress reactionVector, int32_t mode, float scale), fighter,
                 reactionVector, mode, scale);
GUEST_PENDING_AT(0x821C89F0, SetHitSpinAxis, (GuestPtr<FighterRecord> fighter, GuestAddress hitData), fighter,
                 hitData);
GUEST_PENDING_AT(0x821CAF78, FreezeFighterRootMatrix, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight
