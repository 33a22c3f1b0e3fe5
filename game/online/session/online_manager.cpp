// The online manager.
#include "game/records/online_match_state.h"
#include "game/records/player_card.h"
#include "game/online/session/online_manager.h"

#include <cstring>

#include "game/online/session/online_context.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_states.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "game/records/system_hub.h"

namespace game::online {

namespace {

constexpr uint32_t kNotifyLiveConnection = 0x02000001;
constexpr uint32_t kNotifyInviteAccepted = 0x02000002;
constexpr uint32_t kNotifyLinkState = 0x02000003;
constexpr uint32_t kNotifyFriendsChanged = 0x0E040002;
constexpr uint32_t kNotifySigninChanged = 0x0000000A;
constexpr uint32_t kNotifyMuteListChanged = 0x00000011;
constexpr uint64_t kListenerAreasA = 130;
constexpr uint64_t kListenerAreasB = 1;
constexpr uint32_t kAltFriendEntryBytes = 120;
constexpr uint32_t kAltFriendCapacity = 8;

// The locale code of each console locale setting 1..43.
constexpr int32_t kLocaleCodes[43] = {4,  3,  5,  8,  9,  11, 60, 12, 14, 16, 18, 19, 15, 21, 22,
                                      24, 28, 26, 30, 31, 32, 37, 39, 41, 40, 44, 45, 51, 53, 59,
                                      17, 50, 10, 56, 20, 58, 48, 0,  55, 2,  49, 27, 1};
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

// The friends list changed: the alternative friends screen is used while the
// primary user is on the platform's alternative list with someone else.
void ReadAltFriends(GuestPtr<OnlineManager> m) {
    m->altFriendsUi = 0;
    GuestStackFrame frame(4 + kAltFriendEntryBytes * kAltFriendCapacity);
    GuestAddress list = frame.Take(4 + kAltFriendEntryBytes * kAltFriendCapacity);
    Store32(list, 0);
    if (xapi::EnumerateAltFriends(list, kAltFriendCapacity) != 0) return;
    uint32_t count = Load32(list);
    for (uint32_t i = 0; i < count && i < kAltFriendCapacity; ++i)
        if (Load64(list + 4 + kAltFriendEntryBytes * i) == m->primaryXuid) m->altFriendsUi = 1;
    if (count <= 1) m->altFriendsUi = 0;
}

// A request: the user must be signed in online and the context idle.
template <class Enter>
uint32_t Request(GuestAddress manager, uint32_t user, Enter enter) {
    if (manager == 0 || SelectOnlineUser(manager, user) == 0) return 0;
    GuestPtr<OnlineManager> m = Mgr(manager);
    if (m->context != 0 && enter(static_cast<GuestAddress>(m->context)) != 0) {
        m->status = 0;
        return 1;
    }
    ClearOnlineUserOverride(manager);
    return 0;
}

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
    } else if (Load8(frontend::kStartMenuFinishedAddress) != 0) {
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
        } else if (what == kNotifyInviteAccepted) {
            progress::TakeInvitation(value);
        } else if (what == kNotifyLinkState && value == 0 && m->liveConnected == 1) {
            PostOnlineEvent(manager, kEventConnectionLost);
            m->liveConnected = 0;
        } else if (what == kNotifyFriendsChanged) {
            ReadAltFriends(m);
        }
    }
    if (m->listenerB != 0 && xapi::XNotifyGetNext(m->listenerB, 0, id, parameter) != 0) {
        if (Load32(id) == kNotifySigninChanged && Load8(frontend::kStartMenuFinishedAddress) != 0) {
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
        } else if (Load32(id) == kNotifyMuteListChanged && m->context != 0) {
            CallRegistered<&UpdateVoiceIfSession>(m->context);
        }
    }
}
GUEST_ROUTINE_AT(0x82188990, UpdateOnlineManager);

uint32_t CreateOnlineManager() {
    if (Load32(kOnlineManagerWord) == 0) {
        GuestAddress block = platform::OperatorNew(kOnlineManagerBytes);
        Store32(kOnlineManagerWord, block != 0 ? ConstructOnlineManager(block) : 0);
    }
    return Load32(kOnlineManagerWord) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82187B68, CreateOnlineManager);

