#include "game/flow/mode_control.h"

namespace game::flow {

GUEST_PENDING_AT(0x821D0A98, GetModeControlShort60, ());

}  // namespace game::flow
