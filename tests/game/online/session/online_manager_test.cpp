// The online manager: its creation, sign-in, requests, notifications and card
// summary; its entries for manager 0, the queries of the current record, the
// event ring and the broadcast to the listeners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/flow/modes/mode_control.h"
#include "game/records/game_state.h"
#include "game/flow/scene_records.h"
#include "game/online/session/online_context.h"
#include "game/records/player_card.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/online/session/voice_chat.h"
#include "game/platform/net_socket.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"
#include "game/online/session/listener_list.h"
#include "game/platform/word_vector.h"
#include "manager_fixture.h"
#include "session_fixture.h"

namespace game::online::manager_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

TEST_F(ManagerTest, CreationBuildsTheManagerOnceWithItsContextAndStatistics) {
    ASSERT_EQ(CreateOnlineManager(), 1u);
    GuestAddress manager = GetOnlineManager();
    ASSERT_NE(manager, 0u);
    EXPECT_EQ(CreateOnlineManager(), 1u);
    EXPECT_EQ(GetOnlineManager(), manager) << "created once";
    GuestPtr<OnlineManager> m(manager);
    ASSERT_NE(m->context, 0u);
    EXPECT_EQ(GuestPtr<OnlineContext>(m->context)->manager, manager);
    GuestAddress voice = GuestPtr<OnlineContext>(m->context)->voice;
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(GuestPtr<VoiceChat>(voice)->context, uint32_t{m->context}) << "the voice object knows its context";
    EXPECT_EQ(GuestPtr<VoiceChat>(voice)->allowed, 1);
    ASSERT_NE(m->stats, 0u);
    GuestPtr<OnlineStats> stats(m->stats);
    EXPECT_EQ(stats->manager, manager) << "statistics know their manager";
    EXPECT_EQ(stats->context, uint32_t{m->context}) << "statistics get the context";
    EXPECT_EQ(stats->requestColumnCount, 3u);
    EXPECT_EQ(m->status, 1u);
    EXPECT_EQ(m->ringMask, kEventRingMask);
    EXPECT_EQ(m->overrideUser, kNoOverrideUser);
    EXPECT_EQ(m->listenersBegin, 0u);
    EXPECT_EQ(m->primaryName[0], '0');
    EXPECT_EQ(m->liveConnected, 0);
}

TEST_F(ManagerTest, InitStartsTheServicesAndMapsTheLocale) {
    struct Case {
        uint32_t setting;
        int32_t code;
    };
    for (Case c : {Case{0, 0}, Case{1, 4}, Case{7, 60}, Case{38, 0}, Case{43, 1}, Case{44, 0}}) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        xapi::SetConsoleLocale(c.setting);
        ASSERT_EQ(InitOnlineManager(w.manager), 1u);
        GuestPtr<OnlineManager> m(w.manager);
        EXPECT_EQ(m->locale, c.code) << "setting " << c.setting;
        EXPECT_NE(m->listenerA, 0u);
        EXPECT_NE(m->listenerB, 0u);
    }
    OnlineWorld w = PlaceOnlineWorld(0, false);
    xapi::SetOnlineServicesStatus(0x80004005);
    EXPECT_EQ(InitOnlineManager(w.manager), 0u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->listenerA, 0u) << "no listener without the services";
    EXPECT_EQ(InitOnlineManager(0), 0u);
}

TEST_F(ManagerTest, SignInNeedsTheLiveConnectionAndTheOnlineFlag) {
    FakeRoutine startNetwork(&StartNetwork);
    startNetwork.Returns(1);
    xapi::SetOnlineProfiles({1});
    struct Case {
        uint8_t live, flag;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}}) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        Listen(w.manager, PlaceListener());
        GuestPtr<OnlineManager>(w.manager)->liveConnected = c.live;
        Store8(progress::kOnlineFlagAddress, c.flag);
        EXPECT_EQ(SignInOnline(w.manager, 1), 0u);
        EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->status, 2u);
    }
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEventNotSignedIn, kEventNotSignedIn}));
    EXPECT_EQ(startNetwork.callCount(), 0u);

    OnlineWorld w = PlaceOnlineWorld(0, false);
    Listen(w.manager, PlaceListener());
    GuestPtr<OnlineManager> m(w.manager);
    m->liveConnected = 1;
    m->status = 2;
    Store8(progress::kOnlineFlagAddress, 1);
    EXPECT_EQ(SignInOnline(w.manager, 1), 1u);
    EXPECT_EQ(m->status, 1u);
    EXPECT_EQ(m->primaryUser, 1u);
    EXPECT_EQ(m->primaryXuid, xapi::OnlineXuidOf(1));
    EXPECT_EQ(m->primaryName[15], 0) << "the name stays inside its 16 bytes";
    EXPECT_EQ(std::get<0>(startNetwork.calls()[0]), w.context);
    EXPECT_EQ(started.callCount(), 1u) << "the listeners hear of the start";

    startNetwork.Returns(0);
    EXPECT_EQ(SignInOnline(w.manager, 1), 0u);
    EXPECT_EQ(started.callCount(), 1u);
}

