// Unlocks and progress.
#include "game/progress/session.h"

namespace game::progress {

GUEST_PENDING_AT(0x821DD730, ResetProgressForSession, ());
GUEST_PENDING_AT(0x821DD7A0, RequestModeSixteen, (int32_t code), code);
GUEST_PENDING_AT(0x821DDE38, ClearStateFlag1AA, ());
GUEST_PENDING_AT(0x821DFE08, ClearModeWord1560, ());

}  // namespace game::progress
