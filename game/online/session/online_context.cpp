// The online context's state dispatch and requests.
#include "game/online/session/online_context.h"

#include <cstring>

#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_search.h"
#include "game/online/session/session_states.h"
#include "game/online/session/socket_drain.h"
#include "game/online/session/voice_chat.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/net_socket.h"
#include "game/platform/platform_data.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"

namespace game::online {

namespace {

GuestPtr<OnlineContext> ContextCtx(GuestAddress context) { return GuestPtr<OnlineContext>(context); }

void ClearHostSettings(GuestPtr<OnlineContext> c) { std::memset(HostPtr(c.Address() + 12), 0, 24); }
void ClearSearchSettings(GuestPtr<OnlineContext> c) { std::memset(HostPtr(c.Address() + 36), 0, 16); }

constexpr uint32_t kContextPending = 997;
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kSocketNonBlocking = 0x8004667E;
constexpr uint32_t kTitleAddressBytes = 36;
// The title address normally comes at once; a missing network must not hang the start.
constexpr uint32_t kTitleAddressTries = 64;
constexpr int32_t kContextFamilyInet = 2;
constexpr int32_t kTypeDatagram = 2;
constexpr int32_t kProtocolVoiceAndData = 254;
constexpr int32_t kProtocolUdp = 17;

uint32_t ContextNow() { return CallRegistered<&xapi::GetTickCount>(); }

GuestPtr<SessionRecord> ContextCurrent(GuestPtr<OnlineContext> c) { return GuestPtr<SessionRecord>(c->current); }

// A 16-byte IPv4 socket address: family 2, the port, the address word.
void WriteSocketAddress(GuestAddress at, uint16_t port, uint32_t address) {
    std::memset(HostPtr(at), 0, 16);
    Store16(at, kContextFamilyInet);
    Store16(at + 2, port);
    Store32(at + 4, address);
}

uint32_t OpenBoundSocket(GuestAddress socketObject, int32_t protocol, uint16_t port) {
    if (socketObject == 0) return 0;
    GuestPtr<platform::NetSocket> socket(socketObject);
    GuestStackFrame frame(24);
    GuestAddress address = frame.Take(16);
    GuestAddress argument = frame.Take(4);
    if (platform::OpenNetSocket(socket, kContextFamilyInet, kTypeDatagram, protocol) == 0) return 0;
    WriteSocketAddress(address, port, 0);
    if (platform::BindNetSocket(socket, address, 16) == 0) return 0;
    Store32(argument, 1);
    return platform::IoctlNetSocket(socket, kSocketNonBlocking, argument);
}

// A handler's sender that is one of this console's own entries.
bool FromLocalEntry(GuestPtr<SessionRecord> record, uint32_t source) {
    if (!record) return false;
    GuestPtr<PeerEntry> entry = FindPeerByAddress(record, source);
    return entry && entry->local != 0;
}

}  // namespace

uint32_t IsEntryTalking(GuestAddress entry) {
    if (entry == 0) return 0;
    GuestAddress record = GuestPtr<PeerEntry>(entry)->record;
    if (record == 0) return 0;
    GuestAddress context = GuestPtr<SessionRecord>(record)->context;
    if (context == 0) return 0;
    return IsPeerTalking(context, entry);
}
GUEST_ROUTINE_AT(0x82184268, IsEntryTalking);

uint32_t SessionMessageSize(uint32_t kind) {
    switch (kind) {
        case kMessageJoinRequest:
            return 50;
        case kMessageJoinReply:
            return 82;
        case kMessageVoice:
            return 22;
        default:
            return kind >= 1 && kind <= 8 ? 10 : 0;
    }
}

void InitMessageHeader(GuestAddress message, uint32_t kind) {
    Store16(message + 2, static_cast<uint16_t>(kind));
    std::memset(HostPtr(message + 4), 0, 8);
    uint32_t size = SessionMessageSize(kind);
    Store16(message, static_cast<uint16_t>(size != 0 ? size : 10));
}
GUEST_ROUTINE_AT(0x82184A00, InitMessageHeader);

uint32_t OpenSessionSockets(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (OpenBoundSocket(c->messageSocket, kProtocolVoiceAndData, kSessionPort) == 0) return 0;
    return OpenBoundSocket(c->dataSocket, kProtocolUdp, kGameDataPort);
}
GUEST_ROUTINE_AT(0x82184A50, OpenSessionSockets);

void HandleJoinReply(GuestAddress context, GuestAddress message, uint32_t source) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestPtr<SessionRecord> record = ContextCurrent(c);
    if (!record || FromLocalEntry(record, source)) return;
    if (Load16(message + 80) == 0) {
        PostOnlineEvent(c->manager, kEventJoinRefused);
        return;
    }
    if (c->joined != 0) return;
    c->nonce = Load64(message + 24);
    // The host's name is its claim: it ends inside its 16 bytes.
    Store8(message + 47, 0);
    GuestStackFrame frame(24);
    GuestAddress members = frame.Take(8);
    GuestAddress flags = frame.Take(4);
    Store64(members, Load64(message + 48));
    Store32(flags, 1);
    bool ok = CallRegistered<&xapi::XSessionJoinRemote>(static_cast<int32_t>(c->handle), uint32_t{1}, members, flags,
                                                        GuestAddress{0}) == 0;
    if (ok) {
        if (record->host == 0) {
            record->host =
                AddRemotePeerEntry(record, Load64(message + 16), message + 48, message + 32, source).Address();
        } else {
            GuestPtr<PeerEntry> host(record->host);
            host->machineId = Load64(message + 16);
            host->xuid = Load64(message + 48);
            host->address = source;
        }
        if (record->host != 0) GuestPtr<PeerEntry>(record->host)->lastHeard = ContextNow();
        std::memcpy(HostPtr(record.Address() + 92), HostPtr(message + 56), 24);
        record->voice = Load16(message + 82) != 0 ? 1 : 0;
        uint32_t user = GetOnlineUserIndex(c->manager);
        Store32(members, user);
        Store32(flags, c->privateFlag);
        ok = CallRegistered<&xapi::XSessionJoinLocal>(static_cast<int32_t>(c->handle), uint32_t{1}, members, flags,
                                                      GuestAddress{0}) == 0;
        if (ok) {
            AddLocalPeerEntry(record, c->machineId, user);
            c->joined = 1;
            return;
        }
    }
    CallRegistered<&xapi::GetLastError>();
    c->state = 1;
    PostOnlineEvent(c->manager, kEventSessionFailed);
}
GUEST_ROUTINE_AT(0x82184B38, HandleJoinReply);

