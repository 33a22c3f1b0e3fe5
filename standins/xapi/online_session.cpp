// The platform session service, quality-of-service probes, the title address
// and overlapped results, over the fake online service's shared folder
// (runtime/online/online_service.h). A console that creates a session or
// its local end of one takes the session's key from the service and keys
// its sockets with it (host side 0, joiner side 1). Asynchronous calls
// answer 997 and complete a few pumps later (PumpOnlineService, once a
// frame beside the archive pump); failures can be injected per call.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "guest/kit.h"
#include "runtime/online/online_service.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "standins/xapi/physical_memory.h"

namespace xapi {

using namespace ::guest;

namespace {

constexpr uint32_t kPending = 997;
constexpr uint32_t kIncomplete = 996;
constexpr uint32_t kBufferTooSmall = 122;
constexpr uint32_t kInvalidArgument = 0x80070057;
constexpr uint32_t kHostFlag = 1;
constexpr uint32_t kQosStop = 16;
constexpr uint32_t kQosComplete = 1;
constexpr uint32_t kQosAnswered = 2;
constexpr uint32_t kQosEntryBytes = 24;
constexpr uint32_t kTitleAddressBytes = 36;
constexpr uint32_t kResultEntryBytes = 92;
constexpr uint32_t kPropertyBytes = 24;
constexpr uint32_t kRegistrantBytes = 24;
constexpr uint32_t kPropertyHostXuid = 0x20008107;
constexpr uint32_t kPropertyHostName = 0x40008109;
constexpr uint8_t kTypeInt32 = 1;
constexpr uint8_t kTypeInt64 = 2;
constexpr uint8_t kTypeWide = 4;
constexpr uint32_t kContextGameType = 0x800A;
constexpr uint32_t kContextGameMode = 0x800B;
constexpr uint64_t kMachineIdBase = 0xFA00000000000000ull;
constexpr uint64_t kPresenceIntervalMs = 1000;
constexpr uint32_t kDefaultRoundTripMs = 30;
constexpr size_t kMaxPending = 16;
// Room a search answer asks for per result: its entry, every property of a
// session with the host's two, the contexts and the host's wide name.
constexpr uint32_t kSearchBytesPerResult = kResultEntryBytes + kPropertyBytes * (zuk::online::kMaxSessionValues + 2) +
                                           8 * zuk::online::kMaxSessionValues + 2 * zuk::online::kHostNameBytes;
constexpr uint32_t kRegistrationBytes =
    8 + (kRegistrantBytes + 8) * static_cast<uint32_t>(zuk::online::kMaxSessionMembers);

enum class Completion { kStatus, kQos };

struct PendingCall {
    GuestAddress block = 0;
    uint32_t pumpsLeft = 0;
    uint32_t status = 0;
    uint32_t info = 0;
    Completion kind = Completion::kStatus;
    GuestAddress qos = 0;  // the QoS result, for kQos
    uint32_t qosCount = 0;
    GuestAddress qosAddresses = 0;
};

struct LocalEnd {
    uint8_t id[zuk::online::kSessionIdBytes] = {};
    bool host = false;
};

struct SessionState {
    std::mutex lock;
    zuk::online::ServiceFolder folder;
    uint32_t asyncPumps = 2;
    std::array<PendingCall, kMaxPending> pending{};
    size_t pendingCount = 0;
    std::map<uint32_t, LocalEnd> ends;                             // by session handle
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> properties;  // (user, id) -> value
    std::map<OnlineCall, std::pair<uint32_t, uint32_t>> failures;  // call -> (status, count)
    std::map<uint32_t, uint32_t> roundTrips;                       // address -> ms
    std::vector<QosListenCall> listens;
    std::map<GuestAddress, GuestAddress> qosCopies;  // QoS result -> its copy of the addresses
    uint64_t lastPresence = 0;
    std::string hostUnseen;  // a session found whose host's presence could not be read, and why
    std::mt19937_64 random{std::random_device{}()};
    // What the title sees of a session it hosts (its id, exchange key and
    // nonce); a run that must repeat itself seeds it (SeedOnlineSessionDraws).
    std::mt19937_64 titleDraws{std::random_device{}()};
};

SessionState& State() {
    static SessionState state;
    return state;
}

uint64_t MachineOf(uint32_t address) { return kMachineIdBase | address; }

// Whether the host at `address` shows itself; a presence that cannot be read is noted, so that a
// search that finds nobody can say a host was there.
bool HostShown(SessionState& s, uint32_t address, uint64_t now) {
    std::string why;
    const auto presence = s.folder.PresenceOf(address, now, zuk::online::kPresenceLapseMs, &why);
    if (presence == zuk::online::ServiceFolder::Presence::kUnreadable) {
        s.hostUnseen = "the host at 127.0.0." + std::to_string(address & 0xFF) +
                       " has a session there, but its presence cannot be read (" + why + ")";
    }
    return presence == zuk::online::ServiceFolder::Presence::kShown;
}
uint64_t OwnMachine() { return MachineOf(OnlineLocalAddress()); }

// The status an injected failure gives this call, or `otherwise`.
uint32_t Outcome(SessionState& s, OnlineCall call, uint32_t otherwise) {
    auto it = s.failures.find(call);
    if (it == s.failures.end() || it->second.second == 0) return otherwise;
    if (--it->second.second == 0) {
        uint32_t status = it->second.first;
        s.failures.erase(it);
        return status;
    }
    return it->second.first;
}

// Answers a call: at once without an overlapped block, else 997 and the
// status lands in the block a few pumps later.
uint32_t Answer(SessionState& s, GuestAddress block, uint32_t status, uint32_t info = 0,
                Completion kind = Completion::kStatus) {
    if (block == 0) return status;
    Store32(block, kPending);
    Store32(block + 4, 0);
    PendingCall call;
    call.block = block;
    call.pumpsLeft = s.asyncPumps;
    call.status = status;
    call.info = info;
    call.kind = kind;
    if (s.pendingCount == kMaxPending) {
        // The service is busy: the call fails at once.
        Store32(block, 0x80004005);
        return 0x80004005;
    }
    s.pending[s.pendingCount++] = call;
    return kPending;
}

void WriteTitleAddress(GuestAddress at, uint32_t address) {
    std::memset(HostPtr(at), 0, kTitleAddressBytes);
    Store32(at, address);      // the address on the local network
    Store32(at + 4, address);  // the address the service sees
    Store16(at + 8, kSessionMessagePort);
    Store8(at + 10, 0x02);  // a locally administered hardware address from the IPv4 one
    Store32(at + 12, address);
}

void WriteSessionInfo(GuestAddress info, const zuk::online::ServiceSession& session) {
    std::memcpy(HostPtr(info), session.id, zuk::online::kSessionIdBytes);
    WriteTitleAddress(info + 8, session.hostAddress);
    std::memcpy(HostPtr(info + 44), session.exchangeKey, zuk::online::kExchangeKeyBytes);
}

void Complete(SessionState& s, PendingCall& call) {
    if (call.kind == Completion::kQos) {
        uint64_t now = zuk::online::ServiceClockMs();
        std::vector<zuk::online::ServiceSession> sessions = s.folder.List();
        for (uint32_t i = 0; i < call.qosCount; ++i) {
            GuestAddress target = call.qos + 8 + i * kQosEntryBytes;
            uint32_t address = Load32(Load32(call.qosAddresses + 4 * i));
            bool listening = false;
            for (const auto& session : sessions)
                listening = listening || (session.hostAddress == address && session.listening != 0);
            bool answered = listening && HostShown(s, address, now);
            Store8(target, static_cast<uint8_t>(kQosComplete | (answered ? kQosAnswered : 0)));
            if (answered) {
                auto it = s.roundTrips.find(address);
                Store16(target + 14,
                        static_cast<uint16_t>(it != s.roundTrips.end() ? it->second : kDefaultRoundTripMs));
            }
        }
        Store32(call.qos + 4, 0);
        return;
    }
    Store32(call.block + 4, call.info);
    Store32(call.block, call.status);
}

void CompleteAt(SessionState& s, size_t index) {
    PendingCall call = s.pending[index];
    s.pending[index] = s.pending[--s.pendingCount];
    Complete(s, call);
}

LocalEnd* EndOf(SessionState& s, int32_t handle) {
    auto it = s.ends.find(static_cast<uint32_t>(handle));
    return it == s.ends.end() ? nullptr : &it->second;
}

uint32_t NewHandle() { return CreateEvent(0, true, false, 0); }

}  // namespace

bool SetOnlineServiceFolder(const std::string& path) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The folder left is left clean: this console's presence goes (and the folder's lock with
    // the last console).
    s.folder.Close();
    s.folder = zuk::online::ServiceFolder();
    s.lastPresence = 0;
    s.hostUnseen.clear();
    if (path.empty()) return true;
    return s.folder.Open(path);
}

