// The on-screen debug text layer.
#include "game/framework/debug_text.h"

namespace game::framework {

GUEST_PENDING_AT(0x821EACB0, DebugPrint, (GuestAddress format), format);
GUEST_PENDING_AT(0x821EB1A0, DebugTextExtent, (GuestAddress width, GuestAddress height, GuestAddress format), width,
                 height, format);

}  // namespace game::framework
