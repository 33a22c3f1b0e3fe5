#include "game/online/session/session_record.h"

#include <algorithm>
#include <cstring>

#include "game/records/image_constants.h"
#include "game/platform/word_vector.h"
#include "game/platform/memory.h"
#include "standins/xapi/online.h"

namespace game::online {

namespace {

constexpr uint32_t kReservedEntries = 4;
constexpr uint32_t kPropertyLocale = 0x10000008;
constexpr uint32_t kProperty2 = 0x10000002;
constexpr uint32_t kProperty3 = 0x10000003;
constexpr uint32_t kPropertyRating = 0x10000005;
constexpr uint32_t kPropertyVoice = 0x10000009;
constexpr uint32_t kPropertyHostXuid = 0x20008107;
constexpr uint32_t kPropertyHostName = 0x40008109;

GuestPtr<platform::WordVector> Entries(GuestPtr<SessionRecord> record) {
    return GuestPtr<platform::WordVector>(record.Address() + offsetof(SessionRecord, entriesBegin));
}

uint32_t RecordNow() { return CallRegistered<&xapi::GetTickCount>(); }

void BaseRecord(GuestPtr<SessionRecord> record, GuestAddress context, GuestAddress info) {
    record->context = context;
    record->entriesBegin = 0;
    record->entriesEnd = 0;
    record->entriesCapacity = 0;
    record->host = 0;
    if (info != 0) std::memcpy(record->sessionId, HostPtr(info), kSessionInfoBytes);
    platform::VectorReserveWords(Entries(record), kReservedEntries);
}

void CommonEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record) {
    entry->record = record.Address();
    entry->name[15] = 0;
    entry->startAcknowledged = 0;
    entry->confirmed = 0;
}

GuestPtr<PeerEntry> Append(GuestPtr<SessionRecord> record, GuestAddress entry) {
    GuestStackFrame frame(4);
    GuestAddress word = frame.Take(4);
    Store32(word, entry);
    platform::VectorPushBackWord(Entries(record), word);
    return GuestPtr<PeerEntry>(entry);
}

bool Inside(GuestAddress at, uint32_t bytes, GuestAddress begin, GuestAddress end) {
    if (end == 0) return true;
    return at >= begin && at <= end && bytes <= end - at;
}

}  // namespace

GuestAddress InitLocalPeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, uint64_t machineId,
                                uint32_t user) {
    entry->local = 1;
    entry->machineId = machineId;
    GuestStackFrame frame(8);
    GuestAddress xuid = frame.Take(8);
    CallRegistered<&xapi::XamUserGetXUID>(user, xuid);
    entry->xuid = Load64(xuid);
    std::memset(entry->name, 0, kPeerNameBytes);
    CallRegistered<&xapi::XamUserGetName>(user, entry.Address() + offsetof(PeerEntry, name), kPeerNameBytes);
    CommonEntry(entry, record);
    entry->address = Load32(image::kDefaultPeerAddressWord);
    entry->lastHeard = RecordNow();
    return entry.Address();
}
GUEST_ROUTINE_AT(0x821840F0, InitLocalPeerEntry);

GuestAddress InitRemotePeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, uint64_t machineId,
                                 GuestAddress xuid, GuestAddress name, uint32_t address) {
    entry->local = 0;
    entry->machineId = machineId;
    entry->xuid = Load64(xuid);
    std::memcpy(entry->name, HostPtr(name), kPeerNameBytes);
    CommonEntry(entry, record);
    entry->address = address;
    entry->lastHeard = RecordNow();
    return entry.Address();
}
GUEST_ROUTINE_AT(0x82184168, InitRemotePeerEntry);

GuestAddress InitNamedPeerEntryBounded(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, GuestAddress wideName,
                                       uint32_t nameBytes) {
    entry->local = 0;
    entry->machineId = 0;
    entry->xuid = 0;
    entry->address = Load32(image::kDefaultPeerAddressWord);
    std::memset(entry->name, 0, kPeerNameBytes);
    uint32_t units = nameBytes / 2u;
    int32_t sourceUnits = units > kPeerNameBytes ? static_cast<int32_t>(kPeerNameBytes) : static_cast<int32_t>(units);
    if (nameBytes == 0xFFFFFFFFu) sourceUnits = -1;  // up to a zero, as the console converts
    CallRegistered<&xapi::WideCharToMultiByte>(uint32_t{0}, uint32_t{0}, wideName, sourceUnits,
                                               entry.Address() + offsetof(PeerEntry, name),
                                               static_cast<int32_t>(kPeerNameBytes), GuestAddress{0}, GuestAddress{0});
    CommonEntry(entry, record);
    entry->lastHeard = 0;
    return entry.Address();
}