std::string OnlineServiceBlocked() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.folder.blocked();
}

std::string OnlineHostUnseen() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.hostUnseen;
}

void SeedOnlineSessionDraws(uint64_t seed) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.titleDraws.seed(seed);
}

void SetOnlineAsyncPumps(uint32_t pumps) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.asyncPumps = pumps;
}

void FailOnlineCall(OnlineCall call, uint32_t status, uint32_t count) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failures[call] = {status, count};
}

uint32_t TakeOnlineCallOutcome(OnlineCall call, uint32_t otherwise) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return Outcome(s, call, otherwise);
}

uint32_t AnswerOnlineCall(GuestAddress block, uint32_t status, uint32_t info) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return Answer(s, block, status, info);
}

bool WriteOnlineServiceFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.folder.WriteBlob(name, bytes);
}

bool ReadOnlineServiceFile(const std::string& name, std::vector<uint8_t>* bytes, size_t most) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.folder.ReadBlob(name, bytes, most);
}

void SetQosRoundTrip(uint32_t address, uint32_t milliseconds) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.roundTrips[address] = milliseconds;
}

std::vector<QosListenCall> GetQosListenCalls() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.listens;
}

uint32_t GetUserProperty(uint32_t user, uint32_t id) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.properties.find({user, id});
    return it != s.properties.end() ? it->second : 0;
}

