#include "game/effects/spawned_objects.h"

#include "game/fight/records/fighter_records.h"

namespace game::effects {

// Reached by the object control before the spawned objects are written.
GUEST_PENDING(SpawnObjectAtPoint, (GuestAddress point, GuestAddress position, uint32_t kind), point, position, kind);
GUEST_PENDING(NormaliseOrRandomDirection, (GuestPtr<framework::Float4> vector), vector);
GUEST_PENDING(SpawnObjectBetweenModelPoints, (GuestPtr<fight::FighterRecord> fighter), fighter);

}  // namespace game::effects
