// The title, the attract showcase and the picture sequence.
#include "game/flow/attract_modes.h"

namespace game::flow {

GUEST_PENDING_AT(0x821D1678, PickAttractEntry, (int32_t entry), entry);
GUEST_PENDING_AT(0x821D1A50, ClearDemoCursorsA, ());
GUEST_PENDING_AT(0x821D3620, ShuffleDemoCursorB, ());

}  // namespace game::flow