std::vector<OnlineSessionView> ListOnlineSessions() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<OnlineSessionView> out;
    for (const auto& session : s.folder.List()) {
        OnlineSessionView v;
        std::memcpy(v.id, session.id, sizeof(v.id));
        v.hostAddress = session.hostAddress;
        v.hostXuid = session.hostXuid;
        v.started = session.started != 0;
        v.listening = session.listening != 0;
        v.members = static_cast<uint32_t>(session.members.size());
        v.registrants = static_cast<uint32_t>(session.registrants.size());
        out.push_back(v);
    }
    return out;
}

void PumpOnlineService() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < s.pendingCount;) {
        if (s.pending[i].pumpsLeft > 0) --s.pending[i].pumpsLeft;
        if (s.pending[i].pumpsLeft == 0) {
            CompleteAt(s, i);
        } else {
            ++i;
        }
    }
    if (s.folder.IsOpen()) {
        uint64_t now = zuk::online::ServiceClockMs();
        if (s.lastPresence == 0 || now - s.lastPresence >= kPresenceIntervalMs) {
            s.folder.ShowPresence(OnlineLocalAddress(), now);
            s.lastPresence = now;
        }
    }
}

void ResetOnlineSessions() {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.folder.Close();
    s.folder = zuk::online::ServiceFolder();
    s.asyncPumps = 2;
    s.pendingCount = 0;
    s.ends.clear();
    s.properties.clear();
    s.failures.clear();
    s.roundTrips.clear();
    s.listens.clear();
    for (auto& [qos, copy] : s.qosCopies) {
        FreePhysicalMemory(qos);
        FreePhysicalMemory(copy);
    }
    s.qosCopies.clear();
    s.lastPresence = 0;
    s.hostUnseen.clear();
}

