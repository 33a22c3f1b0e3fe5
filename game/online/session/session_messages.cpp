// Session messages on port 1000: the receiver, its checks, and the handlers
// of the join request, the start, its acknowledgement and the ready message.
#include "game/online/session/session_messages.h"

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/online/session/socket_drain.h"
#include "game/online/session/voice_chat.h"
#include "game/platform/net_socket.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"

namespace game::online {

namespace {

GuestPtr<OnlineContext> Ctx(GuestAddress context) { return GuestPtr<OnlineContext>(context); }
GuestPtr<SessionRecord> Current(GuestPtr<OnlineContext> c) { return GuestPtr<SessionRecord>(c->current); }
uint32_t Now() { return CallRegistered<&xapi::GetTickCount>(); }

void RefuseMalformed(uint32_t kind, int32_t length) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    ZUK_LOG_WARN("online", "a session message of kind {} and {} bytes does not have its kind's length: refused", kind,
                 length);
}

void RefuseSender(uint32_t kind) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    ZUK_LOG_WARN("online", "a session message of kind {} came from an address other than the host's: refused", kind);
}

bool OnlyFromHost(uint32_t kind) {
    return kind == kMessageJoinReply || kind == kMessageStart || kind == kMessageHandshake || kind == kMessageKeepAlive;
}

}  // namespace

uint32_t SendSessionKind(GuestAddress context, uint32_t kind, uint32_t address, uint32_t dropOnFailure) {
    GuestStackFrame frame(kMessageHeaderBytes + 12);
    GuestAddress message = frame.Take(kMessageHeaderBytes);
    GuestAddress word = frame.Take(4);
    InitMessageHeader(message, kind);
    Store32(word, address);
    return CallRegistered<&SendSessionMessage>(context, message, word, dropOnFailure);
}

uint32_t SendJoinRequest(GuestAddress context, uint32_t address) {
    GuestPtr<OnlineContext> c = Ctx(context);
    GuestStackFrame frame(kMessageHeaderBytes + 40 + 12);
    GuestAddress message = frame.Take(kMessageHeaderBytes + 40);
    GuestAddress word = frame.Take(4);
    std::memset(HostPtr(message), 0, kMessageHeaderBytes + 40);
    InitMessageHeader(message, kMessageJoinRequest);
    Store64(message + 16, c->machineId);
    uint32_t user = GetOnlineUserIndex(c->manager);
    CallRegistered<&xapi::XamUserGetName>(user, message + 24, kPeerNameBytes);
    Store8(message + 39, 0);
    CallRegistered<&xapi::XamUserGetXUID>(user, message + 40);
    Store8(message + 48, c->privateFlag);
    Store32(word, address);
    return CallRegistered<&SendSessionMessage>(context, message, word, 1);
}

