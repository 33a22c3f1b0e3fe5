// Effect globals.
#include "game/effects/effect_globals.h"

namespace game::effects {

GUEST_PENDING_AT(0x82121C98, CheckGameStateForEffects, ());

}  // namespace game::effects