GuestAddress ConstructOnlineManager(GuestAddress manager) {
    GuestPtr<OnlineManager> m = Mgr(manager);
    m->status = 1;
    m->listenersBegin = 0;
    m->listenersEnd = 0;
    m->listenersCapacity = 0;
    m->locale = 0;
    m->liveConnected = 0;
    m->ringRead = 0;
    m->ringWrite = 0;
    m->ringMask = kEventRingMask;
    m->primaryUser = 0;
    m->overrideUser = kNoOverrideUser;
    m->primaryXuid = 0;
    m->overrideXuid = 0;
    m->listenerA = 0;
    m->listenerB = 0;
    m->primaryName[0] = '0';
    m->altFriendsUi = 0;
    GuestAddress context = platform::OperatorNew(sizeof(OnlineContext));
    m->context = context != 0 ? ConstructOnlineContext(context, manager) : 0;
    GuestAddress stats = platform::OperatorNew(kOnlineStatsBytes);
    m->stats = stats != 0 ? ConstructOnlineStats(stats, manager, m->context) : 0;
    return manager;
}
GUEST_ROUTINE_AT(0x82188C48, ConstructOnlineManager);

uint32_t InitOnlineManager(GuestAddress manager) {
    if (manager == 0) return 0;
    GuestPtr<OnlineManager> m = Mgr(manager);
    if (xapi::StartOnlineServices() != 0) return 0;
    m->listenerA = xapi::CreateNotificationListener(kListenerAreasA);
    if (m->listenerA == 0 || m->listenerA == 0xFFFFFFFFu) return 0;
    m->listenerB = xapi::CreateNotificationListener(kListenerAreasB);
    if (m->listenerB == 0 || m->listenerB == 0xFFFFFFFFu) return 0;
    uint32_t locale = xapi::GetConsoleLocale();
    m->locale = locale >= 1 && locale <= 43 ? kLocaleCodes[locale - 1] : 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821880F8, InitOnlineManager);

uint32_t SignInOnline(GuestAddress manager, int32_t user) {
    if (manager == 0) return 0;
    GuestPtr<OnlineManager> m = Mgr(manager);
    if (m->liveConnected == 0 || Load8(progress::kOnlineFlagAddress) == 0) {
        m->status = 2;
        PostOnlineEvent(manager, kEventNotSignedIn);
        return 0;
    }
    m->primaryUser = static_cast<uint32_t>(user);
    m->status = 1;
    CallRegistered<&xapi::XamUserGetName>(static_cast<uint32_t>(user), manager + offsetof(OnlineManager, primaryName),
                                          kPeerNameBytes);
    CallRegistered<&xapi::XamUserGetXUID>(static_cast<uint32_t>(user), manager + offsetof(OnlineManager, primaryXuid));
    if (m->context == 0 || CallRegistered<&StartNetwork>(m->context) == 0) return 0;
    BroadcastOnlineStarted(manager);
    return 1;
}
GUEST_ROUTINE_AT(0x821883A0, SignInOnline);

uint32_t GetSessionSummary(GuestAddress manager, GuestAddress out) {
    if (manager == 0) return 0;
    GuestPtr<OnlineManager> m = Mgr(manager);
    GuestPtr<PlayerCardInfo> card(out);
    GuestPtr<SessionRecord> record = Current(manager);
    GuestPtr<PeerEntry> local = record ? FindFirstLocalPeer(record) : GuestPtr<PeerEntry>(GuestAddress{0});
    card->name = local ? local.Address() + offsetof(PeerEntry, name) : manager + offsetof(OnlineManager, primaryName);
    card->word04 = 0;
    // The player's figures the cards show, kept by the online operations.
    card->figureA = MatchState()->rating;
    card->figureB = MatchState()->wins;
    card->figureC = MatchState()->losses;
    card->locale = m->locale;
    card->voice = m->context != 0 && CallRegistered<&IsHeadsetPresent>(m->context, m->primaryUser) != 0 ? 1 : 0;
    return 1;
}
GUEST_ROUTINE_AT(0x82188818, GetSessionSummary);

