// The online context's construction, its session records and the state
// routines from the host lobby to the match and the deletion of the session.
#include "game/online/session/session_states.h"

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/records/online_match_state.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_messages.h"
#include "game/online/session/session_record.h"
#include "game/online/session/voice_chat.h"
#include "game/platform/memory.h"
#include "game/platform/net_socket.h"
#include "game/platform/word_vector.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"

namespace game::online {

namespace {

constexpr uint32_t kStatesPending = 997;
constexpr uint32_t kStatesBufferTooSmall = 122;
constexpr uint32_t kQosStopListening = 16;

GuestPtr<OnlineContext> StatesCtx(GuestAddress context) { return GuestPtr<OnlineContext>(context); }
GuestPtr<SessionRecord> StatesCurrent(GuestPtr<OnlineContext> c) { return GuestPtr<SessionRecord>(c->current); }
uint32_t StatesNow() { return CallRegistered<&xapi::GetTickCount>(); }
bool Elapsed(uint32_t since, uint32_t ms) { return StatesNow() - since > ms; }
bool Failed(uint32_t result) { return (result & 0x80000000u) != 0; }
GuestAddress StatesBlock(GuestAddress context) { return OnlineAsyncBlock(context); }
void StatesClearBlock(GuestPtr<OnlineContext> c) { ResetOnlineAsyncBlock(c.Address()); }
uint32_t StatesFinalResult(GuestAddress context) { return OnlineAsyncResult(context); }

// Leaves the state for idle; `event` (when not 0) goes to the listeners.
void FallBackToIdle(GuestPtr<OnlineContext> c, uint32_t event) {
    c->phase = 0;
    c->state = 1;
    if (event != 0) PostOnlineEvent(c->manager, event);
}

// Runs `visit` on each remote entry of the record in order until it answers
// false. A visit may drop its entry: the walk re-reads the vector and stays on
// a slot that now holds the next entry.
template <typename Visit>
void WalkRemoteEntries(GuestPtr<SessionRecord> record, Visit visit) {
    if (!record) return;
    for (uint32_t i = 0; i < PeerCount(*record);) {
        GuestPtr<PeerEntry> entry = PeerAt(*record, i);
        if (entry->local == 0 && !visit(entry)) return;
        if (i < PeerCount(*record) && PeerAt(*record, i).Address() == entry.Address()) ++i;
    }
}

// Sends `kind` to every remote entry (those whose `skip` byte is set are
// left out); answers whether at least one send went out.
bool SendToRemoteEntries(GuestAddress context, uint32_t kind, size_t skipField = 0) {
    bool any = false;
    WalkRemoteEntries(StatesCurrent(StatesCtx(context)), [&](GuestPtr<PeerEntry> entry) {
        if (skipField != 0 && Load8(entry.Address() + skipField) != 0) return true;
        any |= SendSessionKind(context, kind, entry->address, 1) != 0;
        return true;
    });
    return any;
}

// The running state's receive step (with the game data and the keep-alives
// where the state has them); false when that moved the context on.
enum class Receive { kMessages, kKeepAlive, kMatch };
bool ReceiveAndStay(GuestAddress context, uint32_t state, Receive what = Receive::kMessages) {
    ReceiveSessionMessages(context);
    if (StatesCtx(context)->state != state) return false;
    if (what == Receive::kMatch) PollGameDataSocket(context);
    if (what != Receive::kMessages) KeepAlive(context);
    return StatesCtx(context)->state == state;
}

// A registration result of `count` registrants at `list` must lie inside the buffer.
bool RegistrantsInside(GuestAddress buffer, uint32_t bytes, uint32_t count, GuestAddress list) {
    uint64_t begin = buffer;
    uint64_t end = begin + bytes;
    uint64_t listEnd = uint64_t{list} + uint64_t{count} * kRegistrantBytes;
    return list >= begin && listEnd <= end;
}

void RefuseRegistration(uint32_t count) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    ZUK_LOG_WARN("online", "a registration result of {} registrants lies outside its buffer: refused", count);
}

// The host marks the remote entries the registration lists and drops the rest.
void ConfirmRegistrants(GuestAddress context, uint32_t count, GuestAddress list) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    WalkRemoteEntries(record, [](GuestPtr<PeerEntry> entry) {
        entry->confirmed = 0;
        return true;
    });
    WalkRemoteEntries(record, [&](GuestPtr<PeerEntry> entry) {
        for (uint32_t k = 0; k < count; ++k)
            if (Load64(list + k * kRegistrantBytes) == entry->machineId) entry->confirmed = 1;
        return true;
    });
    bool dropped = false;
    WalkRemoteEntries(record, [&](GuestPtr<PeerEntry> entry) {
        if (entry->confirmed == 0) {
            DropPeer(context, entry.Address() + offsetof(PeerEntry, address));
            dropped = true;
        }
        return true;
    });
    if (!dropped) {
        c->state = 10;
    } else if (c->state == 9) {
        c->state = 1;
    }
}

}  // namespace

