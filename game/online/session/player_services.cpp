// Game data sending and the player services.
#include "game/online/session/player_services.h"

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/platform/net_socket.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/online.h"

namespace game::online {

namespace {

constexpr uint16_t kFamilyInet = 2;
constexpr int32_t kAddressBytes = 16;

}  // namespace

void SendToAllPeers(GuestAddress context, GuestAddress data, uint32_t length) {
    if (context == 0) return;
    GuestPtr<OnlineContext> c(context);
    GuestPtr<SessionRecord> record(c->current);
    // A context whose data socket could not be made sends nothing.
    if (!record || PeerCount(*record) < 2 || c->dataSocket == 0) return;
    GuestStackFrame frame(kAddressBytes);
    GuestAddress address = frame.Take(kAddressBytes);
    std::memset(HostPtr(address), 0, kAddressBytes);
    Store16(address, kFamilyInet);
    Store16(address + 2, kGameDataPort);
    for (uint32_t i = 0; i < PeerCount(*record); ++i) {
        GuestPtr<PeerEntry> entry = PeerAt(*record, i);
        if (!entry || entry->local != 0) continue;
        Store32(address + 4, entry->address);
        platform::SendToNetSocket(GuestPtr<platform::NetSocket>(c->dataSocket), data, static_cast<int32_t>(length),
                                  address, kAddressBytes);
    }
}
GUEST_ROUTINE_AT(0x82185B90, SendToAllPeers);

void SendToOnlinePeer(GuestAddress manager, GuestAddress data, uint32_t length) {
    if (manager == 0) return;
    SendToAllPeers(GuestPtr<OnlineManager>(manager)->context, data, length);
}
GUEST_ROUTINE_AT(0x82188698, SendToOnlinePeer);

uint32_t ShowOnlineFriendsUI(GuestAddress manager, uint32_t user) {
    if (manager == 0) return 0;
    uint32_t status = GuestPtr<OnlineManager>(manager)->altFriendsUi != 0 ? xapi::ShowAltFriendsUI(user)
                                                                          : xapi::XamShowFriendsUI(user);
    return status == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821886A0, ShowOnlineFriendsUI);

uint32_t ShowGamerCardForPlayer(GuestAddress manager, uint32_t user, GuestAddress xuid) {
    if (manager == 0) return 0;
    if (user < 4 && Load32(progress::kUserSigninStatesAddress + 4u * user) == 2)
        return xapi::XamShowGamerCardUIForXUID(user, Load64(xuid)) == 0 ? 1 : 0;
    PostOnlineEvent(manager, kEventNotSignedIn);
    return 0;
}
GUEST_ROUTINE_AT(0x82188760, ShowGamerCardForPlayer);

uint32_t IsNetworkCableConnected() { return xapi::GetEthernetLinkStatus() != 0 ? 1 : 0; }
GUEST_ROUTINE_AT(0x821887C0, IsNetworkCableConnected);

}  // namespace game::online
