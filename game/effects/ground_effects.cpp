// Ground effects.
#include "game/effects/ground_effects.h"

namespace game::effects {

// Reached by the fighters' post step.
GUEST_PENDING_AT(0x82122F18, EmitFighterGroundEffect, (GuestAddress fighter), fighter);
// Reached by the stage ground.
GUEST_PENDING_AT(0x821233A0, SpawnGroundImpactEffects, (GuestPtr<fight::FighterRecord> fighter), fighter);

}  // namespace game::effects