GuestAddress InitNamedPeerEntry(GuestPtr<PeerEntry> entry, GuestPtr<SessionRecord> record, GuestAddress wideName) {
    return InitNamedPeerEntryBounded(entry, record, wideName, 0xFFFFFFFFu);
}
GUEST_ROUTINE_AT(0x821841E0, InitNamedPeerEntry);

GuestPtr<PeerEntry> FindPeerByXuid(GuestPtr<SessionRecord> record, uint64_t xuid) {
    for (uint32_t i = 0, n = PeerCount(*record); i < n; ++i)
        if (GuestPtr<PeerEntry> e = PeerAt(*record, i); e && e->xuid == xuid) return e;
    return GuestPtr<PeerEntry>(GuestAddress{0});
}
GUEST_ROUTINE_AT(0x82184360, FindPeerByXuid);

GuestPtr<PeerEntry> FindPeerByAddress(GuestPtr<SessionRecord> record, uint32_t address) {
    for (uint32_t i = 0, n = PeerCount(*record); i < n; ++i)
        if (GuestPtr<PeerEntry> e = PeerAt(*record, i); e && e->address == address) return e;
    return GuestPtr<PeerEntry>(GuestAddress{0});
}
GUEST_ROUTINE_AT(0x82184390, FindPeerByAddress);

GuestPtr<PeerEntry> FindFirstLocalPeer(GuestPtr<SessionRecord> record) {
    for (uint32_t i = 0, n = PeerCount(*record); i < n; ++i)
        if (GuestPtr<PeerEntry> e = PeerAt(*record, i); e && e->local != 0) return e;
    return GuestPtr<PeerEntry>(GuestAddress{0});
}
GUEST_ROUTINE_AT(0x821843C0, FindFirstLocalPeer);

GuestAddress InitSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context, GuestAddress info) {
    BaseRecord(record, context, info);
    record->locale = 31;
    record->context0 = 0;
    record->property2 = 2;
    record->property3 = 50;
    record->rating = 0;
    record->context1 = 0;
    record->voice = 1;
    return record.Address();
}
GUEST_ROUTINE_AT(0x821843F0, InitSessionRecord);

GuestAddress InitHostSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context, GuestAddress info,
                                   int32_t locale, int32_t context0, int32_t property2, int32_t property3,
                                   int32_t rating, int32_t context1, uint32_t voice) {
    BaseRecord(record, context, info);
    record->locale = locale;
    record->context0 = context0;
    record->property2 = property2;
    record->property3 = property3;
    record->rating = rating;
    record->context1 = context1;
    record->voice = static_cast<uint8_t>(voice);
    return record.Address();
}
GUEST_ROUTINE_AT(0x82184478, InitHostSessionRecord);

void ClearSessionRecord(GuestPtr<SessionRecord> record) {
    for (uint32_t i = 0, n = PeerCount(*record); i < n; ++i) {
        GuestAddress slot = record->entriesBegin + 4u * i;
        platform::OperatorDelete(Load32(slot));
        Store32(slot, 0);
    }
    platform::OperatorDelete(record->entriesBegin);
    record->entriesBegin = 0;
    record->entriesEnd = 0;
    record->entriesCapacity = 0;
}
GUEST_ROUTINE_AT(0x82184510, ClearSessionRecord);

GuestPtr<PeerEntry> AddLocalPeerEntry(GuestPtr<SessionRecord> record, uint64_t machineId, uint32_t user) {
    GuestAddress entry = platform::OperatorNew(sizeof(PeerEntry));
    InitLocalPeerEntry(GuestPtr<PeerEntry>(entry), record, machineId, user);
    return Append(record, entry);
}
GUEST_ROUTINE_AT(0x82184578, AddLocalPeerEntry);

GuestPtr<PeerEntry> AddRemotePeerEntry(GuestPtr<SessionRecord> record, uint64_t machineId, GuestAddress xuid,
                                       GuestAddress name, uint32_t address) {
    if (GuestPtr<PeerEntry> known = FindPeerByXuid(record, Load64(xuid))) return known;
    if (GuestPtr<PeerEntry> same = FindPeerByAddress(record, address)) {
        same->machineId = machineId;
        same->xuid = Load64(xuid);
        return same;
    }
    GuestAddress entry = platform::OperatorNew(sizeof(PeerEntry));
    InitRemotePeerEntry(GuestPtr<PeerEntry>(entry), record, machineId, xuid, name, address);
    return Append(record, entry);
}
GUEST_ROUTINE_AT(0x821845D8, AddRemotePeerEntry);