uint32_t RequestQuickMatch(GuestAddress manager, uint32_t user, GuestAddress settings) {
    return Request(manager, user, [&](GuestAddress c) { return EnterQuickMatch(c, settings); });
}
GUEST_ROUTINE_AT(0x82188448, RequestQuickMatch);

uint32_t RequestHostSession(GuestAddress manager, uint32_t user, GuestAddress settings) {
    return Request(manager, user, [&](GuestAddress c) { return EnterHosting(c, settings); });
}
GUEST_ROUTINE_AT(0x821884C8, RequestHostSession);

uint32_t RequestSessionList(GuestAddress manager, uint32_t user, GuestAddress settings) {
    return Request(manager, user, [&](GuestAddress c) { return EnterListSearch(c, settings); });
}
GUEST_ROUTINE_AT(0x82188548, RequestSessionList);

uint32_t RequestJoinListedSession(GuestAddress manager, uint32_t user, GuestAddress block) {
    return Request(manager, user, [&](GuestAddress c) { return EnterJoinListed(c, block); });
}
GUEST_ROUTINE_AT(0x821885C8, RequestJoinListedSession);

uint32_t RequestJoinInvitedSession(GuestAddress manager, uint32_t user, GuestAddress invite) {
    return Request(manager, user, [&](GuestAddress c) { return EnterJoinInvited(c, invite); });
}
GUEST_ROUTINE_AT(0x821886E0, RequestJoinInvitedSession);

namespace {
GuestAddress StatsOf(GuestAddress manager) { return manager != 0 ? static_cast<GuestAddress>(Mgr(manager)->stats) : 0; }
}  // namespace

void RequestManagerLeaderboardRows(GuestAddress manager, int32_t board, int32_t filter, int32_t rankStart,
                                   int32_t ringPosition, uint32_t flag, uint32_t direction, int32_t rowCount) {
    if (GuestAddress stats = StatsOf(manager))
        RequestLeaderboardRows(stats, board, filter, rankStart, ringPosition, flag, direction, rowCount);
}
GUEST_ROUTINE_AT(0x821887E8, RequestManagerLeaderboardRows);

void RequestManagerLeaderboardFromOwnRank(GuestAddress manager, int32_t board, int32_t filter) {
    if (GuestAddress stats = StatsOf(manager)) RequestLeaderboardFromOwnRank(stats, board, filter);
}
GUEST_ROUTINE_AT(0x821887F0, RequestManagerLeaderboardFromOwnRank);

uint32_t PollManagerLeaderboardRows(GuestAddress manager, int32_t board, int32_t filter, int32_t first, int32_t most) {
    GuestAddress stats = StatsOf(manager);
    return stats != 0 ? PollLeaderboardRows(stats, board, filter, first, most) : 1;
}
GUEST_ROUTINE_AT(0x821887F8, PollManagerLeaderboardRows);

void ResetManagerStats(GuestAddress manager) {
    if (GuestAddress stats = StatsOf(manager)) ResetOnlineStats(stats);
}
GUEST_ROUTINE_AT(0x82188800, ResetManagerStats);

GuestAddress ForwardLinkField28(GuestAddress manager, int32_t board, int32_t filter, GuestAddress count) {
    GuestAddress stats = StatsOf(manager);
    if (stats != 0) return GetLeaderboardSlot(stats, board, filter, count);
    if (count != 0) Store32(count, 0);
    return 0;
}
GUEST_ROUTINE_AT(0x82188808, ForwardLinkField28);

void WriteManagerMatchStats(GuestAddress manager, uint64_t first, uint64_t second, uint64_t third) {
    if (GuestAddress stats = StatsOf(manager)) WriteMatchStats(stats, first, second, third);
}
GUEST_ROUTINE_AT(0x82188810, WriteManagerMatchStats);

}  // namespace game::online
