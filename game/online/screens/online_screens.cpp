// The lobby screens' entry points.
#include "game/online/screens/online_screens.h"

namespace game::online {

// ---- reached by the menu hub (not built yet) ----
GUEST_PENDING_AT(0x8218BF28, StartSceneSubScreen,
                 (GuestAddress parent, int32_t a, int32_t b, GuestAddress scratch, uint32_t scratchSize,
                  GuestAddress padRecord, GuestAddress result, GuestAddress record, int32_t c, int32_t d, int32_t e),
                 parent, a, b, scratch, scratchSize, padRecord, result, record, c, d, e);

}  // namespace game::online
