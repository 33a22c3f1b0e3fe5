// The online statistics object.
#include "game/online/session/online_stats.h"

namespace game::online {

GUEST_PENDING_AT(0x821896D8, ConstructOnlineStats, (GuestAddress stats, GuestAddress manager, GuestAddress context),
                 stats, manager, context);

}  // namespace game::online