void ResetOnlineAsyncBlock(GuestAddress context) {
    std::memset(HostPtr(OnlineAsyncBlock(context)), 0, 28);
    StatesCtx(context)->asyncEvent = static_cast<uint32_t>(StatesCtx(context)->event);
}

uint32_t OnlineAsyncResult(GuestAddress context) {
    return CallRegistered<&xapi::XGetOverlappedResult>(OnlineAsyncBlock(context), GuestAddress{0}, uint32_t{0});
}

uint32_t PingPeer(GuestAddress context, GuestAddress entry) {
    GuestPtr<PeerEntry> e(entry);
    // A failed send must not free the entry this routine still reads.
    SendSessionKind(context, kMessageKeepAlive, e->address, 0);
    if (Elapsed(e->lastHeard, kPeerSilenceMs)) {
        DropPeer(context, entry + offsetof(PeerEntry, address));
        return 0;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82185B10, PingPeer);

void KeepAlive(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!Elapsed(c->lastKeepAlive, kKeepAliveIntervalMs - 1)) return;
    c->lastKeepAlive = StatesNow();
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (!record) return;
    if (IsLocalSessionHost(c->manager) != 0) {
        WalkRemoteEntries(record, [&](GuestPtr<PeerEntry> entry) { return PingPeer(context, entry.Address()) != 0; });
    } else if (record->host != 0) {
        PingPeer(context, record->host);
    }
}
GUEST_ROUTINE_AT(0x82185E30, KeepAlive);

uint32_t RunHostLobbyState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 5)) return 1;
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (!record || PeerCount(*record) < 2) return 1;
    bool ranked = c->hostRanked != 0;
    if (ranked) {
        WalkRemoteEntries(record, [](GuestPtr<PeerEntry> entry) {
            entry->confirmed = 0;
            return true;
        });
    }
    if (!SendToRemoteEntries(context, ranked ? kMessageHandshake : kMessageStart)) {
        FallBackToIdle(c, kEventSessionFailed);
        return 1;
    }
    uint32_t now = StatesNow();
    if (ranked) c->handshakeStart = now;
    c->lastResend = now;
    c->lastKeepAlive = now;
    c->state = ranked ? 8 : 7;
    return 1;
}
GUEST_ROUTINE_AT(0x82185EF8, RunHostLobbyState);

uint32_t RunJoinWaitState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 6)) return 1;
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (Elapsed(c->lastResend, kResendIntervalMs)) {
        if (record && record->host != 0 && SendJoinRequest(context, GuestPtr<PeerEntry>(record->host)->address) == 0) {
            FallBackToIdle(c, kEventSessionFailed);
            return 1;
        }
        c->lastResend = StatesNow();
    }
    if (Elapsed(c->joinSent, kJoinTimeoutMs)) FallBackToIdle(c, kEventSessionFailed);
    return 1;
}
GUEST_ROUTINE_AT(0x82186070, RunJoinWaitState);

uint32_t RunSessionStartState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 7)) return 1;
    if (c->phase == 0) {
        c->started = 0;
        StatesClearBlock(c);
        uint32_t answer =
            CallRegistered<&xapi::XSessionStart>(static_cast<int32_t>(c->handle), uint32_t{0}, StatesBlock(context));
        if (answer != kStatesPending && answer != 0) {
            FallBackToIdle(c, 0);
            return 0;
        }
        c->phase = 1;
        return 1;
    }
    if (c->asyncStatus == kStatesPending) return 1;
    if (Failed(StatesFinalResult(context))) {
        FallBackToIdle(c, 0);
        return 0;
    }
    c->started = 1;
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (record && record->voice != 0 && c->voice != 0)
        CallRegistered<&RegisterSessionTalkers>(c->voice, record.Address());
    BroadcastSessionStarted(c->manager, record.Address());
    c->kind = 0;
    c->phase = 0;
    c->state = 11;
    return 1;
}
GUEST_ROUTINE_AT(0x82186150, RunSessionStartState);

uint32_t RunHostHandshakeState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 8, Receive::kKeepAlive)) return 1;
    if (Elapsed(c->lastResend, kResendIntervalMs)) {
        SendToRemoteEntries(context, kMessageHandshake, offsetof(PeerEntry, confirmed));
        c->lastResend = StatesNow();
    }
    if (c->state == 8 && Elapsed(c->handshakeStart, kHandshakeTimeoutMs)) FallBackToIdle(c, kEventSessionFailed);
    return 1;
}
GUEST_ROUTINE_AT(0x82186240, RunHostHandshakeState);