TEST_F(ManagerTest, RequestsNeedAnOnlineUserAndAnIdleContext) {
    using Request = uint32_t (*)(GuestAddress, uint32_t, GuestAddress);
    struct Case {
        Request request;
        uint32_t state;  // the context's state when accepted
    };
    GuestAddress block = Alloc(16);
    Store32(block, 0x82E00000);
    for (Case c : {Case{&RequestQuickMatch, 2}, Case{&RequestHostSession, 3}, Case{&RequestSessionList, 2},
                   Case{&RequestJoinListedSession, 4}}) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        Listen(w.manager, PlaceListener());
        GuestPtr<OnlineManager> m(w.manager);
        GuestPtr<OnlineContext> ctx(w.context);
        // Signed in locally only: event 9, the context untouched.
        SignedIn(2, 1);
        EXPECT_EQ(c.request(w.manager, 2, block), 0u);
        EXPECT_EQ(ctx->state, 1u);
        EXPECT_EQ(Events().back(), kEventNotSignedIn);
        // Online but the context is busy: refused, the override cleared.
        SignedIn(2, 2);
        ctx->state = 5;
        EXPECT_EQ(c.request(w.manager, 2, block), 0u);
        EXPECT_EQ(m->overrideUser, kNoOverrideUser);
        EXPECT_EQ(m->status, 1u);
        // Idle: accepted, the manager busy and acting for user 2.
        ctx->state = 1;
        EXPECT_EQ(c.request(w.manager, 2, block), 1u);
        EXPECT_EQ(ctx->state, c.state);
        EXPECT_EQ(m->status, 0u);
        EXPECT_EQ(GetOnlineUserIndex(w.manager), 2u);
    }
    EXPECT_EQ(RequestQuickMatch(0, 0, 0), 0u);
    EXPECT_EQ(RequestJoinInvitedSession(0, 0, 0), 0u);
}

TEST_F(ManagerTest, AnInvitedJoinGoesToTheInvitationState) {
    OnlineWorld w = PlaceOnlineWorld(0, false);
    SignedIn(0, 2);
    GuestAddress invite = Alloc(84);
    Store64(invite + 8, 0x0123456789ABCDEFull);
    EXPECT_EQ(RequestJoinInvitedSession(w.manager, 0, invite), 1u);
    EXPECT_EQ(GuestPtr<OnlineContext>(w.context)->state, 14u);
}

TEST_F(ManagerTest, SummaryNamesTheLocalEntryOrTheManagersUser) {
    FakeRoutine headset(&IsHeadsetPresent);
    headset.Returns(1);
    Store32(0x82577C88, 111);
    Store32(0x82577C80, 222);
    Store32(0x82577C84, 333);
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineManager> m(w.manager);
    m->locale = 37;
    m->primaryUser = 3;
    GuestPtr<PlayerCardInfo> card(Alloc(sizeof(PlayerCardInfo)));
    std::memset(HostPtr(card.Address()), 0xEE, sizeof(PlayerCardInfo));
    EXPECT_EQ(GetSessionSummary(w.manager, card.Address()), 1u);
    EXPECT_EQ(card->name, w.entries[0] + offsetof(PeerEntry, name));
    EXPECT_EQ(card->word04, 0u);
    EXPECT_EQ(card->figureA, 111u);
    EXPECT_EQ(card->figureB, 222u);
    EXPECT_EQ(card->figureC, 333u);
    EXPECT_EQ(card->locale, 37);
    EXPECT_EQ(card->voice, 1);
    EXPECT_EQ(std::get<1>(headset.calls()[0]), 3u) << "asked for the primary user";
    // No current record: the manager's own name.
    GuestPtr<OnlineContext>(w.context)->current = 0;
    headset.Returns(0);
    EXPECT_EQ(GetSessionSummary(w.manager, card.Address()), 1u);
    EXPECT_EQ(card->name, w.manager + offsetof(OnlineManager, primaryName));
    EXPECT_EQ(card->voice, 0);
    EXPECT_EQ(GetSessionSummary(0, card.Address()), 0u);
}