uint32_t XGetOverlappedResult(GuestAddress overlapped, GuestAddress result, uint32_t wait) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (overlapped == 0) return kInvalidArgument;
    if (Load32(overlapped) == kPending) {
        if (wait == 0) return kIncomplete;
        for (size_t i = 0; i < s.pendingCount; ++i)
            if (s.pending[i].block == overlapped) {
                CompleteAt(s, i);
                break;
            }
        // A block no call of this service is pending on never completes.
        if (Load32(overlapped) == kPending) return kIncomplete;
    }
    if (result != 0) Store32(result, Load32(overlapped + 4));
    return Load32(overlapped);
}
GUEST_ROUTINE_AT(0x82209598, XGetOverlappedResult);

void XUserSetProperty(uint32_t user, uint32_t id, uint32_t bytes, GuestAddress value) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (user > 3 || value == 0 || bytes < 4) return;
    s.properties[{user, id}] = Load32(value);
}
GUEST_ROUTINE_AT(0x82208A58, XUserSetProperty);

uint32_t XSessionCreate(uint32_t flags, uint32_t user, uint32_t publicSlots, uint32_t privateSlots, GuestAddress nonce,
                        GuestAddress sessionInfo, GuestAddress overlapped, GuestAddress handle) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (sessionInfo == 0 || handle == 0 || user > 3) return kInvalidArgument;
    uint32_t status = Outcome(s, OnlineCall::kCreate, 0);
    if (status != 0) return Answer(s, overlapped, status);
    LocalEnd end;
    zuk::online::ServiceSession session;
    if (flags & kHostFlag) {
        for (auto& b : session.id) b = static_cast<uint8_t>(s.titleDraws());
        for (auto& b : session.exchangeKey) b = static_cast<uint8_t>(s.titleDraws());
        // The sealing key is never the title's and never seeded.
        for (auto& b : session.key) b = static_cast<uint8_t>(s.random());
        session.nonce = s.titleDraws();
        session.hostAddress = OnlineLocalAddress();
        session.hostXuid = OnlineXuidOf(user);
        session.hostMachine = OwnMachine();
        std::string name = ProfileName(user);
        std::strncpy(session.hostName, name.c_str(), sizeof(session.hostName) - 1);
        session.flags = flags;
        session.publicSlots = publicSlots;
        session.privateSlots = privateSlots;
        for (uint32_t id : {kContextGameType, kContextGameMode, 0u, 1u})
            session.contexts.push_back({id, GetUserContext(user, id)});
        for (const auto& [key, value] : s.properties)
            if (key.first == user && session.properties.size() < zuk::online::kMaxSessionValues)
                session.properties.push_back({key.second, value});
        if (!s.folder.Publish(session)) return Answer(s, overlapped, 0x80004005);
        WriteSessionInfo(sessionInfo, session);
        end.host = true;
    } else {
        std::memcpy(session.id, HostPtr(sessionInfo), zuk::online::kSessionIdBytes);
        // Only a session the service holds can be joined.
        if (!s.folder.Load(session.id, &session)) return Answer(s, overlapped, 0x80155209);
    }
    std::memcpy(end.id, session.id, sizeof(end.id));
    if (nonce != 0) Store64(nonce, session.nonce);
    uint32_t h = NewHandle();
    Store32(handle, h);
    s.ends[h] = end;
    SetSessionNetworkKey(session.key, end.host ? 0 : 1);
    return Answer(s, overlapped, 0);
}
GUEST_ROUTINE_AT(0x82233A90, XSessionCreate);