void HandleHandshake(GuestAddress context, GuestAddress, uint32_t source) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (FromLocalEntry(ContextCurrent(c), source)) return;
    if (c->state == 6) c->state = 9;
}
GUEST_ROUTINE_AT(0x82184D18, HandleHandshake);

void HandleKeepAlive(GuestAddress context, GuestAddress, uint32_t source) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestPtr<SessionRecord> record = ContextCurrent(c);
    if (!record) return;
    GuestPtr<PeerEntry> entry = FindPeerByAddress(record, source);
    if (entry && entry->local != 0) return;
    if (IsLocalSessionHost(c->manager) == 0) entry = GuestPtr<PeerEntry>(record->host);
    if (entry) entry->lastHeard = ContextNow();
}
GUEST_ROUTINE_AT(0x82184D78, HandleKeepAlive);

void HandleVoice(GuestAddress context, GuestAddress message, uint32_t source) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestPtr<SessionRecord> record = ContextCurrent(c);
    if (!record || FromLocalEntry(record, source)) return;
    GuestPtr<PeerEntry> entry = FindPeerByXuid(record, Load64(message + 16));
    // The user id is the sender's claim: only the entry it names, from that entry's own address.
    if (!entry || entry->local != 0 || entry->address != source || c->voice == 0) return;
    uint32_t n = Load16(message + kVoiceCountOffset);
    if (n > kVoiceMessageMax - kVoiceMessageMin) return;
    CallRegistered<&SubmitVoiceData>(c->voice, message + kVoiceMessageMin, n, entry.Address());
}
GUEST_ROUTINE_AT(0x82184DF0, HandleVoice);

