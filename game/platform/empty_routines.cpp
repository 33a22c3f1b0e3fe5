// Empty routines of the platform's interface library.
#include "game/platform/empty_routines.h"

namespace game::platform {

void DoNothing() {}
GUEST_ROUTINE_AT(0x8229A710, DoNothing);

uint32_t ReturnZero() { return 0; }
GUEST_ROUTINE_AT(0x82246CA8, ReturnZero);

}  // namespace game::platform
