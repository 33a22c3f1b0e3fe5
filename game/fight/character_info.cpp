// Per-character lookups.
#include "game/fight/character_info.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C5010, GetCharacterModeValue, (int32_t id, int32_t index), id, index);
GUEST_PENDING_AT(0x821C5168, UpdateFighterStateFlags, (GuestAddress fighter, int32_t character, int32_t variant),
                 fighter, character, variant);

}  // namespace game::fight
