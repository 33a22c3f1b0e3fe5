// The game-data endpoint of an online fight and the online net match that
// owns it. The endpoint is the net match's ReceiveQueue and at the same time
// an online listener: the packets its links send go to every other console of
// the session on port 1001, each behind a 4-byte tag, and the tagged data the
// context's port-1001 receiver broadcasts to the listeners is queued for the
// match. The online net match tells the manager of peers its links lost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/online/net/net_match.h"
#include "game/online/net/receive_queue.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

struct LinkEvent;

// Every game-data datagram begins with these four bytes: 0x0A, then "kt4".
inline constexpr uint8_t kGameDataTag[4] = {0x0A, 'k', 't', '4'};
inline constexpr uint32_t kGameDataTagBytes = 4;
inline constexpr uint32_t kGameDataMaxPayload = kMessageBytes;  // 512
inline constexpr uint32_t kOnlineNetMatchRate = 60;
inline constexpr uint32_t kListenerSlots = 10;

struct GameDataEndpoint {
    ReceiveQueue queue;          // +0x0000  its class word is the endpoint's
    be<uint32_t> listenerClass;  // +0x42B8  the listener sub-object
    ReceivedMessage staging;     // +0x42BC  the datagram being queued
};
static_assert(offsetof(GameDataEndpoint, listenerClass) == 17080);
static_assert(offsetof(GameDataEndpoint, staging) == 17084);
static_assert(offsetof(GameDataEndpoint, staging) + offsetof(ReceivedMessage, length) == 17596);
static_assert(sizeof(GameDataEndpoint) == 17600);
inline constexpr uint32_t kGameDataListenerOffset = offsetof(GameDataEndpoint, listenerClass);

// The base listener's table (kListenerBaseClass): every slot does nothing.
GuestAddress OnlineListenerBaseClass();
// Does nothing: the base listener's answer to every call it does not handle.
void IgnoreListenerCall(GuestAddress listener);

GuestAddress ConstructGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint);  // guest 0x82188D28
void DestroyGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint);            // guest 0x82188D98
// Sends a packet of `length` bytes behind the tag to every other console of
// the session. A packet over 512 bytes is not sent: the receiver would refuse it.
void SendGameData(GuestPtr<GameDataEndpoint> endpoint, GuestAddress data, uint32_t length);  // guest 0x82188E08
// Queues the payload of a tagged datagram of `length` bytes for the match.
// Fewer than 4 bytes, another tag or a payload over 512 bytes: ignored.
void ReceiveGameData(GuestAddress listener, GuestAddress peer, GuestAddress data, uint32_t length);  // 0x82188E68
// Builds the online net match in an 80-byte block for the local slot (0 or 1),
// with its endpoint and the remote slot's link started.
// Also called ConstructOnlineMatchObject.
GuestAddress CreateOnlineNetMatch(GuestAddress block, int32_t localSide);                  // guest 0x82188EF0
GuestAddress DeleteGameDataEndpoint(GuestPtr<GameDataEndpoint> endpoint, uint32_t flags);  // guest 0x82188F90
GuestAddress DeleteOnlineNetMatch(GuestPtr<NetMatch> match, uint32_t flags);               // guest 0x82188FE0
// Tells the manager's listeners that the peer entry numbered `linkIndex` of
// the current session is lost; an index past the entries (a peer already
// dropped) tells nothing.
void ReportLinkPeerLost(int32_t linkIndex);                                                        // guest 0x82189038
void OnNetMatchLinkEvent(GuestPtr<NetMatch> match, GuestPtr<LinkEvent> event, int32_t linkIndex);  // 0x82189080

}  // namespace game::online