uint32_t RunRegistrationState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 9, Receive::kKeepAlive)) return 1;
    if (c->phase == 0) {
        StatesClearBlock(c);
        GuestStackFrame frame(8);
        GuestAddress sizeWord = frame.Take(4);
        Store32(sizeWord, 0);
        int32_t handle = static_cast<int32_t>(c->handle);
        uint32_t answer = CallRegistered<&xapi::XSessionArbitrationRegister>(
            handle, uint32_t{0}, static_cast<uint64_t>(c->nonce), sizeWord, GuestAddress{0}, GuestAddress{0});
        uint32_t bytes = Load32(sizeWord);
        if (answer != kStatesBufferTooSmall || bytes == 0 || bytes > 0x100000u) {
            FallBackToIdle(c, 0);
            return 0;
        }
        if (c->registration != 0) platform::OperatorDelete(c->registration);
        GuestAddress buffer = platform::OperatorNew(bytes + kRegistrationResultOffset);
        c->registration = buffer;
        if (buffer == 0) {
            FallBackToIdle(c, 0);
            return 0;
        }
        std::memset(HostPtr(buffer), 0, bytes + kRegistrationResultOffset);
        Store32(buffer, bytes);
        answer = CallRegistered<&xapi::XSessionArbitrationRegister>(
            handle, uint32_t{0}, static_cast<uint64_t>(c->nonce), sizeWord, buffer + kRegistrationResultOffset,
            StatesBlock(context));
        if (answer != kStatesPending) {
            StatesFinalResult(context);
            FallBackToIdle(c, 0);
            return 0;
        }
        c->phase = 1;
        return 1;
    }
    if (c->asyncStatus == kStatesPending) return 1;
    if (Failed(StatesFinalResult(context)) || c->registration == 0) {
        FallBackToIdle(c, 0);
        return 0;
    }
    c->phase = 0;
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (IsLocalSessionHost(c->manager) != 0) {
        GuestAddress result = c->registration + kRegistrationResultOffset;
        uint32_t bytes = Load32(c->registration);
        uint32_t count = bytes >= 8 ? Load32(result) : 0;
        GuestAddress list = bytes >= 8 ? Load32(result + 4) : 0;
        if (count != 0 && !RegistrantsInside(result, bytes, count, list)) {
            RefuseRegistration(count);
            FallBackToIdle(c, 0);
            return 0;
        }
        ConfirmRegistrants(context, count, list);
    } else {
        if (record && record->host != 0)
            SendSessionKind(context, kMessageReady, GuestPtr<PeerEntry>(record->host)->address, 1);
        c->lastResend = StatesNow();
        c->state = 10;
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82186338, RunRegistrationState);

uint32_t RunRegisteredState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 10, Receive::kKeepAlive)) return 1;
    if (c->registration != 0) platform::OperatorDelete(c->registration);
    c->registration = 0;
    GuestPtr<SessionRecord> record = StatesCurrent(c);
    if (IsLocalSessionHost(c->manager) != 0) {
        bool anyRemote = false;
        WalkRemoteEntries(record, [&](GuestPtr<PeerEntry>) {
            anyRemote = true;
            return false;
        });
        if (!anyRemote) {
            FallBackToIdle(c, 0);
            return 0;
        }
        SendToRemoteEntries(context, kMessageStart);
        c->lastResend = StatesNow();
        c->state = 7;
        return 1;
    }
    if (Elapsed(c->lastResend, kResendIntervalMs)) {
        if (record && record->host != 0)
            SendSessionKind(context, kMessageReady, GuestPtr<PeerEntry>(record->host)->address, 1);
        c->lastResend = StatesNow();
    }
    return 1;
}
GUEST_ROUTINE_AT(0x821865F0, RunRegisteredState);

uint32_t RunMatchState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (!ReceiveAndStay(context, 11, Receive::kMatch)) return 1;
    if (IsLocalSessionHost(c->manager) != 0 && Elapsed(c->lastResend, kResendIntervalMs)) {
        SendToRemoteEntries(context, kMessageStart, offsetof(PeerEntry, startAcknowledged));
        c->lastResend = StatesNow();
    }
    if (c->voice != 0) {
        CallRegistered<&RunVoiceState>(c->voice);
        if (GuestPtr<VoiceChat>(c->voice)->sendFlag != 0) SendVoiceToPeers(context);
    }
    return 1;
}
GUEST_ROUTINE_AT(0x82186718, RunMatchState);

GuestAddress FindSessionRecord(GuestAddress context, GuestAddress sessionId) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4) {
        GuestAddress record = Load32(slot);
        if (record != 0 &&
            std::memcmp(HostPtr(record + offsetof(SessionRecord, sessionId)), HostPtr(sessionId), 8) == 0)
            return record;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x82186828, FindSessionRecord);

