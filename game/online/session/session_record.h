// A session this console knows of (its platform information, its published
// settings and its consoles) and the entries of the consoles and users in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::online {

struct OnlineContext;

inline constexpr uint32_t kPeerNameBytes = 16;
inline constexpr uint32_t kSessionInfoBytes = 60;

// One console or user of a session.
struct PeerEntry {
    be<uint32_t> record;          // +0x00  owning SessionRecord
    uint8_t local;                // +0x04  1: a user of this console
    uint8_t pad_05[3];            // +0x05
    be<uint64_t> machineId;       // +0x08
    be<uint64_t> xuid;            // +0x10
    char name[kPeerNameBytes];    // +0x18  zero-terminated within its 16 bytes
    be<uint32_t> address;         // +0x28  the IPv4 address word its messages come from
    uint8_t startAcknowledged;    // +0x2C  kind 4 received
    uint8_t confirmed;            // +0x2D  handshake or registration confirmed
    uint8_t joinAnswered;         // +0x2E  a join request of this peer was answered
    uint8_t pad_2F;               // +0x2F
    be<uint32_t> lastHeard;       // +0x30  millisecond tick
    be<uint32_t> joinAnswerTick;  // +0x34  tick of that answer
};
static_assert(offsetof(PeerEntry, local) == 4 && offsetof(PeerEntry, machineId) == 8);
static_assert(offsetof(PeerEntry, xuid) == 16 && offsetof(PeerEntry, name) == 24);
static_assert(offsetof(PeerEntry, address) == 40 && offsetof(PeerEntry, startAcknowledged) == 44);
static_assert(offsetof(PeerEntry, confirmed) == 45 && offsetof(PeerEntry, lastHeard) == 48);
static_assert(sizeof(PeerEntry) == 56);

struct SessionRecord {
    be<uint32_t> context;          // +0x00  owning OnlineContext
    be<uint32_t> entriesBegin;     // +0x04  vector of PeerEntry pointers
    be<uint32_t> entriesEnd;       // +0x08
    be<uint32_t> entriesCapacity;  // +0x0C
    be<uint32_t> pad_10;           // +0x10
    be<uint32_t> host;             // +0x14  host's PeerEntry, 0 until known
    uint8_t sessionId[8];          // +0x18  platform session information (60 bytes)
    uint8_t hostAddress[36];       // +0x20
    uint8_t keyExchangeKey[16];    // +0x44
    be<uint32_t> pad_54;           // +0x54
    be<int32_t> roundTrip;         // +0x58  ms to the host, at least 1 (list search)
    be<int32_t> locale;            // +0x5C  property 0x10000008
    be<int32_t> context0;          // +0x60  user context 0
    be<int32_t> property2;         // +0x64  property 0x10000002
    be<int32_t> property3;         // +0x68  property 0x10000003
    be<int32_t> rating;            // +0x6C  property 0x10000005
    be<int32_t> context1;          // +0x70  user context 1 (rating rule)
    uint8_t voice;                 // +0x74  property 0x10000009 != 0
    uint8_t pad_75[3];             // +0x75
};
static_assert(offsetof(SessionRecord, entriesBegin) == 4 && offsetof(SessionRecord, host) == 20);
static_assert(offsetof(SessionRecord, sessionId) == 24 && offsetof(SessionRecord, hostAddress) == 32);
static_assert(offsetof(SessionRecord, keyExchangeKey) == 68 && offsetof(SessionRecord, roundTrip) == 88);
static_assert(offsetof(SessionRecord, locale) == 92 && offsetof(SessionRecord, context0) == 96);
static_assert(offsetof(SessionRecord, rating) == 108 && offsetof(SessionRecord, context1) == 112);
static_assert(offsetof(SessionRecord, voice) == 116 && sizeof(SessionRecord) == 120);

