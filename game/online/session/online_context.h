// The online context: everything one console needs to take part in an
// online session, with the state word that decides what it does each frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/online/session/player_services.h"
#include "game/records/online_match_state.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

inline constexpr uint32_t kOnlineStateCount = 15;

struct OnlineContext {
    be<uint32_t> manager;             // +0x000
    be<uint32_t> state;               // +0x004
    be<uint32_t> kind;                // +0x008  1 quick match, 2 host, 3 list, 4 join, 5 stop
    be<uint32_t> hostRanked;          // +0x00C
    be<int32_t> hostRating;           // +0x010
    uint8_t totalSlots;               // +0x014
    uint8_t privateSlots;             // +0x015
    uint8_t voiceProperty;            // +0x016
    uint8_t pad_017;                  // +0x017
    be<int32_t> context0;             // +0x018
    be<int32_t> property2;            // +0x01C
    be<int32_t> property3;            // +0x020
    be<uint32_t> searchRanked;        // +0x024
    be<int32_t> searchRating;         // +0x028
    be<int32_t> searchRule;           // +0x02C
    uint8_t searchFlag;               // +0x030
    uint8_t pad_031[3];               // +0x031
    be<uint32_t> chosenRecord;        // +0x034
    be<int32_t> scratch;              // +0x038
    be<uint32_t> recordsBegin;        // +0x03C
    be<uint32_t> recordsEnd;          // +0x040
    be<uint32_t> recordsCapacity;     // +0x044
    be<uint32_t> strangerAnswerTick;  // +0x048  tick of the last answer to a non-entry
    be<uint32_t> current;             // +0x04C  current SessionRecord
    be<uint32_t> messageSocket;       // +0x050  port 1000
    be<uint32_t> dataSocket;          // +0x054  port 1001
    be<uint64_t> machineId;           // +0x058
    be<int32_t> handle;               // +0x060  -1 none
    uint8_t started;                  // +0x064
    uint8_t joined;                   // +0x065
    uint8_t sessionId[8];             // +0x066
    uint8_t hostAddress[36];          // +0x06E
    uint8_t keyExchangeKey[16];       // +0x092
    be<uint16_t> strangerAnswered;    // +0x0A2  1 once a join request from a non-entry was answered
    be<uint32_t> hostAddressWord;     // +0x0A4  the translated host address (a joiner's only accepted sender)
    be<uint64_t> nonce;               // +0x0A8
    be<uint32_t> registration;        // +0x0B0
    be<uint32_t> searchBuffer;        // +0x0B4
    uint8_t properties[192];          // +0x0B8
    be<uint32_t> propertyCount;       // +0x178
    uint8_t contexts[24];             // +0x17C
    be<uint32_t> asyncStatus;         // +0x194  997 while pending
    uint8_t async_198[8];             // +0x198
    be<uint32_t> asyncEvent;          // +0x1A0
    uint8_t async_1A4[12];            // +0x1A4
    be<uint32_t> event;               // +0x1B0
    uint8_t phase;                    // +0x1B4
    uint8_t privateFlag;              // +0x1B5
    uint8_t qosListening;             // +0x1B6
    uint8_t qosZero[33];              // +0x1B7
    be<uint32_t> qosResult;           // +0x1D8
    be<uint32_t> joinSent;            // +0x1DC
    be<uint32_t> lastResend;          // +0x1E0  (while searching: the start of the QoS wait)
    be<uint32_t> lastKeepAlive;       // +0x1E4
    be<uint32_t> handshakeStart;      // +0x1E8
    be<uint32_t> voice;               // +0x1EC
};
static_assert(offsetof(OnlineContext, hostRanked) == 12 && offsetof(OnlineContext, totalSlots) == 20);
static_assert(offsetof(OnlineContext, context0) == 24 && offsetof(OnlineContext, searchRanked) == 36);
static_assert(offsetof(OnlineContext, searchFlag) == 48 && offsetof(OnlineContext, chosenRecord) == 52);
static_assert(offsetof(OnlineContext, recordsBegin) == 60 && offsetof(OnlineContext, current) == 76);
static_assert(offsetof(OnlineContext, messageSocket) == 80 && offsetof(OnlineContext, machineId) == 88);
static_assert(offsetof(OnlineContext, handle) == 96 && offsetof(OnlineContext, started) == 100);
static_assert(offsetof(OnlineContext, sessionId) == 102 && offsetof(OnlineContext, hostAddress) == 110);
static_assert(offsetof(OnlineContext, keyExchangeKey) == 146 && offsetof(OnlineContext, hostAddressWord) == 164);
static_assert(offsetof(OnlineContext, nonce) == 168 && offsetof(OnlineContext, registration) == 176);
static_assert(offsetof(OnlineContext, properties) == 184 && offsetof(OnlineContext, propertyCount) == 376);
static_assert(offsetof(OnlineContext, contexts) == 380 && offsetof(OnlineContext, asyncStatus) == 404);
static_assert(offsetof(OnlineContext, asyncEvent) == 416 && offsetof(OnlineContext, event) == 432);
static_assert(offsetof(OnlineContext, phase) == 436 && offsetof(OnlineContext, qosZero) == 439);
static_assert(offsetof(OnlineContext, qosResult) == 472 && offsetof(OnlineContext, joinSent) == 476);
static_assert(offsetof(OnlineContext, handshakeStart) == 488 && offsetof(OnlineContext, voice) == 492);
static_assert(sizeof(OnlineContext) == 496);