TEST_F(ManagerTest, AnAcceptedInvitationIsTakenOnceForSlotsZeroToThree) {
    OnlineWorld w = PlaceOnlineWorld(0, false);
    ASSERT_EQ(InitOnlineManager(w.manager), 1u);
    flow::GetModeControl()->systemSubState = 0;
    flow::GetModeFlowEvents()->resetRequest = 0;
    Store8(progress::kInvitationAcceptedAddress, 0);
    Store32(progress::kActiveUserIndexAddress, 0);
    Store8(frontend::kStartMenuFinishedAddress, 1);
    // A slot past the four users is not taken.
    xapi::PostNotification(0x02000002, 7);
    UpdateOnlineManager(w.manager);
    EXPECT_EQ(Load8(progress::kInvitationAcceptedAddress), 0);
    // Another user than the acting one, while online play is on: the flow is asked to switch.
    xapi::PostNotification(0x02000002, 2);
    UpdateOnlineManager(w.manager);
    EXPECT_EQ(Load8(progress::kInvitationAcceptedAddress), 1);
    EXPECT_EQ(Load8(progress::kInvitationUserAddress), 2);
    EXPECT_EQ(flow::GetModeControl()->systemSubState, 4);
    EXPECT_EQ(flow::GetModeFlowEvents()->resetRequest, 1);
    flow::GetModeControl()->systemSubState = 0;
    // A second one while the first waits is ignored.
    xapi::PostNotification(0x02000002, 1);
    UpdateOnlineManager(w.manager);
    EXPECT_EQ(Load8(progress::kInvitationUserAddress), 2);
    EXPECT_EQ(flow::GetModeControl()->systemSubState, 0);
}

TEST_F(ManagerTest, TheFriendsNotificationPicksTheAlternativeScreen) {
    struct Case {
        std::vector<uint64_t> friends;
        bool failing;
        uint8_t flag;
    };
    constexpr uint64_t kMe = 0x0009000000000101ull;
    for (const Case& c :
         {Case{{kMe, 5}, false, 1}, Case{{kMe}, false, 0}, Case{{4, 5}, false, 0}, Case{{kMe, 5}, true, 0}}) {
        OnlineWorld w = PlaceOnlineWorld(0, false);
        ASSERT_EQ(InitOnlineManager(w.manager), 1u);
        GuestPtr<OnlineManager> m(w.manager);
        m->primaryXuid = kMe;
        m->altFriendsUi = 1;
        xapi::SetAltFriends(c.friends, c.failing);
        xapi::PostNotification(0x0E040002, 0);
        UpdateOnlineManager(w.manager);
        EXPECT_EQ(m->altFriendsUi, c.flag) << c.friends.size() << " friends, failing " << c.failing;
        SignedIn(1, 2);
        EXPECT_EQ(ShowOnlineFriendsUI(w.manager, 1), 1u);
        ASSERT_FALSE(xapi::GetSystemScreenCalls().empty());
        EXPECT_EQ(xapi::GetSystemScreenCalls().back().kind,
                  c.flag ? xapi::SystemScreenCall::kAltFriends : xapi::SystemScreenCall::kFriends);
    }
}

TEST_F(ManagerTest, TheMuteListNotificationRefreshesTheSessionsVoice) {
    OnlineWorld w = PlaceOnlineWorld(0, false);
    ASSERT_EQ(InitOnlineManager(w.manager), 1u);
    FakeRoutine voice(&UpdateVoiceIfSession);
    xapi::PostNotification(0x00000011, 0);
    UpdateOnlineManager(w.manager);
    ASSERT_EQ(voice.callCount(), 1u);
    EXPECT_EQ(std::get<0>(voice.calls()[0]), w.context);
}

}  // namespace
}  // namespace game::online::manager_testing

