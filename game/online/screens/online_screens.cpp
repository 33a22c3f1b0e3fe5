// The lobby screens' entry points.
#include "game/online/screens/online_screens.h"

namespace game::online {

GUEST_PENDING_AT(0x82191CE0, ClearRecentIds, ());
GUEST_PENDING_AT(0x82191560, ShutdownMovieService, ());
GUEST_PENDING_AT(0x82196538, InitNamePlate,
                 (GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                  GuestAddress peer),
                 node, entry, floats, block, flag, peer);

GUEST_PENDING_AT(0x82192960, InitMessageDialog,
                 (GuestAddress node, GuestAddress padRecord, int32_t kind, int32_t extra), node, padRecord, kind, extra);
GUEST_PENDING_AT(0x82194580, InitLeaderboardBrowser,
                 (GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData, int32_t flag), node,
                 result, user, residentData, flag);

}  // namespace game::online