namespace {

// Adds (or, with `leave`, removes) members of the session of `handle`.
uint32_t ChangeMembers(SessionState& s, OnlineCall call, int32_t handle, const std::vector<uint64_t>& xuids,
                       uint64_t machine, bool leave, GuestAddress overlapped) {
    uint32_t status = Outcome(s, call, 0);
    LocalEnd* end = EndOf(s, handle);
    if (status == 0 && end == nullptr) status = kInvalidArgument;
    if (status == 0) {
        bool found = s.folder.Update(end->id, [&](zuk::online::ServiceSession& session) {
            for (uint64_t xuid : xuids) {
                auto& m = session.members;
                auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e.xuid == xuid; });
                if (leave) {
                    if (it != m.end()) m.erase(it);
                } else if (it == m.end()) {
                    if (m.size() < zuk::online::kMaxSessionMembers) m.push_back({xuid, machine});
                } else if (machine != 0) {
                    it->machine = machine;
                }
            }
        });
        // Leaving a session that is already gone leaves nothing to change.
        if (!found && !leave) status = 0x80155209;
    }
    return Answer(s, overlapped, status);
}

}  // namespace

uint32_t XSessionJoinLocal(int32_t handle, uint32_t count, GuestAddress users, GuestAddress privateFlags,
                           GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<uint64_t> xuids;
    for (uint32_t i = 0; i < count && i < 4 && users != 0; ++i) xuids.push_back(OnlineXuidOf(Load32(users + 4 * i)));
    return ChangeMembers(s, OnlineCall::kJoinLocal, handle, xuids, OwnMachine(), false, overlapped);
}
GUEST_ROUTINE_AT(0x82233CF0, XSessionJoinLocal);

uint32_t XSessionJoinRemote(int32_t handle, uint32_t count, GuestAddress xuids, GuestAddress privateFlags,
                            GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<uint64_t> list;
    for (uint32_t i = 0; i < count && i < zuk::online::kMaxSessionMembers && xuids != 0; ++i)
        list.push_back(Load64(xuids + 8 * i));
    return ChangeMembers(s, OnlineCall::kJoinRemote, handle, list, 0, false, overlapped);
}
GUEST_ROUTINE_AT(0x82233DA0, XSessionJoinRemote);

uint32_t XSessionLeaveLocal(int32_t handle, uint32_t count, GuestAddress users, GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<uint64_t> xuids;
    for (uint32_t i = 0; i < count && i < 4 && users != 0; ++i) xuids.push_back(OnlineXuidOf(Load32(users + 4 * i)));
    return ChangeMembers(s, OnlineCall::kLeave, handle, xuids, 0, true, overlapped);
}
GUEST_ROUTINE(XSessionLeaveLocal);

uint32_t XSessionStart(int32_t handle, uint32_t, GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    uint32_t status = Outcome(s, OnlineCall::kStart, 0);
    LocalEnd* end = EndOf(s, handle);
    if (status == 0 && end == nullptr) status = kInvalidArgument;
    if (status == 0 && end->host)
        s.folder.Update(end->id, [](zuk::online::ServiceSession& session) { session.started = 1; });
    return Answer(s, overlapped, status);
}
GUEST_ROUTINE_AT(0x82233FD8, XSessionStart);

uint32_t XSessionEnd(int32_t handle, GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    uint32_t status = Outcome(s, OnlineCall::kEnd, 0);
    LocalEnd* end = EndOf(s, handle);
    if (status == 0 && end == nullptr) status = kInvalidArgument;
    if (status == 0 && end->host)
        s.folder.Update(end->id, [](zuk::online::ServiceSession& session) { session.started = 0; });
    return Answer(s, overlapped, status);
}
GUEST_ROUTINE(XSessionEnd);

uint32_t XSessionDelete(int32_t handle, GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    uint32_t status = Outcome(s, OnlineCall::kDelete, 0);
    LocalEnd* end = EndOf(s, handle);
    if (status == 0 && end == nullptr) status = kInvalidArgument;
    if (status == 0) {
        if (end->host) {
            s.folder.Remove(end->id);
        } else {
            uint64_t machine = OwnMachine();
            s.folder.Update(end->id, [&](zuk::online::ServiceSession& session) {
                auto& m = session.members;
                m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& e) { return e.machine == machine; }),
                        m.end());
                auto& r = session.registrants;
                r.erase(std::remove(r.begin(), r.end(), machine), r.end());
            });
        }
        s.ends.erase(static_cast<uint32_t>(handle));
        ClearSessionNetworkKey();
    }
    return Answer(s, overlapped, status);
}
GUEST_ROUTINE_AT(0x82233C40, XSessionDelete);

