// The shared readers of the game's hold words.
#include "game/fight/game_state_fields.h"

namespace game::fight {

GUEST_PENDING_AT(0x821D6398, GetFieldAt32, (GuestAddress record), record);
GUEST_PENDING(GetFieldAt40, (GuestAddress record), record);

// Asked by the fighter conditions.
GUEST_PENDING_AT(0x821D8220, IsFinalMatchReached, ());
GUEST_PENDING_AT(0x821D8298, GetGameStateField, ());

}  // namespace game::fight