uint32_t SendVoiceToPeers(GuestAddress context) {
    GuestPtr<OnlineContext> c = Ctx(context);
    GuestPtr<SessionRecord> record = Current(c);
    if (!record || c->voice == 0) return 0;
    GuestStackFrame frame(kMessageBufferBytes + 2);
    GuestAddress message = frame.Take(kMessageBufferBytes + 2);
    InitMessageHeader(message, kMessageVoice);
    std::memset(HostPtr(message + 12), 0, 12);
    CallRegistered<&xapi::XamUserGetXUID>(GetOnlineUserIndex(c->manager), message + 16);
    constexpr uint32_t kRoom = kVoiceMessageMax - kVoiceMessageMin;
    uint32_t n = CallRegistered<&TakeVoiceData>(c->voice, message + kVoiceMessageMin, kRoom);
    Store16(message + kVoiceCountOffset, static_cast<uint16_t>(n <= kRoom ? n : 0));
    // A failed send drops its peer: the walk re-reads the entries and stays on a slot that was refilled.
    for (uint32_t i = 0; i < PeerCount(*record);) {
        GuestPtr<PeerEntry> entry = PeerAt(*record, i);
        if (entry->local == 0)
            CallRegistered<&SendSessionMessage>(context, message, entry.Address() + offsetof(PeerEntry, address), 1);
        if (i < PeerCount(*record) && PeerAt(*record, i).Address() == entry.Address()) ++i;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x821856A8, SendVoiceToPeers);

void HandleJoinRequest(GuestAddress context, GuestAddress request, uint32_t source) {
    GuestPtr<OnlineContext> c = Ctx(context);
    GuestPtr<SessionRecord> record = Current(c);
    if (!record) return;
    GuestPtr<PeerEntry> entry = FindPeerByAddress(record, source);
    if (entry && entry->local != 0) return;
    // One answer per source per half second: an entry keeps its own time, strangers share one.
    uint32_t now = Now();
    if (entry) {
        if (entry->joinAnswered != 0 && now - entry->joinAnswerTick < kJoinAnswerIntervalMs) return;
        entry->joinAnswered = 1;
        entry->joinAnswerTick = now;
    } else {
        if (c->strangerAnswered != 0 && now - c->strangerAnswerTick < kJoinAnswerIntervalMs) return;
        c->strangerAnswered = 1;
        c->strangerAnswerTick = now;
    }
    // The joiner's name is its claim: it ends inside its 16 bytes.
    Store8(request + 39, 0);
    GuestStackFrame frame(kMessageBufferBytes + 2 + 24);
    GuestAddress reply = frame.Take(kMessageBufferBytes + 2);
    GuestAddress word = frame.Take(4);
    GuestAddress members = frame.Take(8);
    GuestAddress flags = frame.Take(4);
    std::memset(HostPtr(reply), 0, 84);
    InitMessageHeader(reply, kMessageJoinReply);
    Store64(reply + 16, c->machineId);
    Store64(reply + 24, c->nonce);
    uint32_t user = GetOnlineUserIndex(c->manager);
    CallRegistered<&xapi::XamUserGetName>(user, reply + 32, kPeerNameBytes);
    Store8(reply + 47, 0);
    CallRegistered<&xapi::XamUserGetXUID>(user, reply + 48);
    Store32(reply + 56, static_cast<uint32_t>(GuestPtr<OnlineManager>(c->manager)->locale));
    std::memcpy(HostPtr(reply + 60), HostPtr(record.Address() + 96), 20);
    uint32_t state = c->state;
    bool accepted = (state == 5 || state == 8 || state == 11) && (entry || PeerCount(*record) < 2);
    Store16(reply + 80, accepted ? 1 : 0);
    Store16(reply + 82, record->voice);
    Store32(word, source);
    CallRegistered<&SendSessionMessage>(context, reply, word, 1);
    if (entry || !accepted) return;
    Store64(members, Load64(request + 40));
    Store32(flags, Load8(request + 48));
    if (CallRegistered<&xapi::XSessionJoinRemote>(static_cast<int32_t>(c->handle), uint32_t{1}, members, flags,
                                                  GuestAddress{0}) != 0) {
        CallRegistered<&xapi::GetLastError>();
        c->state = 1;
        PostOnlineEvent(c->manager, kEventSessionFailed);
        return;
    }
    GuestPtr<PeerEntry> added = AddRemotePeerEntry(record, Load64(request + 16), request + 40, request + 24, source);
    if (added) {
        added->joinAnswered = 1;
        added->joinAnswerTick = now;
    }
}
GUEST_ROUTINE_AT(0x821857A0, HandleJoinRequest);

void HandleStart(GuestAddress context, GuestAddress, uint32_t source) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->joined == 0) return;
    if (c->state == 6 || c->state == 10) c->state = 7;
    if (IsLocalSessionHost(c->manager) == 0) SendSessionKind(context, kMessageStartAck, source, 1);
}
GUEST_ROUTINE_AT(0x82185990, HandleStart);