uint32_t XSessionArbitrationRegister(int32_t handle, uint32_t, uint64_t, GuestAddress sizeWord, GuestAddress buffer,
                                     GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (sizeWord == 0) return kInvalidArgument;
    if (buffer == 0 || Load32(sizeWord) < kRegistrationBytes) {
        Store32(sizeWord, kRegistrationBytes);
        return kBufferTooSmall;
    }
    uint32_t status = Outcome(s, OnlineCall::kRegister, 0);
    LocalEnd* end = EndOf(s, handle);
    if (status == 0 && end == nullptr) status = kInvalidArgument;
    zuk::online::ServiceSession session;
    if (status == 0) {
        uint64_t machine = OwnMachine();
        bool found = s.folder.Update(end->id, [&](zuk::online::ServiceSession& changed) {
            auto& r = changed.registrants;
            if (std::find(r.begin(), r.end(), machine) == r.end() && r.size() < zuk::online::kMaxSessionMembers)
                r.push_back(machine);
            session = changed;
        });
        if (!found) status = 0x80155209;
    }
    if (status == 0) {
        // Every console of the session counts as registered: those that
        // registered and those whose users joined.
        std::vector<uint64_t> machines = session.registrants;
        for (const auto& m : session.members)
            if (m.machine != 0 && std::find(machines.begin(), machines.end(), m.machine) == machines.end() &&
                machines.size() < zuk::online::kMaxSessionMembers)
                machines.push_back(m.machine);
        std::memset(HostPtr(buffer), 0, kRegistrationBytes);
        GuestAddress list = buffer + 8;
        GuestAddress users = list + kRegistrantBytes * static_cast<uint32_t>(zuk::online::kMaxSessionMembers);
        Store32(buffer, static_cast<uint32_t>(machines.size()));
        Store32(buffer + 4, list);
        for (uint32_t i = 0; i < machines.size(); ++i) {
            GuestAddress r = list + kRegistrantBytes * i;
            Store64(r, machines[i]);
            Store32(r + 8, 1);
            uint64_t xuid = 0;
            for (const auto& m : session.members)
                if (m.machine == machines[i]) xuid = m.xuid;
            Store32(r + 12, xuid != 0 ? 1 : 0);
            Store64(users + 8 * i, xuid);
            Store32(r + 16, users + 8 * i);
        }
    }
    return Answer(s, overlapped, status);
}
GUEST_ROUTINE_AT(0x82233EF8, XSessionArbitrationRegister);

