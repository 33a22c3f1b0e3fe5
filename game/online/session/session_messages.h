// Session messages: the bare and join messages sent, the receiver, its checks
// and the handlers of the join request, the start and the ready message.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::online {

// Sends a bare message of `kind` to the address word `address`.
uint32_t SendSessionKind(GuestAddress context, uint32_t kind, uint32_t address, uint32_t dropOnFailure);
// Sends the kind-1 join request of the acting user to the address word `address`.
uint32_t SendJoinRequest(GuestAddress context, uint32_t address);
uint32_t SendVoiceToPeers(GuestAddress context);                                      // guest 0x821856A8
void HandleJoinRequest(GuestAddress context, GuestAddress message, uint32_t source);  // guest 0x821857A0
void HandleStart(GuestAddress context, GuestAddress message, uint32_t source);        // guest 0x82185990
void HandleReady(GuestAddress context, GuestAddress message, uint32_t source);        // guest 0x82185A18
// At most kDatagramsPerFrame datagrams per call.
void ReceiveSessionMessages(GuestAddress context);  // guest 0x82185C60
// Checks one received datagram (buffer of kMessageReceiveBytes, `length`
// bytes received from `sourcePort`/`source`): its kind when it may be
// handled, else 0 (a malformed one is logged once). For kind 8 the voice
// byte count is stored at kVoiceCountOffset.
uint32_t CheckSessionMessage(GuestAddress context, GuestAddress buffer, int32_t length, uint32_t sourcePort,
                             uint32_t source);
// Hands a checked message to its kind's handler.
void HandleSessionMessage(GuestAddress context, GuestAddress buffer, uint32_t kind, uint32_t source);

}  // namespace game::online
