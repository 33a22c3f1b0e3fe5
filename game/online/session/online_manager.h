// The online manager: the one object through which the game uses the online
// layer. It owns the online context, keeps the acting user, a list of
// listeners that hear of everything that happens, and a ring of event codes
// kept while nobody listens. Every entry does nothing and answers 0 for
// manager 0 (the manager exists only once the boot created it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/online.h"
#include "guest/kit.h"

namespace game::online {

struct SessionRecord;
struct PeerEntry;

inline constexpr GuestAddress kOnlineManagerWord = 0x82576C9C;
inline constexpr uint32_t kNoOverrideUser = 255;
inline constexpr uint32_t kEventRingMask = 7;
inline constexpr uint32_t kOnlineManagerBytes = 136;

// Listener slots (vtable word index).
inline constexpr uint32_t kListenerOnEvent = 1;
inline constexpr uint32_t kListenerOnStarted = 2;
inline constexpr uint32_t kListenerOnSessionStarted = 3;
inline constexpr uint32_t kListenerOnSessionCreated = 4;
inline constexpr uint32_t kListenerOnSearchResults = 5;
inline constexpr uint32_t kListenerOnSessionJoined = 6;
inline constexpr uint32_t kListenerOnPeerLost = 7;
inline constexpr uint32_t kListenerOnPeerData = 9;

// Online event codes.
inline constexpr uint32_t kEventStateFailed = 1;
inline constexpr uint32_t kEventNotSignedIn = 9;
inline constexpr uint32_t kEventOwnInvite = 10;
inline constexpr uint32_t kEventConnectionLost = 13;
inline constexpr uint32_t kEventSessionBusy = 15;
inline constexpr uint32_t kEventSessionFailed = 16;
inline constexpr uint32_t kEventJoinRefused = 18;
inline constexpr uint32_t kEventPeerDroppedUnheard = 19;

struct OnlineManager {
    be<uint32_t> status;             // +0x00  1 ready, 0 busy, 2 failed
    be<uint32_t> listenersBegin;     // +0x04  IdList of OnlineListener addresses
    be<uint32_t> listenersEnd;       // +0x08
    be<uint32_t> listenersCapacity;  // +0x0C
    be<uint32_t> word10;             // +0x10
    be<int32_t> locale;              // +0x14
    be<uint32_t> context;            // +0x18  OnlineContext
    be<uint32_t> stats;              // +0x1C  OnlineStats
    uint8_t liveConnected;           // +0x20
    uint8_t pad_21[3];               // +0x21
    be<uint32_t> ring[8];            // +0x24
    be<uint32_t> ringRead;           // +0x44
    be<uint32_t> ringWrite;          // +0x48
    be<uint32_t> ringMask;           // +0x4C
    be<uint32_t> primaryUser;        // +0x50
    be<uint32_t> overrideUser;       // +0x54  255 none
    be<uint64_t> primaryXuid;        // +0x58
    be<uint64_t> overrideXuid;       // +0x60
    be<uint32_t> listenerA;          // +0x68  notification listener, areas 130
    be<uint32_t> listenerB;          // +0x6C  notification listener, area 1
    char primaryName[16];            // +0x70
    uint8_t pad_80;                  // +0x80
    uint8_t altFriendsUi;            // +0x81
    uint8_t pad_82[6];               // +0x82
};
static_assert(offsetof(OnlineManager, locale) == 20 && offsetof(OnlineManager, context) == 24);
static_assert(offsetof(OnlineManager, liveConnected) == 32 && offsetof(OnlineManager, ring) == 36);
static_assert(offsetof(OnlineManager, ringRead) == 68 && offsetof(OnlineManager, ringMask) == 76);
static_assert(offsetof(OnlineManager, primaryUser) == 80 && offsetof(OnlineManager, overrideUser) == 84);
static_assert(offsetof(OnlineManager, primaryXuid) == 88 && offsetof(OnlineManager, overrideXuid) == 96);
static_assert(offsetof(OnlineManager, listenerA) == 104 && offsetof(OnlineManager, primaryName) == 112);
static_assert(offsetof(OnlineManager, altFriendsUi) == 129 && sizeof(OnlineManager) == 136);

// GetOnlineManager, GetOnlineUserIndex: in the online door (game/doors/online.h), which lower rooms call them through.
GuestAddress GetSessionRecord(GuestAddress manager);  // guest 0x82187BC8
// Also called GetSessionRecordFlag.
uint32_t IsLocalSessionHost(GuestAddress manager);  // guest 0x82187BD8
// Also called HasSessionPeers.
uint32_t HasSessionOpponent(GuestAddress manager);  // guest 0x82187C00
// Also called IsPeerListed.
uint32_t IsSessionPeerEntry(GuestAddress manager, GuestAddress entry);  // guest 0x82187C40
// Also called ClearManagerWords.
void ClearOnlineEvents(GuestAddress manager);                // guest 0x82187CA0
uint32_t PushOnlineEvent(GuestAddress ring, uint32_t code);  // guest 0x82187CB0
// Also called ScanIdListRange.
void PostOnlineEvent(GuestAddress manager, uint32_t code);                // guest 0x82187D00
void BroadcastOnlineStarted(GuestAddress manager);                        // guest 0x82187D88
void BroadcastSessionStarted(GuestAddress manager, GuestAddress record);  // guest 0x82187DE8
void BroadcastSessionCreated(GuestAddress manager, GuestAddress record);  // guest 0x82187E38
void BroadcastSearchResults(GuestAddress manager, GuestAddress records);  // guest 0x82187E88
void BroadcastSessionJoined(GuestAddress manager, GuestAddress record);   // guest 0x82187ED8
void BroadcastPeerLost(GuestAddress manager, GuestAddress entry);         // guest 0x82187F28
void BroadcastPeerData(GuestAddress manager, GuestAddress entry, GuestAddress data, uint32_t length);  // 0x82187F98
uint32_t SelectOnlineUser(GuestAddress manager, uint32_t user);  // guest 0x82188318
void ClearOnlineUserOverride(GuestAddress manager);              // guest 0x82188388
// Also called FindOnlinePeerRecord.
uint32_t RequestOnlineStop(GuestAddress manager);  // guest 0x82188648
// The name field of entry [index] of the current record; 0 for an index
// outside the entries (an entry that was dropped).
GuestAddress GetSessionPeerName(GuestAddress manager, int32_t index);  // guest 0x82188970
// Also called RunOnlineManagerFrame: the manager's frame routine.
void UpdateOnlineManager(GuestAddress manager);  // guest 0x82188990

// ---- creation and sign-in ----
// Creates the manager once (published at kOnlineManagerWord); 1 when it exists.
// Also called StartOnlineManagerA.
uint32_t CreateOnlineManager();                             // guest 0x82187B68
GuestAddress ConstructOnlineManager(GuestAddress manager);  // guest 0x82188C48
// Starts the online services and the notification listeners; reads the locale.
// Also called StartOnlineManagerB.
uint32_t InitOnlineManager(GuestAddress manager);  // guest 0x821880F8
// Signs `user` in to the online layer and starts the network; 1 or 0.
// Also called StartOnlineSignIn.
uint32_t SignInOnline(GuestAddress manager, int32_t user);  // guest 0x821883A0
// Fills the 32-byte PlayerCardInfo at `out`; returns 1.
// Also called QueryOnlineLinkWord76.
uint32_t GetSessionSummary(GuestAddress manager, GuestAddress out);  // guest 0x82188818

// ---- requests: 1 accepted (the manager turns busy), 0 refused ----
// Also called UpdateOnlineLinkEntry.
uint32_t RequestQuickMatch(GuestAddress manager, uint32_t user, GuestAddress settings);        // guest 0x82188448
uint32_t RequestHostSession(GuestAddress manager, uint32_t user, GuestAddress settings);       // guest 0x821884C8
uint32_t RequestSessionList(GuestAddress manager, uint32_t user, GuestAddress settings);       // guest 0x82188548
uint32_t RequestJoinListedSession(GuestAddress manager, uint32_t user, GuestAddress block);    // guest 0x821885C8
uint32_t RequestJoinInvitedSession(GuestAddress manager, uint32_t user, GuestAddress invite);  // guest 0x821886E0

// ---- the statistics entries: each forwards to the manager's OnlineStats (+28); nothing for manager 0 ----
void RequestManagerLeaderboardRows(GuestAddress manager, int32_t board, int32_t filter, int32_t rankStart,
                                   int32_t ringPosition, uint32_t flag, uint32_t direction,
                                   int32_t rowCount);                                            // guest 0x821887E8
void RequestManagerLeaderboardFromOwnRank(GuestAddress manager, int32_t board, int32_t filter);  // guest 0x821887F0
// 1 when there is no statistics object.
uint32_t PollManagerLeaderboardRows(GuestAddress manager, int32_t board, int32_t filter, int32_t first,
                                    int32_t most);  // guest 0x821887F8
void ResetManagerStats(GuestAddress manager);       // guest 0x82188800
// The manager's entry to GetLeaderboardSlot.
GuestAddress ForwardLinkField28(GuestAddress manager, int32_t board, int32_t filter, GuestAddress count);  // 0x82188808
void WriteManagerMatchStats(GuestAddress manager, uint64_t first, uint64_t second, uint64_t third);        // 0x82188810

}  // namespace game::online
