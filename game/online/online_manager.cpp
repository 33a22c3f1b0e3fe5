// The online manager.
#include "game/online/online_manager.h"

namespace game::online {

GUEST_PENDING_AT(0x82187B58, GetOnlineManager, ());
GUEST_PENDING_AT(0x82187CA0, ClearManagerWords, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82188648, FindOnlinePeerRecord, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82188990, UpdateOnlineManager, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82191CE0, ClearRecentIds, ());
GUEST_PENDING_AT(0x82192960, InitMessageDialog,
                 (GuestAddress node, GuestAddress padRecord, int32_t kind, int32_t extra), node, padRecord, kind, extra);
GUEST_PENDING_AT(0x82194580, InitLeaderboardBrowser,
                 (GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData, int32_t flag), node,
                 result, user, residentData, flag);

GUEST_PENDING_AT(0x82191560, ShutdownMovieService, ());

// ---- reached by the match start and the scene task (not built yet) ----
GUEST_PENDING_AT(0x82187C00, HasSessionOpponent, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82187BC8, GetSessionRecord, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82187BD8, IsLocalSessionHost, (GuestAddress manager), manager);
GUEST_PENDING_AT(0x82187C40, IsSessionPeerEntry, (GuestAddress manager, GuestAddress peer), manager, peer);
GUEST_PENDING_AT(0x82188EF0, CreateOnlineNetMatch, (GuestAddress block, int32_t localSide), block, localSide);
GUEST_PENDING_AT(0x82196538, InitNamePlate,
                 (GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                  GuestAddress peer),
                 node, entry, floats, block, flag, peer);

}  // namespace game::online