uint32_t XSessionSearch(uint32_t, uint32_t, uint32_t maxResults, uint32_t, uint32_t contextCount, GuestAddress,
                        GuestAddress contexts, GuestAddress sizeWord, GuestAddress results, GuestAddress overlapped) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (sizeWord == 0) return kInvalidArgument;
    uint32_t needed = 8 + kSearchBytesPerResult * std::min<uint32_t>(maxResults, 64);
    if (results == 0 || Load32(sizeWord) < needed) {
        Store32(sizeWord, needed);
        return kBufferTooSmall;
    }
    uint32_t status = Outcome(s, OnlineCall::kSearch, 0);
    if (status != 0) return Answer(s, overlapped, status);
    // The game type asked for, when the search names one.
    bool typed = false;
    uint32_t gameType = 0;
    for (uint32_t i = 0; i < contextCount && i < 8 && contexts != 0; ++i)
        if (Load32(contexts + 8 * i) == kContextGameType) {
            typed = true;
            gameType = Load32(contexts + 8 * i + 4);
        }
    uint64_t now = zuk::online::ServiceClockMs();
    uint32_t own = OnlineLocalAddress();
    std::vector<zuk::online::ServiceSession> found;
    for (auto& session : s.folder.List()) {
        if (found.size() >= std::min<uint32_t>(maxResults, 64)) break;
        if (session.hostAddress == own || session.started != 0) continue;
        if (!HostShown(s, session.hostAddress, now)) continue;
        uint32_t slots = session.publicSlots + session.privateSlots;
        std::vector<uint64_t> machines;
        for (const auto& m : session.members)
            if (std::find(machines.begin(), machines.end(), m.machine) == machines.end()) machines.push_back(m.machine);
        if (slots != 0 && machines.size() >= slots) continue;
        if (typed) {
            bool match = false;
            for (const auto& c : session.contexts) match = match || (c.id == kContextGameType && c.value == gameType);
            if (!match) continue;
        }
        found.push_back(std::move(session));
    }
    std::memset(HostPtr(results), 0, needed);
    GuestAddress entries = results + 8;
    GuestAddress extra = entries + kResultEntryBytes * static_cast<uint32_t>(found.size());
    Store32(results, static_cast<uint32_t>(found.size()));
    Store32(results + 4, found.empty() ? 0 : entries);
    for (uint32_t i = 0; i < found.size(); ++i) {
        const auto& session = found[i];
        GuestAddress e = entries + kResultEntryBytes * i;
        WriteSessionInfo(e, session);
        Store32(e + 60, session.publicSlots);
        Store32(e + 64, session.privateSlots);
        Store32(e + 68, session.publicSlots);
        Store32(e + 72, session.privateSlots);
        // The session's properties, then the host's user id and name.
        GuestAddress props = extra;
        uint32_t propertyCount = 0;
        auto property = [&](uint32_t id, uint8_t type, uint32_t value, uint32_t value2) {
            GuestAddress p = props + kPropertyBytes * propertyCount++;
            Store32(p, id);
            Store8(p + 8, type);
            Store32(p + 16, value);
            Store32(p + 20, value2);
        };
        uint32_t totalProperties = static_cast<uint32_t>(session.properties.size()) + 2;
        GuestAddress ctx = props + kPropertyBytes * totalProperties;
        GuestAddress name = ctx + 8 * static_cast<uint32_t>(session.contexts.size());
        size_t nameLength = strnlen(session.hostName, zuk::online::kHostNameBytes - 1);
        for (const auto& v : session.properties) property(v.id, kTypeInt32, v.value, 0);
        property(kPropertyHostXuid, kTypeInt64, static_cast<uint32_t>(session.hostXuid >> 32),
                 static_cast<uint32_t>(session.hostXuid));
        property(kPropertyHostName, kTypeWide, static_cast<uint32_t>(2 * (nameLength + 1)), name);
        for (uint32_t c = 0; c < session.contexts.size(); ++c) {
            Store32(ctx + 8 * c, session.contexts[c].id);
            Store32(ctx + 8 * c + 4, session.contexts[c].value);
        }
        for (size_t k = 0; k <= nameLength; ++k)
            Store16(name + 2 * static_cast<uint32_t>(k), static_cast<uint8_t>(session.hostName[k]));
        Store32(e + 76, propertyCount);
        Store32(e + 80, static_cast<uint32_t>(session.contexts.size()));
        Store32(e + 84, props);
        Store32(e + 88, ctx);
        extra = name + 2 * static_cast<uint32_t>(zuk::online::kHostNameBytes);
    }
    return Answer(s, overlapped, 0);
}
GUEST_ROUTINE_AT(0x82234128, XSessionSearch);

int32_t NetDll_XNetXnAddrToInAddr(uint32_t, GuestAddress address, GuestAddress, GuestAddress addressWord) {
    if (address == 0 || addressWord == 0) return static_cast<int32_t>(kInvalidArgument);
    uint32_t word = Load32(address);
    if ((word & 0xFF000000u) != 0x7F000000u) return static_cast<int32_t>(kInvalidArgument);
    Store32(addressWord, word);
    return 0;
}
GUEST_ROUTINE_AT(0x822339C0, NetDll_XNetXnAddrToInAddr);

