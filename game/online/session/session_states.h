// The online context's construction, its session records and the state
// routines from the host lobby to the match and the session's deletion.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::online {

void ResetOnlineAsyncBlock(GuestAddress context);
uint32_t OnlineAsyncResult(GuestAddress context);
// Sends a keep-alive; 0 when the peer stayed silent too long and was dropped.
uint32_t PingPeer(GuestAddress context, GuestAddress entry);  // guest 0x82185B10
void KeepAlive(GuestAddress context);                         // guest 0x82185E30

uint32_t RunHostLobbyState(GuestAddress context);                                 // guest 0x82185EF8
uint32_t RunJoinWaitState(GuestAddress context);                                  // guest 0x82186070
uint32_t RunSessionStartState(GuestAddress context);                              // guest 0x82186150
uint32_t RunHostHandshakeState(GuestAddress context);                             // guest 0x82186240
uint32_t RunRegistrationState(GuestAddress context);                              // guest 0x82186338
uint32_t RunRegisteredState(GuestAddress context);                                // guest 0x821865F0
uint32_t RunMatchState(GuestAddress context);                                     // guest 0x82186718
GuestAddress FindSessionRecord(GuestAddress context, GuestAddress sessionId);     // guest 0x82186828
GuestAddress ConstructOnlineContext(GuestAddress context, GuestAddress manager);  // guest 0x82186880
void RemoveSessionRecord(GuestAddress context, GuestAddress record);              // guest 0x82186C50
uint32_t RunDeleteState(GuestAddress context);                                    // guest 0x82186CE0
void ClearSessionRecords(GuestAddress context);                                   // guest 0x82186DE8

}  // namespace game::online