// ---- session messages (port 1000) ----
inline constexpr uint16_t kSessionPort = 1000;
inline constexpr uint32_t kMessageJoinRequest = 1;
inline constexpr uint32_t kMessageJoinReply = 2;
inline constexpr uint32_t kMessageStart = 3;
inline constexpr uint32_t kMessageStartAck = 4;
inline constexpr uint32_t kMessageHandshake = 5;
inline constexpr uint32_t kMessageReady = 6;
inline constexpr uint32_t kMessageKeepAlive = 7;
inline constexpr uint32_t kMessageVoice = 8;
inline constexpr uint32_t kMessageHeaderBytes = 12;
inline constexpr uint32_t kMessageBufferBytes = 1290;   // the message, then the voice count
inline constexpr uint32_t kMessageReceiveBytes = 1296;  // the receive buffer
inline constexpr uint32_t kVoiceCountOffset = 1288;     // 16-bit voice byte count, not sent
inline constexpr uint32_t kVoiceMessageMin = 24;
inline constexpr uint32_t kVoiceMessageMax = 1264;
inline constexpr uint32_t kGameDataReceiveBytes = 2048;
inline constexpr uint32_t kDatagramsPerFrame = 64;  // per socket
inline constexpr uint32_t kJoinAnswerIntervalMs = 500;

struct SessionMessageHeader {
    be<uint16_t> size;  // +0x00  bytes after this field in the fixed part
    be<uint16_t> kind;  // +0x02
    uint8_t key[8];     // +0x04  the sender's session id
};
static_assert(offsetof(SessionMessageHeader, kind) == 2 && sizeof(SessionMessageHeader) == kMessageHeaderBytes);

// The size field of a kind (0 for a kind outside 1..8).
uint32_t SessionMessageSize(uint32_t kind);

// ---- the context's operations ----
GuestAddress EmptyStateRoutine(GuestAddress context);                      // guest 0x8218552C
uint32_t DispatchOnlineState(GuestAddress context);                        // guest 0x82184F88
uint32_t EnterQuickMatch(GuestAddress context, GuestAddress settings);     // guest 0x82184FD0
uint32_t EnterHosting(GuestAddress context, GuestAddress settings);        // guest 0x821850A0
uint32_t EnterListSearch(GuestAddress context, GuestAddress settings);     // guest 0x82185140
uint32_t EnterJoinListed(GuestAddress context, GuestAddress block);        // guest 0x821851F8
uint32_t EnterJoinInvited(GuestAddress context, GuestAddress invitation);  // guest 0x82185298
uint32_t EnterLeaving(GuestAddress context);                               // guest 0x82185348
// Writes the state table (image::kOnlineStateTable) and returns it.
GuestAddress OnlineStateTable();

// Also called QueryPeerState.
uint32_t IsEntryTalking(GuestAddress entry);                                        // guest 0x82184268
void InitMessageHeader(GuestAddress message, uint32_t kind);                        // guest 0x82184A00
uint32_t OpenSessionSockets(GuestAddress context);                                  // guest 0x82184A50
void HandleJoinReply(GuestAddress context, GuestAddress message, uint32_t source);  // guest 0x82184B38
void HandleHandshake(GuestAddress context, GuestAddress message, uint32_t source);  // guest 0x82184D18
void HandleKeepAlive(GuestAddress context, GuestAddress message, uint32_t source);  // guest 0x82184D78
void HandleVoice(GuestAddress context, GuestAddress message, uint32_t source);      // guest 0x82184DF0
// At most kDatagramsPerFrame datagrams per call.
void PollGameDataSocket(GuestAddress context);                     // guest 0x82184E70
void DropPeer(GuestAddress context, GuestAddress addressWord);     // guest 0x82184F28
uint32_t LeaveSession(GuestAddress context);                       // guest 0x82185370
uint32_t IsHeadsetPresent(GuestAddress context, uint32_t user);    // guest 0x821854B8
uint32_t IsPeerTalking(GuestAddress context, GuestAddress entry);  // guest 0x821854C0
// The mute list changed: with a current record, the voice re-reads who of the
// session the acting user muted, then runs its frame; its result.
GuestAddress UpdateVoiceIfSession(GuestAddress context);  // guest 0x82185518
// 1 when the voice object initialised; 0 also when the title address never came.
uint32_t StartNetwork(GuestAddress context);  // guest 0x82185530
uint32_t SendSessionMessage(GuestAddress context, GuestAddress message, GuestAddress addressWord,
                            uint32_t dropOnFailure);  // guest 0x821855A0

// ---- the state machine ----
// The asynchronous-operation block (+404): cleared with the context's event
// in it before a platform call, and its final result afterwards.
inline GuestAddress OnlineAsyncBlock(GuestAddress context) { return context + offsetof(OnlineContext, asyncStatus); }

inline constexpr uint32_t kResendIntervalMs = 1000;
inline constexpr uint32_t kKeepAliveIntervalMs = 1000;
inline constexpr uint32_t kPeerSilenceMs = 5000;
inline constexpr uint32_t kJoinTimeoutMs = 10000;
inline constexpr uint32_t kHandshakeTimeoutMs = 10000;
// The registration buffer (+176) begins with the byte count the service
// asked for; its result follows.
inline constexpr uint32_t kRegistrationResultOffset = 4;
// A search asks for at most this many sessions; the QoS wait for them ends
// after kQosTimeoutMs (counted from +480, which the search uses for it).
inline constexpr uint32_t kSearchResultsMax = 10;
inline constexpr uint32_t kQosTimeoutMs = 10000;
inline constexpr uint32_t kRegistrantBytes = 24;

}  // namespace game::online
