// The lobby screens' entry points.
#include "game/online/screens/online_screens.h"

namespace game::online {

GUEST_PENDING_AT(0x82191CE0, ClearRecentIds, ());
GUEST_PENDING_AT(0x82191560, ShutdownMovieService, ());
GUEST_PENDING_AT(0x82196538, InitNamePlate,
                 (GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                  GuestAddress peer),
                 node, entry, floats, block, flag, peer);

}  // namespace game::online