void PollGameDataSocket(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->dataSocket == 0) return;
    DrainNetSocket(c->dataSocket, kGameDataReceiveBytes, [&](GuestAddress buffer, int32_t n, GuestAddress source) {
        if (n <= 0 || n > static_cast<int32_t>(kGameDataReceiveBytes)) return;
        if (Load16(source + 2) != kGameDataPort) return;
        GuestPtr<SessionRecord> record = ContextCurrent(c);
        if (!record) return;
        GuestPtr<PeerEntry> entry = FindPeerByAddress(record, Load32(source + 4));
        if (!entry || entry->local != 0) return;
        BroadcastPeerData(c->manager, entry.Address(), buffer, static_cast<uint32_t>(n));
    });
}
GUEST_ROUTINE_AT(0x82184E70, PollGameDataSocket);

void DropPeer(GuestAddress context, GuestAddress addressWord) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestPtr<SessionRecord> record = ContextCurrent(c);
    if (!record || addressWord == 0) return;
    GuestPtr<PeerEntry> entry = FindPeerByAddress(record, Load32(addressWord));
    if (!entry) return;
    CallRegistered<&BroadcastPeerLost>(c->manager, entry.Address());
    if (c->voice != 0) CallRegistered<&UnregisterRemoteTalker>(c->voice, entry->xuid);
    // The record must not keep naming the entry it is about to free.
    if (record->host == entry.Address()) record->host = 0;
    RemovePeerEntry(record, addressWord);
}
GUEST_ROUTINE_AT(0x82184F28, DropPeer);

GuestAddress OnlineStateTable() {
    return platform::WriteClassTable(
        image::kOnlineStateTable,
        {GUEST_ADDRESS_OF(EmptyStateRoutine), GUEST_ADDRESS_OF(EmptyStateRoutine), GUEST_ADDRESS_OF(RunSearchState),
         GUEST_ADDRESS_OF(RunHostCreateState), GUEST_ADDRESS_OF(RunJoinListedState),
         GUEST_ADDRESS_OF(RunHostLobbyState), GUEST_ADDRESS_OF(RunJoinWaitState),
         GUEST_ADDRESS_OF(RunSessionStartState), GUEST_ADDRESS_OF(RunHostHandshakeState),
         GUEST_ADDRESS_OF(RunRegistrationState), GUEST_ADDRESS_OF(RunRegisteredState), GUEST_ADDRESS_OF(RunMatchState),
         GUEST_ADDRESS_OF(LeaveSession), GUEST_ADDRESS_OF(RunDeleteState), GUEST_ADDRESS_OF(RunJoinInvitedState)});
}

uint32_t DispatchOnlineState(GuestAddress context) {
    uint32_t state = ContextCtx(context)->state;
    // A state word outside the table runs nothing and fails.
    if (state >= kOnlineStateCount) return 0;
    GuestAddress routine = Load32(image::kOnlineStateTable + 4u * state);
    return CallGuest<uint32_t>(routine, context) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82184F88, DispatchOnlineState);

uint32_t EnterQuickMatch(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    c->state = 2;
    c->kind = 1;
    ClearHostSettings(c);
    ClearSearchSettings(c);
    c->totalSlots = 2;
    if (settings == 0) {
        c->hostRanked = 0;
        c->searchRanked = 0;
        c->voiceProperty = 1;
        c->searchFlag = 1;
        c->hostRating = 0;
        c->searchRating = 0;
    } else {
        int32_t rating = static_cast<int32_t>(Load32(settings));
        c->hostRanked = 1;
        c->searchRanked = 1;
        c->voiceProperty = Load8(settings + 8);
        c->searchFlag = Load8(settings + 8);
        c->hostRating = rating;
        c->searchRating = rating;
        c->searchRule = static_cast<int32_t>(Load32(settings + 4));
    }
    c->context0 = 0;
    c->property2 = 2;
    c->property3 = 50;
    return 1;
}
GUEST_ROUTINE_AT(0x82184FD0, EnterQuickMatch);