namespace game::online::session_testing {
namespace {

using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

TEST_F(SessionTest, EveryManagerEntryDoesNothingForManagerZero) {
    Store32(kOnlineManagerWord, 0);
    EXPECT_EQ(GetOnlineManager(), 0u);
    EXPECT_EQ(GetSessionRecord(0), 0u);
    EXPECT_EQ(IsLocalSessionHost(0), 0u);
    EXPECT_EQ(HasSessionOpponent(0), 0u);
    EXPECT_EQ(IsSessionPeerEntry(0, 0x1234), 0u);
    EXPECT_EQ(RequestOnlineStop(0), 0u);
    EXPECT_EQ(GetSessionPeerName(0, 0), 0u);
    EXPECT_EQ(GetOnlineUserIndex(0), 0u);
    EXPECT_EQ(SelectOnlineUser(0, 0), 0u);
    ClearOnlineEvents(0);
    PostOnlineEvent(0, 9);
    BroadcastPeerLost(0, 0);
    UpdateOnlineManager(0);
}

TEST_F(SessionTest, QueriesFollowTheCurrentRecord) {
    OnlineWorld w = PlaceOnlineWorld(2, false);
    EXPECT_EQ(GetOnlineManager(), w.manager);
    EXPECT_EQ(GetSessionRecord(w.manager), w.record);
    EXPECT_EQ(IsLocalSessionHost(w.manager), 0u) << "the host is the remote entry";
    EXPECT_EQ(HasSessionOpponent(w.manager), 1u);
    EXPECT_EQ(IsSessionPeerEntry(w.manager, w.entries[1]), 1u);
    EXPECT_EQ(IsSessionPeerEntry(w.manager, w.entries[1] + 4), 0u);
    EXPECT_EQ(GetSessionPeerName(w.manager, 1), w.entries[1] + 24);
    // A dropped entry's index names nothing.
    EXPECT_EQ(GetSessionPeerName(w.manager, 2), 0u);
    EXPECT_EQ(GetSessionPeerName(w.manager, -1), 0u);
    EXPECT_EQ(RequestOnlineStop(w.manager), 1u);
    EXPECT_EQ(GuestPtr<OnlineContext>(w.context)->state, 12u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->status, 0u);
}

TEST_F(SessionTest, TheRingKeepsSevenCodesOnlyWhileOnlinePlayIsOn) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    GuestPtr<OnlineManager> m(w.manager);
    Store8(frontend::kStartMenuFinishedAddress, 0);
    PostOnlineEvent(w.manager, 9);
    EXPECT_EQ(m->ringWrite, 0u) << "dropped";
    Store8(frontend::kStartMenuFinishedAddress, 1);
    for (uint32_t i = 0; i < 8; ++i) PostOnlineEvent(w.manager, 20 + i);
    EXPECT_EQ((m->ringWrite - m->ringRead) & 7u, 7u);
    EXPECT_EQ(PushOnlineEvent(w.manager + 36, 99), 0u) << "full";
    ClearOnlineEvents(w.manager);
    EXPECT_EQ(m->ringWrite, 0u);
    BroadcastPeerLost(w.manager, 0);
    EXPECT_EQ(m->ring[0], kEventPeerDroppedUnheard);
}

TEST_F(SessionTest, ABroadcastSurvivesAListenerLeavingMidWalk) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    // Listeners that note what they heard; the first removes itself when it hears.
    uint32_t g_heard[3] = {};
    GuestAddress first = 0;
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> heard(0x82FF0004);
    heard.Invokes([&](GuestAddress listener, uint32_t code) {
        g_heard[Load32(listener + 4)] += code;
        if (listener == first) RemoveValueFromList(w.manager, listener);
    });
    GuestAddress vtable = PlaceVtable({0, 0x82FF0004});
    GuestAddress listeners[3];
    for (uint32_t i = 0; i < 3; ++i) {
        listeners[i] = PlaceObject(vtable, 4);
        Store32(listeners[i] + 4, i);
        ToggleValueInList(w.manager, listeners[i]);
    }
    first = listeners[0];
    PostOnlineEvent(w.manager, 5);
    EXPECT_EQ(g_heard[0], 5u);
    EXPECT_EQ(g_heard[1], 5u) << "the listener after the one that left is not skipped";
    EXPECT_EQ(g_heard[2], 5u);
    GuestPtr<OnlineManager> m(w.manager);
    EXPECT_EQ((m->listenersEnd - m->listenersBegin) / 4, 2u);
}

TEST_F(SessionTest, SelectingAUserNeedsTheOnlineSignIn) {
    OnlineWorld w = PlaceOnlineWorld(0, true);
    xapi::SetProfiles({"Ann", "Bo"});
    Store32(0x825A0D58 + 4, 1);
    EXPECT_EQ(SelectOnlineUser(w.manager, 1), 0u);
    Store32(0x825A0D58 + 4, 2);
    EXPECT_EQ(SelectOnlineUser(w.manager, 1), 1u);
    EXPECT_EQ(GetOnlineUserIndex(w.manager), 1u);
    EXPECT_EQ(GuestPtr<OnlineManager>(w.manager)->overrideXuid, xapi::OnlineXuidOf(1));
    ClearOnlineUserOverride(w.manager);
    EXPECT_EQ(GetOnlineUserIndex(w.manager), 0u);
    xapi::SetProfiles({"Player"});
}

}  // namespace
}  // namespace game::online::session_testing
