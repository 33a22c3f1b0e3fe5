// The online manager.
#include "game/online/online_manager.h"

namespace game::online {

GUEST_PENDING_AT(0x82187B58, GetOnlineManager, ());
GUEST_PENDING_AT(0x82187CA0, ClearManagerWords, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82188648, FindOnlinePeerRecord, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82188990, UpdateOnlineManager, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82191CE0, ClearRecentIds, ());

GUEST_PENDING_AT(0x82191560, ShutdownMovieService, ());

}  // namespace game::online
