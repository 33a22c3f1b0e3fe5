// Ground and surface effects.
#include "game/effects/ground_effects.h"

namespace game::effects {

GUEST_PENDING(DistanceToFacePlane, (GuestAddress face, GuestPtr<framework::Float4> point), face, point);
GUEST_PENDING(TestPointGroundKind, (GuestAddress fighter, int32_t point), fighter, point);
GUEST_PENDING(EmitSurfaceEffect, (GuestPtr<framework::Float4> point, int32_t kind, int32_t third, float scale), point,
              kind, third, scale);
GUEST_PENDING(EmitGroundEffectAtPoint, (GuestAddress fighter, int32_t point, int32_t kind), fighter, point, kind);
GUEST_PENDING(SpawnSurfaceEffectAt, (GuestPtr<framework::Float4> position, int32_t count), position, count);
GUEST_PENDING(StartKind4ContactEffect, (GuestAddress fighter), fighter);

// Reached by the fighters' post step.
GUEST_PENDING_AT(0x82122F18, EmitFighterGroundEffect, (GuestAddress fighter), fighter);

}  // namespace game::effects