GuestPtr<PeerEntry> AddNamedPeerEntry(GuestPtr<SessionRecord> record, GuestAddress wideName) {
    GuestAddress entry = platform::OperatorNew(sizeof(PeerEntry));
    InitNamedPeerEntry(GuestPtr<PeerEntry>(entry), record, wideName);
    return Append(record, entry);
}
GUEST_ROUTINE_AT(0x821846E0, AddNamedPeerEntry);

void RemovePeerEntry(GuestPtr<SessionRecord> record, GuestAddress address) {
    uint32_t word = Load32(address);
    uint32_t n = PeerCount(*record);
    for (uint32_t i = 0; i < n; ++i) {
        GuestPtr<PeerEntry> e = PeerAt(*record, i);
        if (!e || e->address != word) continue;
        platform::OperatorDelete(e.Address());
        for (uint32_t j = i + 1; j < n; ++j)
            Store32(record->entriesBegin + 4u * (j - 1), Load32(record->entriesBegin + 4u * j));
        record->entriesEnd = record->entriesEnd - 4u;
        return;
    }
}
GUEST_ROUTINE_AT(0x82184750, RemovePeerEntry);

GuestAddress InitSearchSessionRecordWithin(GuestPtr<SessionRecord> record, GuestAddress context,
                                           GuestPtr<SearchResultEntry> result, GuestAddress bufferBegin,
                                           GuestAddress bufferEnd) {
    InitSessionRecord(record, context, result.Address());
    uint32_t contexts = result->contexts;
    uint32_t contextCount = result->contextCount;
    if (contextCount > 0x10000000u || !Inside(contexts, contextCount * 8u, bufferBegin, bufferEnd)) contextCount = 0;
    for (uint32_t i = 0; i < contextCount; ++i) {
        uint32_t id = Load32(contexts + 8u * i);
        int32_t value = static_cast<int32_t>(Load32(contexts + 8u * i + 4));
        if (id == 1) record->context1 = value;
        else if (id == 0) record->context0 = value;
    }
    uint32_t properties = result->properties;
    uint32_t propertyCount = result->propertyCount;
    if (propertyCount > 0x08000000u || !Inside(properties, propertyCount * 24u, bufferBegin, bufferEnd))
        propertyCount = 0;
    uint64_t hostXuid = 0;
    GuestAddress hostName = 0;
    uint32_t hostNameBytes = 0;
    for (uint32_t i = 0; i < propertyCount; ++i) {
        GuestPtr<SessionProperty> p(properties + 24u * i);
        int32_t value = static_cast<int32_t>(static_cast<uint32_t>(p->value));
        switch (static_cast<uint32_t>(p->id)) {
            case kPropertyLocale:
                record->locale = value;
                break;
            case kProperty2:
                record->property2 = value;
                break;
            case kProperty3:
                record->property3 = value;
                break;
            case kPropertyRating:
                record->rating = value;
                break;
            case kPropertyVoice:
                record->voice = value != 0 ? 1 : 0;
                break;
            case kPropertyHostXuid:
                hostXuid = uint64_t{p->value} << 32 | p->value2;
                break;
            case kPropertyHostName:
                if (p->value != 0 && p->value2 != 0) {
                    hostName = p->value2;
                    hostNameBytes = p->value;
                }
                break;
            default:
                break;
        }
    }
    // The name is read within its byte count and, with a buffer given, inside it.
    if (hostName != 0 && bufferEnd != 0) {
        if (hostName < bufferBegin || hostName >= bufferEnd) hostName = 0;
        else if (hostNameBytes > bufferEnd - hostName) hostNameBytes = bufferEnd - hostName;
    }
    if (hostName != 0 && hostNameBytes != 0) {
        // A name that ends within the units the entry can take is added as the
        // console adds it, converted up to its zero; one that does not is
        // converted within its bytes, never past them.
        bool ends = false;
        const uint32_t units = std::min<uint32_t>(hostNameBytes / 2u, kPeerNameBytes);
        for (uint32_t i = 0; i < units && !ends; ++i) ends = Load16(hostName + 2u * i) == 0;
        GuestAddress entry = 0;
        if (ends) {
            entry = AddNamedPeerEntry(record, hostName).Address();
        } else {
            entry = platform::OperatorNew(sizeof(PeerEntry));
            InitNamedPeerEntryBounded(GuestPtr<PeerEntry>(entry), record, hostName, hostNameBytes);
            Append(record, entry);
        }
        record->host = entry;
        GuestPtr<PeerEntry>(entry)->xuid = hostXuid;
    }
    return record.Address();
}

GuestAddress InitSearchSessionRecord(GuestPtr<SessionRecord> record, GuestAddress context,
                                     GuestPtr<SearchResultEntry> result) {
    return InitSearchSessionRecordWithin(record, context, result, 0, 0);
}
GUEST_ROUTINE_AT(0x821847F8, InitSearchSessionRecord);

}  // namespace game::online