uint32_t EnterHosting(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    if (settings == 0) {
        ClearHostSettings(c);
        c->hostRanked = 0;
        c->totalSlots = 2;
        c->voiceProperty = 1;
    } else {
        std::memcpy(HostPtr(context + 12), HostPtr(settings), 24);
    }
    ClearSearchSettings(c);
    c->state = 3;
    c->kind = 2;
    c->searchRanked = c->hostRanked;
    c->searchFlag = c->voiceProperty;
    return 1;
}
GUEST_ROUTINE_AT(0x821850A0, EnterHosting);

uint32_t EnterListSearch(GuestAddress context, GuestAddress settings) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    if (settings != 0) {
        std::memcpy(HostPtr(context + 36), HostPtr(settings), 16);
    } else {
        ClearSearchSettings(c);
        c->searchFlag = 1;
    }
    ClearHostSettings(c);
    c->state = 2;
    c->kind = 3;
    c->hostRanked = c->searchRanked;
    c->voiceProperty = c->searchFlag;
    return 1;
}
GUEST_ROUTINE_AT(0x82185140, EnterListSearch);

uint32_t EnterJoinListed(GuestAddress context, GuestAddress block) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state != 1) return 0;
    c->phase = 0;
    c->chosenRecord = Load32(block);
    c->state = 4;
    c->kind = 4;
    c->searchRating = static_cast<int32_t>(Load32(block + 4));
    c->searchRule = static_cast<int32_t>(Load32(block + 8));
    Store32(context + 48, Load32(block + 12));
    ClearHostSettings(c);
    c->searchRanked = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821851F8, EnterJoinListed);

uint32_t EnterJoinInvited(GuestAddress context, GuestAddress invitation) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state != 1) return 0;
    uint64_t inviter = Load64(invitation + 8);
    GuestStackFrame frame(8);
    GuestAddress xuid = frame.Take(8);
    for (uint32_t user = 0; user < 4; ++user) {
        if (CallRegistered<&xapi::XamUserGetXUID>(user, xuid) == 0 && Load64(xuid) == inviter) {
            PostOnlineEvent(c->manager, kEventOwnInvite);
            return 1;
        }
    }
    c->phase = 0;
    c->state = 14;
    c->kind = 4;
    std::memcpy(HostPtr(context + offsetof(OnlineContext, sessionId)), HostPtr(invitation + 20), 60);
    c->privateFlag = Load32(invitation + 80) != 0 ? 1 : 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82185298, EnterJoinInvited);

uint32_t EnterLeaving(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    c->state = 12;
    c->kind = 5;
    c->phase = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82185348, EnterLeaving);

uint32_t LeaveSession(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestAddress block = context + offsetof(OnlineContext, asyncStatus);
    GuestStackFrame frame(8);
    GuestAddress users = frame.Take(4);
    if (c->phase == 0) {
        if (c->asyncStatus == kContextPending)
            CallRegistered<&xapi::XGetOverlappedResult>(block, GuestAddress{0}, uint32_t{1});
        if (c->registration != 0) platform::OperatorDelete(c->registration);
        c->registration = 0;
        if (c->voice != 0 && CallRegistered<&IsVoiceActive>(c->voice) != 0)
            CallRegistered<&UnregisterSessionTalkers>(c->voice);
        if (c->started == 1) {
            ResetOnlineAsyncBlock(context);
            CallRegistered<&xapi::XSessionEnd>(static_cast<int32_t>(c->handle), block);
        }
        if (c->messageSocket != 0) platform::CloseNetSocket(GuestPtr<platform::NetSocket>(c->messageSocket));
        if (c->dataSocket != 0) platform::CloseNetSocket(GuestPtr<platform::NetSocket>(c->dataSocket));
        c->phase = 1;
        return 1;
    }
    if (c->started == 1) {
        if (c->asyncStatus == kContextPending) return 1;
        CallRegistered<&xapi::XGetOverlappedResult>(block, GuestAddress{0}, uint32_t{0});
        c->started = 0;
    }
    if (c->joined == 1) {
        Store32(users, GetOnlineUserIndex(c->manager));
        uint32_t result = CallRegistered<&xapi::XSessionLeaveLocal>(static_cast<int32_t>(c->handle), uint32_t{1}, users,
                                                                    GuestAddress{0});
        c->joined = 0;
        if (result != 0) CallRegistered<&xapi::GetLastError>();
    }
    c->phase = 0;
    c->state = 13;
    return 1;
}
GUEST_ROUTINE_AT(0x82185370, LeaveSession);

