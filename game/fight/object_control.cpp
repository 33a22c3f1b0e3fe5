// Object control.
#include "game/fight/object_control.h"

namespace game::fight {

GUEST_PENDING_AT(0x8218DFE8, InitObjectControl, ());

}  // namespace game::fight