int32_t NetDll_XNetQosLookup(uint32_t, uint32_t count, GuestAddress addresses, GuestAddress, GuestAddress, uint32_t,
                             GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress result) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (result == 0 || (count != 0 && addresses == 0) || count > 64) return static_cast<int32_t>(kInvalidArgument);
    if (uint32_t status = Outcome(s, OnlineCall::kQosLookup, 0); status != 0) return static_cast<int32_t>(status);
    if (s.pendingCount == kMaxPending) return static_cast<int32_t>(0x80004005);
    GuestAddress block = AllocPhysicalMemory(8 + kQosEntryBytes * count, 0xFFFFFFFF, 16, 0);
    if (block == 0) return static_cast<int32_t>(0x8007000E);
    std::memset(HostPtr(block), 0, 8 + kQosEntryBytes * count);
    Store32(block, count);
    Store32(block + 4, count);
    // The addresses the game passed live on its stack: copied beside the result.
    PendingCall call;
    call.kind = Completion::kQos;
    call.pumpsLeft = s.asyncPumps;
    call.qos = block;
    call.qosCount = count;
    GuestAddress copy = AllocPhysicalMemory(8 * count + 8, 0xFFFFFFFF, 16, 0);
    if (copy == 0) {
        FreePhysicalMemory(block);
        return static_cast<int32_t>(0x8007000E);
    }
    for (uint32_t i = 0; i < count; ++i) {
        Store32(copy + 4 * i, copy + 4 * count + 4 * i);
        Store32(copy + 4 * count + 4 * i, Load32(Load32(addresses + 4 * i)));
    }
    call.qosAddresses = copy;
    s.pending[s.pendingCount++] = call;
    Store32(result, block);
    s.qosCopies[block] = copy;
    return 0;
}
GUEST_ROUTINE_AT(0x82233A08, NetDll_XNetQosLookup);

int32_t NetDll_XNetQosRelease(uint32_t, GuestAddress result) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.qosCopies.find(result);
    if (it == s.qosCopies.end()) return static_cast<int32_t>(kInvalidArgument);
    // A lookup still pending is forgotten with its result.
    for (size_t i = 0; i < s.pendingCount;) {
        if (s.pending[i].kind == Completion::kQos && s.pending[i].qos == result) {
            s.pending[i] = s.pending[--s.pendingCount];
        } else {
            ++i;
        }
    }
    FreePhysicalMemory(it->second);
    FreePhysicalMemory(result);
    s.qosCopies.erase(it);
    return 0;
}
GUEST_ROUTINE_AT(0x82233A68, NetDll_XNetQosRelease);

int32_t NetDll_XNetQosListen(uint32_t, GuestAddress sessionId, GuestAddress, uint32_t dataBytes, uint32_t,
                             uint32_t flags) {
    SessionState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (sessionId == 0) return static_cast<int32_t>(kInvalidArgument);
    uint8_t id[zuk::online::kSessionIdBytes];
    std::memcpy(id, HostPtr(sessionId), sizeof(id));
    s.listens.push_back({flags, dataBytes});
    bool on = (flags & kQosStop) == 0;
    s.folder.Update(id, [&](zuk::online::ServiceSession& session) { session.listening = on ? 1 : 0; });
    return 0;
}
GUEST_ROUTINE_AT(0x822339E8, NetDll_XNetQosListen);

uint32_t NetDll_XNetGetTitleXnAddr(uint32_t, GuestAddress address) {
    if (address == 0) return 0;
    WriteTitleAddress(address, OnlineLocalAddress());
    return kTitleAddressKnown;
}
GUEST_ROUTINE(NetDll_XNetGetTitleXnAddr);

int32_t NetDll_XNetXnAddrToMachineId(uint32_t, GuestAddress address, GuestAddress machineId) {
    if (address == 0 || machineId == 0) return static_cast<int32_t>(kInvalidArgument);
    Store64(machineId, MachineOf(Load32(address)));
    return 0;
}
GUEST_ROUTINE(NetDll_XNetXnAddrToMachineId);

}  // namespace xapi