void HandleReady(GuestAddress context, GuestAddress, uint32_t source) {
    GuestPtr<OnlineContext> c = Ctx(context);
    GuestPtr<SessionRecord> record = Current(c);
    if (!record) return;
    GuestPtr<PeerEntry> sender = FindPeerByAddress(record, source);
    if (sender && sender->local != 0) return;
    if (c->state != 8) return;
    bool all = true;
    for (uint32_t i = 0; i < PeerCount(*record); ++i) {
        GuestPtr<PeerEntry> entry = PeerAt(*record, i);
        if (entry->local != 0) continue;
        if (entry->address == source) entry->confirmed = 1;
        if (entry->confirmed == 0) all = false;
    }
    if (all) c->state = 9;
}
GUEST_ROUTINE_AT(0x82185A18, HandleReady);

uint32_t CheckSessionMessage(GuestAddress context, GuestAddress buffer, int32_t length, uint32_t sourcePort,
                             uint32_t source) {
    GuestPtr<OnlineContext> c = Ctx(context);
    // Foreign datagrams (another port, another session's key, no kind of ours) go without a trace.
    if (length <= 0 || length > static_cast<int32_t>(kMessageReceiveBytes)) return 0;
    if (sourcePort != kSessionPort || length < static_cast<int32_t>(kMessageHeaderBytes)) return 0;
    if (std::memcmp(HostPtr(buffer + 4), HostPtr(context + offsetof(OnlineContext, sessionId)), 8) != 0) return 0;
    uint32_t kind = Load16(buffer + 2);
    uint32_t size = SessionMessageSize(kind);
    if (size == 0) return 0;
    // Every kind has its one length; voice carries 0..1240 bytes after its fixed part.
    bool whole = Load16(buffer) == size && (kind == kMessageVoice ? length >= static_cast<int32_t>(kVoiceMessageMin) &&
                                                                        length <= static_cast<int32_t>(kVoiceMessageMax)
                                                                  : length == static_cast<int32_t>(size + 2));
    if (!whole) {
        RefuseMalformed(kind, length);
        return 0;
    }
    // What only the host may say is taken on a joiner only from the host's address.
    if (OnlyFromHost(kind) && IsLocalSessionHost(c->manager) == 0 &&
        (c->hostAddressWord == 0 || source != c->hostAddressWord)) {
        RefuseSender(kind);
        return 0;
    }
    if (kind == kMessageVoice)
        Store16(buffer + kVoiceCountOffset, static_cast<uint16_t>(static_cast<uint32_t>(length) - 2u - size));
    return kind;
}

void HandleSessionMessage(GuestAddress context, GuestAddress buffer, uint32_t kind, uint32_t source) {
    switch (kind) {
        case kMessageJoinRequest:
            HandleJoinRequest(context, buffer, source);
            break;
        case kMessageJoinReply:
            HandleJoinReply(context, buffer, source);
            break;
        case kMessageStart:
            HandleStart(context, buffer, source);
            break;
        case kMessageStartAck: {
            GuestPtr<SessionRecord> record = Current(Ctx(context));
            if (!record) break;
            GuestPtr<PeerEntry> entry = FindPeerByAddress(record, source);
            if (entry && entry->local == 0) entry->startAcknowledged = 1;
            break;
        }
        case kMessageHandshake:
            HandleHandshake(context, buffer, source);
            break;
        case kMessageReady:
            HandleReady(context, buffer, source);
            break;
        case kMessageKeepAlive:
            HandleKeepAlive(context, buffer, source);
            break;
        case kMessageVoice:
            HandleVoice(context, buffer, source);
            break;
        default:
            break;
    }
}

void ReceiveSessionMessages(GuestAddress context) {
    GuestPtr<OnlineContext> c = Ctx(context);
    if (c->messageSocket == 0) return;
    DrainNetSocket(c->messageSocket, kMessageReceiveBytes, [&](GuestAddress buffer, int32_t n, GuestAddress source) {
        uint32_t from = Load32(source + 4);
        uint32_t kind = CheckSessionMessage(context, buffer, n, Load16(source + 2), from);
        if (kind != 0) HandleSessionMessage(context, buffer, kind, from);
    });
}
GUEST_ROUTINE_AT(0x82185C60, ReceiveSessionMessages);

}  // namespace game::online
