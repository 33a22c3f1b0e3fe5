// The game-data endpoint and the online net match.
#include "game/online/session/game_data.h"

#include <cstring>

#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"

namespace game::online {

namespace {

GuestAddress ListenerOf(GuestPtr<GameDataEndpoint> endpoint) { return endpoint.Address() + kGameDataListenerOffset; }

GuestAddress EndpointClass() {
    return platform::WriteClassTable(image::kGameDataEndpointClass,
                                     {GUEST_ADDRESS_OF(DeleteGameDataEndpoint), GUEST_ADDRESS_OF(SendGameData)});
}

GuestAddress GameDataListenerClass() {
    const GuestAddress ignore = GUEST_ADDRESS_OF(IgnoreListenerCall);
    return platform::WriteClassTable(
        image::kGameDataListenerClass,
        {ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, GUEST_ADDRESS_OF(ReceiveGameData)});
}

GuestAddress OnlineNetMatchClass() {
    return platform::WriteClassTable(image::kOnlineNetMatchClass,
                                     {GUEST_ADDRESS_OF(OnNetMatchLinkEvent), GUEST_ADDRESS_OF(DeleteOnlineNetMatch)});
}

}  // namespace

GuestAddress OnlineListenerBaseClass() {
    const GuestAddress ignore = GUEST_ADDRESS_OF(IgnoreListenerCall);
    return platform::WriteClassTable(kListenerBaseClass,
                                     {ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore});
}

void IgnoreListenerCall(GuestAddress) {}
GUEST_ROUTINE(IgnoreListenerCall);

GuestAddress ConstructGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint) {
    InitReceiveQueue(GuestPtr<ReceiveQueue>(endpoint.Address()));
    endpoint->listenerClass = OnlineListenerBaseClass();
    endpoint->queue.classWord = EndpointClass();
    endpoint->listenerClass = GameDataListenerClass();
    // With no manager yet there is no list to join (every manager entry does
    // nothing for manager 0).
    GuestAddress manager = GetOnlineManager();
    if (manager != 0) ToggleValueInList(manager, ListenerOf(endpoint));
    return endpoint.Address();
}
GUEST_ROUTINE_AT(0x82188D28, ConstructGameDataEndpoint);

void DestroyGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint) {
    endpoint->queue.classWord = EndpointClass();
    endpoint->listenerClass = GameDataListenerClass();
    GuestAddress manager = GetOnlineManager();
    if (manager != 0) RemoveValueFromList(manager, ListenerOf(endpoint));
    endpoint->listenerClass = OnlineListenerBaseClass();
    ReleaseReceiveQueue(GuestPtr<ReceiveQueue>(endpoint.Address()));
}
GUEST_ROUTINE_AT(0x82188D98, DestroyGameDataEndpoint);

void SendGameData(GuestPtr<GameDataEndpoint>, GuestAddress data, uint32_t length) {
    // The datagram is built in room for the tag and one queued message; a
    // longer packet would be refused by every receiver, so it is not sent.
    if (length > kGameDataMaxPayload) return;
    GuestStackFrame frame(kGameDataTagBytes + kGameDataMaxPayload);
    GuestAddress datagram = frame.Take(kGameDataTagBytes + kGameDataMaxPayload);
    std::memcpy(HostPtr(datagram), kGameDataTag, kGameDataTagBytes);
    if (length != 0) std::memmove(HostPtr(datagram + kGameDataTagBytes), HostPtr(data), length);
    CallRegistered<&SendToOnlinePeer>(GetOnlineManager(), datagram, kGameDataTagBytes + length);
}
GUEST_ROUTINE_AT(0x82188E08, SendGameData);

void ReceiveGameData(GuestAddress listener, GuestAddress, GuestAddress data, uint32_t length) {
    // The tag is compared only once its four bytes are known to be there, and
    // a payload that does not fit the staging message is dropped whole.
    if (length < kGameDataTagBytes || length - kGameDataTagBytes > kGameDataMaxPayload) return;
    if (std::memcmp(HostPtr(data), kGameDataTag, kGameDataTagBytes) != 0) return;
    GuestPtr<GameDataEndpoint> endpoint(listener - kGameDataListenerOffset);
    uint32_t payload = length - kGameDataTagBytes;
    endpoint->staging.length = static_cast<int32_t>(payload);
    if (payload != 0) std::memmove(endpoint->staging.data, HostPtr(data + kGameDataTagBytes), payload);
    PostReceived(GuestPtr<ReceiveQueue>(endpoint.Address()),
                 GuestPtr<ReceivedMessage>(endpoint.Address() + offsetof(GameDataEndpoint, staging)));
}
GUEST_ROUTINE_AT(0x82188E68, ReceiveGameData);

GuestAddress CreateOnlineNetMatch(GuestAddress block, int32_t localSide) {
    GuestAddress endpoint = platform::OperatorNew(sizeof(GameDataEndpoint));
    if (endpoint != 0) endpoint = ConstructGameDataEndpoint(GuestPtr<GameDataEndpoint>(endpoint));
    online::ConstructPeerLinkPair(block, endpoint, kOnlineNetMatchRate);
    GuestPtr<NetMatch> match(block);
    match->matchStarted = 0;
    match->classWord = OnlineNetMatchClass();
    // The remote slot's link is the active one.
    CreateNetMatchLinks(match, 0, localSide != 0 ? 1 : 0);
    CreateNetMatchLinks(match, 1, localSide != 1 ? 1 : 0);
    return block;
}
GUEST_ROUTINE_AT(0x82188EF0, CreateOnlineNetMatch);

GuestAddress DeleteGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint, uint32_t flags) {
    DestroyGameDataEndpoint(endpoint);
    if (flags & 1) platform::OperatorDelete(endpoint.Address());
    return endpoint.Address();
}
GUEST_ROUTINE_AT(0x82188F90, DeleteGameDataEndpoint);

GuestAddress DeleteOnlineNetMatch(GuestPtr<NetMatch> match, uint32_t flags) {
    match->classWord = OnlineNetMatchClass();
    DestroyNetMatch(match);
    if (flags & 1) platform::OperatorDelete(match.Address());
    return match.Address();
}
GUEST_ROUTINE_AT(0x82188FE0, DeleteOnlineNetMatch);

void ReportLinkPeerLost(int32_t linkIndex) {
    GuestAddress manager = GetOnlineManager();
    GuestPtr<SessionRecord> record(GetSessionRecord(manager));
    if (!record || linkIndex < 0 || static_cast<uint32_t>(linkIndex) >= PeerCount(*record)) return;
    GuestPtr<PeerEntry> entry = PeerAt(*record, static_cast<uint32_t>(linkIndex));
    if (entry) BroadcastPeerLost(manager, entry.Address());
}
GUEST_ROUTINE_AT(0x82189038, ReportLinkPeerLost);

void OnNetMatchLinkEvent(GuestPtr<NetMatch> match, GuestPtr<LinkEvent> event, int32_t linkIndex) {
    uint32_t kind = event->kind;
    if (kind == kEventConnectTimeout || kind == kEventLost) ReportLinkPeerLost(linkIndex);
    if (kind == kEventAllConnected) match->matchStarted = 1;
    DispatchLinkEvent(match, event, linkIndex);
}
GUEST_ROUTINE_AT(0x82189080, OnNetMatchLinkEvent);

}  // namespace game::online
