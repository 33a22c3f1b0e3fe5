// The online service as one console sees it: which profiles are signed in
// online, their user ids, the millisecond tick the session layer counts in,
// and the bounded wide-to-multibyte conversion. Several instances on one
// machine tell their users apart by their instance number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/memory.h"

namespace xapi {

using guest::GuestAddress;

// Profiles whose slots are signed in to the online service (answer 2 to GetSigninState).
void SetOnlineProfiles(std::vector<uint32_t> users);
bool IsOnlineProfile(uint32_t user);
// The instance number that keeps user ids and machine ids distinct between consoles.
void SetOnlineInstance(uint32_t instance);
uint32_t OnlineInstance();
// The user id of a slot: distinct per instance and slot; 0 for no profile.
uint64_t OnlineXuidOf(uint32_t user);
// Forgets the online profiles, the instance and everything set or recorded below.
void ResetOnlineServices();

// ---- what tests set: the console's answers ----
// StartOnlineServices answers this status (0: started).
void SetOnlineServicesStatus(uint32_t status);
// The console's locale setting (GetConsoleLocale).
void SetConsoleLocale(uint32_t locale);
// The user ids of the alternative friends list (EnumerateAltFriends); failing answers 0x80004005.
void SetAltFriends(std::vector<uint64_t> xuids, bool failing = false);
// The Ethernet link status (GetEthernetLinkStatus); 1 (connected) after a reset.
void SetEthernetLinkStatus(uint32_t status);
// The system screens the title asked for, in order.
struct SystemScreenCall {
    enum Kind { kFriends, kAltFriends, kGamerCard } kind;
    uint32_t user;
    uint64_t xuid;  // the gamer card's
};
std::vector<SystemScreenCall> GetSystemScreenCalls();
// The user contexts (XUserSetContext) the title set, in order, and the value
// each user slot (0..3) holds for a context id (0 when never set).
struct UserContextCall {
    uint32_t user;
    uint32_t id;
    uint32_t value;
};
std::vector<UserContextCall> GetUserContextCalls();
uint32_t GetUserContext(uint32_t user, uint32_t id);

// ---- guest-shaped (placeholder addresses) ----
// (user, out 64-bit XUID) -> 0, or 0x80070525 for a slot without a profile.
uint32_t XamUserGetXUID(uint32_t user, GuestAddress xuidOut);
// (user, buffer, size) -> 0: the profile name, cut to size - 1 bytes and terminated.
uint32_t XamUserGetName(uint32_t user, GuestAddress buffer, uint32_t size);
// The platform's millisecond tick: the time base (50 MHz) divided by 50,000.
uint32_t GetTickCount();
// Converts wide characters (big-endian units, up to a zero when sourceUnits is
// -1) to bytes; never writes more than destinationBytes and never reads past
// sourceUnits. Characters beyond ASCII become '?'. Answers the bytes written
// (with the terminator when it was reached and fitted).
int32_t WideCharToMultiByte(uint32_t codePage, uint32_t flags, GuestAddress source, int32_t sourceUnits,
                            GuestAddress destination, int32_t destinationBytes, GuestAddress defaultChar,
                            GuestAddress usedDefault);

// Starts the console's online services: the status set by tests (0 started).
uint32_t StartOnlineServices();  // guest 0x82234368
// The console's locale setting (configuration category 3, setting 14).
uint32_t GetConsoleLocale();  // guest 0x82209668
// Writes the alternative friends list at `list`: the count word, then
// entries of 120 bytes (the user id in the first 8), at most `capacity`
// entries. 0 on success.
uint32_t EnumerateAltFriends(GuestAddress list, uint32_t capacity);  // guest 0x82236A18
// The alternative friends screen and the platform's friends and gamer-card
// screens; each is recorded and answers 0.
uint32_t ShowAltFriendsUI(uint32_t user);                          // guest 0x82236A48
uint32_t XamShowFriendsUI(uint32_t user);                          // guest 0x82208D20
uint32_t XamShowGamerCardUIForXUID(uint32_t user, uint64_t xuid);  // guest 0x82208D28
// The Ethernet link status; nonzero while the cable is connected.
uint32_t GetEthernetLinkStatus();  // guest 0x82233A88

// ---- the fake online service (online_session.cpp) ----
// The folder a user's instances share the service through (made when
// missing); "" closes it. The folder left is left clean: this instance's presence
// file goes, and the folder's lock file with the last instance that leaves it. Without
// a folder no session can be created or found.
bool SetOnlineServiceFolder(const std::string& path);
// What keeps the service from working in its folder now: a name of its own (the lock, this
// instance's presence stamp, a temporary file) that it can neither use nor replace, and why;
// empty while nothing does.
std::string OnlineServiceBlocked();
// A session a search or a probe found whose host's presence cannot be read (something else
// stands at the stamp's name: whether the host is there cannot be told), and why; kept until the
// folder is set again, empty when there was none.
std::string OnlineHostUnseen();
// The sessions this console hosts draw what the title sees of them (their ids,
// exchange keys and nonces) from a generator seeded from the machine's
// randomness; a run that must repeat byte for byte (a road, whose state hash
// covers the session record) seeds it with its own number instead. The key
// that seals a session's datagrams never reaches the title and is drawn from
// the machine's randomness all the same, seed or none.
void SeedOnlineSessionDraws(uint64_t seed);
// Asynchronous calls complete this many pumps after they were made (2 after a reset).
void SetOnlineAsyncPumps(uint32_t pumps);
// Completes the asynchronous calls that are due and stamps this instance's
// presence (at most once a second); once a frame, beside the archive pump.
void PumpOnlineService();
// The calls a test can make fail: the next `count` calls answer (or complete
// with) `status`.
enum class OnlineCall {
    kCreate,
    kJoinLocal,
    kJoinRemote,
    kLeave,
    kStart,
    kEnd,
    kDelete,
    kRegister,
    kSearch,
    kQosLookup,
    kStatsEnumerate,
    kStatsRead,
    kFriends,
    kStatsWrite  // the statistics service (stats_service.h)
};
void FailOnlineCall(OnlineCall call, uint32_t status, uint32_t count = 1);
// For the service's other parts: the status an injected failure gives `call`, else `otherwise`.
uint32_t TakeOnlineCallOutcome(OnlineCall call, uint32_t otherwise);
// Answers an overlapped call as the session calls are: without a block `status`
// at once; else 997 in the block, and `status` (with `info` at +4) lands in it
// the pumps later that SetOnlineAsyncPumps says.
uint32_t AnswerOnlineCall(GuestAddress block, uint32_t status, uint32_t info);
// A whole file of the service folder for the service's other parts; false
// without a folder, when it is missing, or (reading) longer than `most`.
bool WriteOnlineServiceFile(const std::string& name, const std::vector<uint8_t>& bytes);
bool ReadOnlineServiceFile(const std::string& name, std::vector<uint8_t>* bytes, size_t most);
// The round trip a QoS probe of the host at `address` measures (30 ms when not set).
void SetQosRoundTrip(uint32_t address, uint32_t milliseconds);
// What the title asked of its QoS listener, in order.
struct QosListenCall {
    uint32_t flags;
    uint32_t dataBytes;
};
std::vector<QosListenCall> GetQosListenCalls();
// The value a user slot set for a property id (XUserSetProperty), 0 when never set.
uint32_t GetUserProperty(uint32_t user, uint32_t id);
// The sessions of the service folder as the service holds them.
struct OnlineSessionView {
    uint8_t id[8];
    uint32_t hostAddress;
    uint64_t hostXuid;
    bool started;
    bool listening;
    uint32_t members;
    uint32_t registrants;
};
std::vector<OnlineSessionView> ListOnlineSessions();
// Forgets the folder, the local ends, pending calls, failures and properties
// (ResetOnlineServices does this too).
void ResetOnlineSessions();

// ---- the platform session service ----
// Each takes the session handle and an overlapped block, 0 for a synchronous
// call (then the answer is 0 on success or an error code).
// Joins `count` remote members: user ids (64-bit each) and private-slot flags (32-bit each).
uint32_t XSessionJoinRemote(int32_t handle, uint32_t count, GuestAddress xuids, GuestAddress privateFlags,
                            GuestAddress overlapped);  // guest 0x82233DA0
// Joins `count` local members: user indices (32-bit each) and private-slot flags (32-bit each).
uint32_t XSessionJoinLocal(int32_t handle, uint32_t count, GuestAddress users, GuestAddress privateFlags,
                           GuestAddress overlapped);  // guest 0x82233CF0
uint32_t XSessionLeaveLocal(int32_t handle, uint32_t count, GuestAddress users, GuestAddress overlapped);
uint32_t XSessionEnd(int32_t handle, GuestAddress overlapped);
uint32_t XSessionStart(int32_t handle, uint32_t flags, GuestAddress overlapped);  // guest 0x82233FD8
uint32_t XSessionDelete(int32_t handle, GuestAddress overlapped);                 // guest 0x82233C40
// Registers this console for `nonce`; without a buffer it answers 122 and the
// byte count it needs in `sizeWord`.
uint32_t XSessionArbitrationRegister(int32_t handle, uint32_t flags, uint64_t nonce, GuestAddress sizeWord,
                                     GuestAddress buffer, GuestAddress overlapped);  // guest 0x82233EF8
// Creates a session (or this console's local end of one): writes the nonce,
// the 60-byte session information and the handle.
uint32_t XSessionCreate(uint32_t flags, uint32_t user, uint32_t publicSlots, uint32_t privateSlots, GuestAddress nonce,
                        GuestAddress sessionInfo, GuestAddress overlapped, GuestAddress handle);  // guest 0x82233A90
// Searches sessions; without a buffer it answers 122 and the byte count it needs in `sizeWord`.
uint32_t XSessionSearch(uint32_t procedure, uint32_t user, uint32_t maxResults, uint32_t propertyCount,
                        uint32_t contextCount, GuestAddress properties, GuestAddress contexts, GuestAddress sizeWord,
                        GuestAddress results, GuestAddress overlapped);                 // guest 0x82234128
void XUserSetContext(uint32_t user, uint32_t id, uint32_t value);                       // guest 0x82208998
void XUserSetProperty(uint32_t user, uint32_t id, uint32_t bytes, GuestAddress value);  // guest 0x82208A58
// Translates a host's network address record within a session to its address word; 0 on success.
int32_t NetDll_XNetXnAddrToInAddr(uint32_t caller, GuestAddress address, GuestAddress sessionId,
                                  GuestAddress addressWord);  // guest 0x822339C0
// Probes `count` hosts (arrays of pointers to their addresses, session ids and
// keys); the platform's result record goes to `result`.
int32_t NetDll_XNetQosLookup(uint32_t caller, uint32_t count, GuestAddress addresses, GuestAddress sessionIds,
                             GuestAddress keys, uint32_t gatewayCount, GuestAddress gateways, GuestAddress services,
                             uint32_t probes, uint32_t bitsPerSecond, uint32_t flags, uint32_t event,
                             GuestAddress result);                    // guest 0x82233A08
int32_t NetDll_XNetQosRelease(uint32_t caller, GuestAddress result);  // guest 0x82233A68
// Starts or stops (flags 16) the quality-of-service listener of a session id.
int32_t NetDll_XNetQosListen(uint32_t caller, GuestAddress sessionId, GuestAddress data, uint32_t dataBytes,
                             uint32_t bitsPerSecond, uint32_t flags);  // guest 0x822339E8
// The final result of an overlapped operation, waiting for it when `wait` is non-zero.
uint32_t XGetOverlappedResult(GuestAddress overlapped, GuestAddress result, uint32_t wait);  // guest 0x82209598

}  // namespace xapi
