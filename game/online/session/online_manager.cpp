// The online manager.
#include "game/online/session/online_manager.h"

#include "game/online/session/online_context.h"
#include "game/online/session/session_record.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"

namespace game::online {

namespace {

constexpr uint32_t kNotifyLiveConnection = 0x02000001;
constexpr uint32_t kNotifyLinkState = 0x02000003;
constexpr uint32_t kNotifySigninChanged = 0x0000000A;
constexpr uint32_t kLiveConnected = 0x001510F0;
constexpr uint32_t kLiveDisconnected = 0x001510F1;

GuestPtr<OnlineManager> Mgr(GuestAddress manager) { return GuestPtr<OnlineManager>(manager); }

// The current session record of a manager, or 0.
GuestPtr<SessionRecord> Current(GuestAddress manager) {
    if (manager == 0 || Mgr(manager)->context == 0) return GuestPtr<SessionRecord>(GuestAddress{0});
    return GuestPtr<SessionRecord>(GuestPtr<OnlineContext>(Mgr(manager)->context)->current);
}

// Calls one slot of every listener. The walk goes by index and re-reads the
// list each step, so a listener that adds or removes listeners while it is
// called neither skips one nor walks past the end.
template <class... A>
void Broadcast(GuestAddress manager, uint32_t slot, A... args) {
    GuestPtr<OnlineManager> m = Mgr(manager);
    for (uint32_t i = 0; i < (m->listenersEnd - m->listenersBegin) / 4u; ++i) {
        GuestAddress listener = Load32(m->listenersBegin + 4u * i);
        CallVirtual<void>(listener, slot, args...);
        // A listener that removed itself leaves the next one at its index.
        if (i < (m->listenersEnd - m->listenersBegin) / 4u && Load32(m->listenersBegin + 4u * i) != listener) --i;
    }
}

bool HasListeners(GuestAddress manager) { return Mgr(manager)->listenersEnd != Mgr(manager)->listenersBegin; }

}  // namespace

GuestAddress GetOnlineManager() { return Load32(kOnlineManagerWord); }
GUEST_ROUTINE_AT(0x82187B58, GetOnlineManager);

GuestAddress GetSessionRecord(GuestAddress manager) { return Current(manager).Address(); }
GUEST_ROUTINE_AT(0x82187BC8, GetSessionRecord);

uint32_t IsLocalSessionHost(GuestAddress manager) {
    GuestPtr<SessionRecord> record = Current(manager);
    if (!record || record->host == 0) return 0;
    return GuestPtr<PeerEntry>(record->host)->local;
}
GUEST_ROUTINE_AT(0x82187BD8, IsLocalSessionHost);

uint32_t HasSessionOpponent(GuestAddress manager) {
    GuestPtr<SessionRecord> record = Current(manager);
    return record && PeerCount(*record) > 1 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82187C00, HasSessionOpponent);

uint32_t IsSessionPeerEntry(GuestAddress manager, GuestAddress entry) {
    GuestPtr<SessionRecord> record = Current(manager);
    if (!record) return 0;
    for (uint32_t i = 0, n = PeerCount(*record); i < n; ++i)
        if (PeerAt(*record, i).Address() == entry) return 1;
    return 0;
}
GUEST_ROUTINE_AT(0x82187C40, IsSessionPeerEntry);

void ClearOnlineEvents(GuestAddress manager) {
    if (manager == 0) return;
    Mgr(manager)->ringRead = 0;
    Mgr(manager)->ringWrite = 0;
}
GUEST_ROUTINE_AT(0x82187CA0, ClearOnlineEvents);

uint32_t PushOnlineEvent(GuestAddress ring, uint32_t code) {
    // The ring is the manager's +36: eight entries, then read, write and mask.
    uint32_t read = Load32(ring + 32), write = Load32(ring + 36), mask = Load32(ring + 40) & kEventRingMask;
    if (((write + 1) & mask) == read) return 0;
    Store32(ring + 4u * (write & mask), code);
    Store32(ring + 36, (write + 1) & mask);
    return 1;
}
GUEST_ROUTINE_AT(0x82187CB0, PushOnlineEvent);

void PostOnlineEvent(GuestAddress manager, uint32_t code) {
    if (manager == 0) return;
    if (HasListeners(manager)) {
        Broadcast(manager, kListenerOnEvent, code);
        ClearOnlineUserOverride(manager);
    } else if (Load8(kOnlinePlayByte) != 0) {
        PushOnlineEvent(manager + offsetof(OnlineManager, ring), code);
    }
}
GUEST_ROUTINE_AT(0x82187D00, PostOnlineEvent);

void BroadcastOnlineStarted(GuestAddress manager) {
    if (manager != 0) Broadcast(manager, kListenerOnStarted);
}
GUEST_ROUTINE_AT(0x82187D88, BroadcastOnlineStarted);

void BroadcastSessionStarted(GuestAddress manager, GuestAddress record) {
    if (manager != 0) Broadcast(manager, kListenerOnSessionStarted, record);
}
GUEST_ROUTINE_AT(0x82187DE8, BroadcastSessionStarted);

void BroadcastSessionCreated(GuestAddress manager, GuestAddress record) {
    if (manager != 0) Broadcast(manager, kListenerOnSessionCreated, record);
}
GUEST_ROUTINE_AT(0x82187E38, BroadcastSessionCreated);

void BroadcastSearchResults(GuestAddress manager, GuestAddress records) {
    if (manager != 0) Broadcast(manager, kListenerOnSearchResults, records);
}
GUEST_ROUTINE_AT(0x82187E88, BroadcastSearchResults);

void BroadcastSessionJoined(GuestAddress manager, GuestAddress record) {
    if (manager != 0) Broadcast(manager, kListenerOnSessionJoined, record);
}
GUEST_ROUTINE_AT(0x82187ED8, BroadcastSessionJoined);

void BroadcastPeerLost(GuestAddress manager, GuestAddress entry) {
    if (manager == 0) return;
    if (!HasListeners(manager)) {
        PushOnlineEvent(manager + offsetof(OnlineManager, ring), kEventPeerDroppedUnheard);
        return;
    }
    Broadcast(manager, kListenerOnPeerLost, entry);
}
GUEST_ROUTINE_AT(0x82187F28, BroadcastPeerLost);

void BroadcastPeerData(GuestAddress manager, GuestAddress entry, GuestAddress data, uint32_t length) {
    if (manager != 0) Broadcast(manager, kListenerOnPeerData, entry, data, length);
}
GUEST_ROUTINE_AT(0x82187F98, BroadcastPeerData);

uint32_t GetOnlineUserIndex(GuestAddress manager) {
    if (manager == 0) return 0;
    uint32_t user = Mgr(manager)->overrideUser;
    return user != kNoOverrideUser ? user : static_cast<uint32_t>(Mgr(manager)->primaryUser);
}
GUEST_ROUTINE_AT(0x82188300, GetOnlineUserIndex);

uint32_t SelectOnlineUser(GuestAddress manager, uint32_t user) {
    if (manager == 0) return 0;
    if (user < 4 && Load32(progress::kUserSigninStatesAddress + 4u * user) == 2) {
        GuestPtr<OnlineManager> m = Mgr(manager);
        if (m->overrideUser != user) {
            m->overrideUser = user;
            GuestStackFrame frame(8);
            GuestAddress xuid = frame.Take(8);
            CallRegistered<&xapi::XamUserGetXUID>(user, xuid);
            m->overrideXuid = Load64(xuid);
        }
        return 1;
    }
    PostOnlineEvent(manager, kEventNotSignedIn);
    return 0;
}
GUEST_ROUTINE_AT(0x82188318, SelectOnlineUser);

void ClearOnlineUserOverride(GuestAddress manager) {
    if (manager == 0) return;
    Mgr(manager)->overrideUser = kNoOverrideUser;
    Mgr(manager)->overrideXuid = 0;
}
GUEST_ROUTINE_AT(0x82188388, ClearOnlineUserOverride);

uint32_t RequestOnlineStop(GuestAddress manager) {
    if (manager == 0) return 0;
    if (Mgr(manager)->context != 0) EnterLeaving(Mgr(manager)->context);
    Mgr(manager)->status = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82188648, RequestOnlineStop);

GuestAddress GetSessionPeerName(GuestAddress manager, int32_t index) {
    GuestPtr<SessionRecord> record = Current(manager);
    // An index past the entries (a dropped peer's) names nothing.
    if (!record || index < 0 || static_cast<uint32_t>(index) >= PeerCount(*record)) return 0;
    GuestPtr<PeerEntry> entry = PeerAt(*record, static_cast<uint32_t>(index));
    return entry ? entry.Address() + offsetof(PeerEntry, name) : 0;
}
GUEST_ROUTINE_AT(0x82188970, GetSessionPeerName);

void UpdateOnlineManager(GuestAddress manager) {
    if (manager == 0) return;
    GuestPtr<OnlineManager> m = Mgr(manager);
    if (HasListeners(manager)) {
        // At most one ring's worth: a listener that posts back cannot keep the loop going.
        for (uint32_t n = 0; n < 8 && m->ringRead != m->ringWrite; ++n) {
            uint32_t code = m->ring[m->ringRead & kEventRingMask];
            m->ringRead = (m->ringRead + 1) & m->ringMask;
            PostOnlineEvent(manager, code);
        }
    }
    if (m->context != 0) {
        if (DispatchOnlineState(m->context) != 0) {
            uint32_t state = GuestPtr<OnlineContext>(m->context)->state;
            if (m->status == 0 && (state == 1 || state == 11)) m->status = 1;
        } else {
            PostOnlineEvent(manager, kEventStateFailed);
            m->status = 2;
        }
    }
    GuestStackFrame frame(8);
    GuestAddress id = frame.Take(4), parameter = frame.Take(4);
    if (m->listenerA != 0 && xapi::XNotifyGetNext(m->listenerA, 0, id, parameter) != 0) {
        uint32_t what = Load32(id), value = Load32(parameter);
        if (what == kNotifyLiveConnection) {
            if (value == kLiveConnected) {
                m->liveConnected = 1;
            } else if (value == kLiveDisconnected) {
                if (m->liveConnected != 0) PostOnlineEvent(manager, kEventConnectionLost);
                m->liveConnected = 0;
            }
        } else if (what == kNotifyLinkState && value == 0 && m->liveConnected == 1) {
            PostOnlineEvent(manager, kEventConnectionLost);
            m->liveConnected = 0;
        }
    }
    if (m->listenerB != 0 && xapi::XNotifyGetNext(m->listenerB, 0, id, parameter) != 0) {
        if (Load32(id) == kNotifySigninChanged && Load8(kOnlinePlayByte) != 0) {
            uint32_t acting = Load32(progress::kActiveUserIndexAddress);
            for (uint32_t user = 0; user < 4; ++user) {
                uint32_t state = xapi::GetSigninState(user);
                GuestAddress slot = progress::kUserSigninStatesAddress + 4u * user;
                if (state == Load32(slot)) continue;
                Store32(slot, state);
                if (user != acting || state == 0) continue;
                if (state == 1) {
                    if (m->liveConnected != 0) PostOnlineEvent(manager, kEventConnectionLost);
                    m->liveConnected = 0;
                    Store8(progress::kOnlineFlagAddress, 0);
                } else if (state == 2) {
                    Store8(progress::kOnlineFlagAddress, 1);
                }
            }
        }
    }
}
GUEST_ROUTINE_AT(0x82188990, UpdateOnlineManager);

GUEST_PENDING_AT(0x82188EF0, CreateOnlineNetMatch, (GuestAddress block, int32_t localSide), block, localSide);

GUEST_PENDING_AT(0x821883A0, SignInOnline, (GuestAddress manager, int32_t pad), manager, pad);
GUEST_PENDING_AT(0x82188818, GetSessionSummary, (GuestAddress manager, GuestAddress record), manager, record);

}  // namespace game::online