GuestAddress ConstructOnlineContext(GuestAddress context, GuestAddress manager) {
    OnlineStateTable();
    GuestPtr<OnlineContext> c = StatesCtx(context);
    c->manager = manager;
    c->state = 0;
    c->kind = 0;
    c->hostRanked = 0;
    c->recordsBegin = 0;
    c->recordsEnd = 0;
    c->recordsCapacity = 0;
    c->strangerAnswerTick = 0;
    c->current = 0;
    c->machineId = 0;
    c->handle = -1;
    c->started = 0;
    c->joined = 0;
    c->strangerAnswered = 0;
    c->hostAddressWord = 0;
    c->registration = 0;
    c->searchBuffer = 0;
    std::memset(c->properties, 0, sizeof(c->properties));
    c->propertyCount = 0;
    std::memset(c->contexts, 0, sizeof(c->contexts));
    std::memset(HostPtr(StatesBlock(context)), 0, 28);
    c->phase = 0;
    c->privateFlag = 0;
    c->qosListening = 0;
    std::memset(c->qosZero, 0, sizeof(c->qosZero));
    c->qosResult = context + offsetof(OnlineContext, qosZero);
    c->joinSent = 0;
    c->lastKeepAlive = 0;
    c->handshakeStart = 0;
    for (size_t field : {offsetof(OnlineContext, messageSocket), offsetof(OnlineContext, dataSocket)}) {
        GuestAddress socket = platform::OperatorNew(sizeof(platform::NetSocket));
        if (socket != 0) platform::ConstructNetSocket(GuestPtr<platform::NetSocket>(socket));
        Store32(context + field, socket);
    }
    GuestAddress voice = platform::OperatorNew(sizeof(VoiceChat));
    c->voice = voice != 0 ? ConstructVoiceChat(voice, context) : 0;
    c->event = xapi::CreateEvent(0, true, false, 0);
    return context;
}
GUEST_ROUTINE_AT(0x82186880, ConstructOnlineContext);

void RemoveSessionRecord(GuestAddress context, GuestAddress record) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (record == 0) return;
    for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4) {
        if (Load32(slot) != record) continue;
        // Nothing keeps naming the record once it is freed.
        if (c->current == record) c->current = 0;
        if (c->chosenRecord == record) c->chosenRecord = 0;
        ClearSessionRecord(GuestPtr<SessionRecord>(record));
        platform::OperatorDelete(record);
        GuestAddress end = c->recordsEnd;
        std::memmove(HostPtr(slot), HostPtr(slot + 4), end - slot - 4);
        c->recordsEnd = end - 4;
        return;
    }
}
GUEST_ROUTINE_AT(0x82186C50, RemoveSessionRecord);

uint32_t RunDeleteState(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    if (c->phase == 0) {
        if (c->qosListening != 0) {
            CallRegistered<&xapi::NetDll_XNetQosListen>(platform::kNetCallerTitle,
                                                        context + offsetof(OnlineContext, sessionId), GuestAddress{0},
                                                        uint32_t{0}, uint32_t{0}, kQosStopListening);
            c->qosListening = 0;
        }
        StatesClearBlock(c);
        if (c->handle != -1)
            CallRegistered<&xapi::XSessionDelete>(static_cast<int32_t>(c->handle), StatesBlock(context));
        c->phase = 1;
        return 1;
    }
    if (c->asyncStatus == kStatesPending) return 1;
    if (c->handle != -1) {
        StatesFinalResult(context);  // the session goes whatever the service answered
        xapi::CloseHandle(static_cast<uint32_t>(c->handle));
        c->handle = -1;
    }
    RemoveSessionRecord(context, c->current);
    c->current = 0;
    ClearOnlineUserOverride(c->manager);
    c->phase = 0;
    c->state = 1;
    return 1;
}
GUEST_ROUTINE_AT(0x82186CE0, RunDeleteState);

void ClearSessionRecords(GuestAddress context) {
    GuestPtr<OnlineContext> c = StatesCtx(context);
    for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4) {
        GuestAddress record = Load32(slot);
        if (record == 0) continue;
        if (record == c->current) c->current = 0;
        if (record == c->chosenRecord) c->chosenRecord = 0;
        ClearSessionRecord(GuestPtr<SessionRecord>(record));
        platform::OperatorDelete(record);
    }
    GuestStackFrame frame(4);
    GuestAddress result = frame.Take(4);
    platform::VectorEraseRange(result, GuestPtr<platform::WordVector>(context + offsetof(OnlineContext, recordsBegin)),
                               c->recordsBegin, c->recordsEnd);
}
GUEST_ROUTINE_AT(0x82186DE8, ClearSessionRecords);

}  // namespace game::online