// The platform's search result entry as InitSearchSessionRecord reads it.
struct SearchResultEntry {
    uint8_t info[kSessionInfoBytes];  // +0x00
    be<uint32_t> publicSlots;         // +0x3C
    be<uint32_t> privateSlots;        // +0x40
    be<uint32_t> publicFree;          // +0x44
    be<uint32_t> privateFree;         // +0x48
    be<uint32_t> propertyCount;       // +0x4C
    be<uint32_t> contextCount;        // +0x50
    be<uint32_t> properties;          // +0x54  24 bytes each
    be<uint32_t> contexts;            // +0x58  8 bytes each
};
static_assert(offsetof(SearchResultEntry, propertyCount) == 76 && offsetof(SearchResultEntry, contexts) == 88);
static_assert(sizeof(SearchResultEntry) == 92);

struct SessionProperty {
    be<uint32_t> id;      // +0x00
    be<uint32_t> pad_04;  // +0x04
    uint8_t type;         // +0x08
    uint8_t pad_09[7];    // +0x09
    be<uint32_t> value;   // +0x10  32-bit value, high word of a 64-bit one, or a string's byte count
    be<uint32_t> value2;  // +0x14  low word of a 64-bit value, or a string's wide characters
};
static_assert(offsetof(SessionProperty, type) == 8 && offsetof(SessionProperty, value) == 16);
static_assert(sizeof(SessionProperty) == 24);

inline uint32_t PeerCount(const SessionRecord& record) { return (record.entriesEnd - record.entriesBegin) / 4u; }
inline GuestPtr<PeerEntry> PeerAt(const SessionRecord& record, uint32_t index) {
    return GuestPtr<PeerEntry>(Load32(record.entriesBegin + 4u * index));
}

GuestAddress InitLocalPeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, uint64_t machineId,
                                uint32_t user);  // guest 0x821840F0
GuestAddress InitRemotePeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, uint64_t machineId,
                                 GuestAddress xuid, GuestAddress name, uint32_t address);  // guest 0x82184168
GuestAddress InitNamedPeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record,
                                GuestAddress wideName);  // guest 0x821841E0
// A name of at most `nameBytes` bytes of wide characters, never read past them (the search result's bound).
GuestAddress InitNamedPeerEntryBounded(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, GuestAddress wideName,
                                       uint32_t nameBytes);
GuestPtr<PeerEntry> FindPeerByXuid(GuestPtr<SessionRecord> record, uint64_t xuid);        // guest 0x82184360
GuestPtr<PeerEntry> FindPeerByAddress(GuestPtr<SessionRecord> record, uint32_t address);  // guest 0x82184390
GuestPtr<PeerEntry> FindFirstLocalPeer(GuestPtr<SessionRecord> record);                   // guest 0x821843C0
GuestAddress InitSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context, GuestAddress info);  // 0x821843F0
GuestAddress InitHostSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context, GuestAddress info,
                                   int32_t locale, int32_t context0, int32_t property2, int32_t property3,
                                   int32_t rating, int32_t context1, uint32_t voice);  // guest 0x82184478
void ClearSessionRecord(GuestPtr<SessionRecord> record);                               // guest 0x82184510
GuestPtr<PeerEntry> AddLocalPeerEntry(GuestPtr<SessionRecord> record, uint64_t machineId, uint32_t user);  // 0x82184578
GuestPtr<PeerEntry> AddRemotePeerEntry(GuestPtr<SessionRecord> record, uint64_t machineId, GuestAddress xuid,
                                       GuestAddress name, uint32_t address);                   // guest 0x821845D8
GuestPtr<PeerEntry> AddNamedPeerEntry(GuestPtr<SessionRecord> record, GuestAddress wideName);  // guest 0x821846E0
void RemovePeerEntry(GuestPtr<SessionRecord> record, GuestAddress address);                    // guest 0x82184750
// Reads one platform search result; a host name is read within its byte
// count (and the 16 bytes of a name), never up to a zero alone.
GuestAddress InitSearchSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context,
                                     GuestPtr<SearchResultEntry> result);  // guest 0x821847F8
// The bounded form the search state uses: properties, contexts and the name
// must lie inside [bufferBegin, bufferEnd) or they are not read.
GuestAddress InitSearchSessionRecordWithin(GuestPtr<SessionRecord> record, GuestAddress context,
                                           GuestPtr<SearchResultEntry> result, GuestAddress bufferBegin,
                                           GuestAddress bufferEnd);

}  // namespace game::online
