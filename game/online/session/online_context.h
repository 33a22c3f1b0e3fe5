// The online context: everything one console needs to take part in an
// online session, with the state word that decides what it does each frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::online {

inline constexpr GuestAddress kOnlineStateTable = 0x8200EFEC;
inline constexpr uint32_t kOnlineStateCount = 15;

struct OnlineContext {
    be<uint32_t> manager;          // +0x000
    be<uint32_t> state;            // +0x004
    be<uint32_t> kind;             // +0x008  1 quick match, 2 host, 3 list, 4 join, 5 stop
    be<uint32_t> hostRanked;       // +0x00C
    be<int32_t> hostRating;        // +0x010
    uint8_t totalSlots;            // +0x014
    uint8_t privateSlots;          // +0x015
    uint8_t voiceProperty;         // +0x016
    uint8_t pad_017;               // +0x017
    be<int32_t> context0;          // +0x018
    be<int32_t> property2;         // +0x01C
    be<int32_t> property3;         // +0x020
    be<uint32_t> searchRanked;     // +0x024
    be<int32_t> searchRating;      // +0x028
    be<int32_t> searchRule;        // +0x02C
    uint8_t searchFlag;            // +0x030
    uint8_t pad_031[3];            // +0x031
    be<uint32_t> chosenRecord;     // +0x034
    be<int32_t> scratch;           // +0x038
    be<uint32_t> recordsBegin;     // +0x03C
    be<uint32_t> recordsEnd;       // +0x040
    be<uint32_t> recordsCapacity;  // +0x044
    be<uint32_t> pad_048;          // +0x048
    be<uint32_t> current;          // +0x04C  current SessionRecord
    be<uint32_t> messageSocket;    // +0x050  port 1000
    be<uint32_t> dataSocket;       // +0x054  port 1001
    be<uint64_t> machineId;        // +0x058
    be<int32_t> handle;            // +0x060  -1 none
    uint8_t started;               // +0x064
    uint8_t joined;                // +0x065
    uint8_t sessionId[8];          // +0x066
    uint8_t hostAddress[36];       // +0x06E
    uint8_t keyExchangeKey[16];    // +0x092
    be<uint16_t> pad_0A2;          // +0x0A2
    be<uint32_t> hostAddressWord;  // +0x0A4  the translated host address (a joiner's only accepted sender)
    be<uint64_t> nonce;            // +0x0A8
    be<uint32_t> registration;     // +0x0B0
    be<uint32_t> searchBuffer;     // +0x0B4
    uint8_t properties[192];       // +0x0B8
    be<uint32_t> propertyCount;    // +0x178
    uint8_t contexts[24];          // +0x17C
    be<uint32_t> asyncStatus;      // +0x194  997 while pending
    uint8_t async_198[8];          // +0x198
    be<uint32_t> asyncEvent;       // +0x1A0
    uint8_t async_1A4[12];         // +0x1A4
    be<uint32_t> event;            // +0x1B0
    uint8_t phase;                 // +0x1B4
    uint8_t privateFlag;           // +0x1B5
    uint8_t qosListening;          // +0x1B6
    uint8_t qosZero[33];           // +0x1B7
    be<uint32_t> qosResult;        // +0x1D8
    be<uint32_t> joinSent;         // +0x1DC
    be<uint32_t> lastResend;       // +0x1E0
    be<uint32_t> lastKeepAlive;    // +0x1E4
    be<uint32_t> handshakeStart;   // +0x1E8
    be<uint32_t> voice;            // +0x1EC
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

// ---- the context's operations ----
GuestAddress EmptyStateRoutine(GuestAddress context);                      // guest 0x8218552C
uint32_t DispatchOnlineState(GuestAddress context);                        // guest 0x82184F88
uint32_t EnterQuickMatch(GuestAddress context, GuestAddress settings);     // guest 0x82184FD0
uint32_t EnterHosting(GuestAddress context, GuestAddress settings);        // guest 0x821850A0
uint32_t EnterListSearch(GuestAddress context, GuestAddress settings);     // guest 0x82185140
uint32_t EnterJoinListed(GuestAddress context, GuestAddress block);        // guest 0x821851F8
uint32_t EnterJoinInvited(GuestAddress context, GuestAddress invitation);  // guest 0x82185298
uint32_t EnterLeaving(GuestAddress context);                               // guest 0x82185348
// Writes the state table (kOnlineStateTable) and returns it.
GuestAddress OnlineStateTable();

// ---- not built yet ----
GuestAddress ConstructOnlineContext(GuestAddress context, GuestAddress manager);  // guest 0x82186880
uint32_t StartNetwork(GuestAddress context);                                      // guest 0x82185530
GuestAddress UpdateVoiceIfSession(GuestAddress context);                          // guest 0x82185518
uint32_t IsHeadsetPresent(GuestAddress context, uint32_t user);                   // guest 0x821854B8

}  // namespace game::online