uint32_t IsHeadsetPresent(GuestAddress context, uint32_t user) {
    GuestAddress voice = ContextCtx(context)->voice;
    if (voice == 0) return 0;
    GuestAddress engine = GuestPtr<VoiceChat>(voice)->engine;
    if (engine == 0) return 0;
    return CallVirtual<uint32_t>(engine, 13, user) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821854B8, IsHeadsetPresent);

uint32_t IsPeerTalking(GuestAddress context, GuestAddress entry) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->voice == 0 || entry == 0) return 0;
    GuestPtr<PeerEntry> e(entry);
    uint32_t answer = e->local != 0 ? CallRegistered<&QueryLocalTalker>(c->voice, GetOnlineUserIndex(c->manager))
                                    : CallRegistered<&QueryRemoteTalker>(c->voice, e->xuid);
    return answer != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821854C0, IsPeerTalking);

GuestAddress UpdateVoiceIfSession(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->current == 0) return context;
    if (c->voice == 0) return 0;
    // A player muted (or no longer muted) in mid-session is heard of here: the
    // mute flag follows the list before the voice's frame runs, so a mute
    // stops both directions at once and is not left until the next session.
    CallRegistered<&UpdateVoiceMute>(c->voice, c->current);
    return CallRegistered<&RunVoiceState>(c->voice);
}
GUEST_ROUTINE_AT(0x82185518, UpdateVoiceIfSession);

GuestAddress EmptyStateRoutine(GuestAddress context) { return context; }
GUEST_ROUTINE_AT(0x8218552C, EmptyStateRoutine);

uint32_t StartNetwork(GuestAddress context) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    if (c->state == 0) c->state = 1;
    GuestStackFrame frame(kTitleAddressBytes + 4);
    GuestAddress address = frame.Take(kTitleAddressBytes);
    bool known = false;
    for (uint32_t i = 0; i < kTitleAddressTries && !known; ++i)
        known = CallRegistered<&xapi::NetDll_XNetGetTitleXnAddr>(platform::kNetCallerTitle, address) != 0;
    if (!known) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            ZUK_LOG_WARN("online", "the console's network address is not known: the network does not start");
        }
        return 0;
    }
    CallRegistered<&xapi::NetDll_XNetXnAddrToMachineId>(platform::kNetCallerTitle, address,
                                                        context + offsetof(OnlineContext, machineId));
    if (c->voice == 0) return 0;
    return CallRegistered<&InitVoiceChat>(c->voice) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82185530, StartNetwork);

uint32_t SendSessionMessage(GuestAddress context, GuestAddress message, GuestAddress addressWord,
                            uint32_t dropOnFailure) {
    GuestPtr<OnlineContext> c = ContextCtx(context);
    GuestStackFrame frame(16);
    GuestAddress destination = frame.Take(16);
    WriteSocketAddress(destination, kSessionPort, addressWord != 0 ? Load32(addressWord) : kLoopback);
    std::memcpy(HostPtr(message + 4), HostPtr(context + offsetof(OnlineContext, sessionId)), 8);
    uint32_t length = Load16(message) + 2u;
    if (Load16(message + 2) == kMessageVoice) length += Load16(message + kVoiceCountOffset);
    // Nothing past the message buffer goes out, whatever the counts say.
    bool fits = length <= (Load16(message + 2) == kMessageVoice ? kVoiceMessageMax : kVoiceCountOffset);
    int32_t sent = -1;
    if (fits && c->messageSocket != 0)
        sent = CallRegistered<&platform::SendToNetSocket>(GuestPtr<platform::NetSocket>(c->messageSocket), message,
                                                          static_cast<int32_t>(length), destination, 16);
    if (sent == static_cast<int32_t>(length)) return 1;
    if (dropOnFailure == 1) DropPeer(context, addressWord);
    return 0;
}
GUEST_ROUTINE_AT(0x821855A0, SendSessionMessage);

}  // namespace game::online
