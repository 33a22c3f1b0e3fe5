// The online manager's creation, sign-in, requests, notifications and card
// summary, and the player services (game data to the peers, system screens,
// the cable query).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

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
#include "game/progress/hub/start_menu.h"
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

namespace game::online::manager_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

class ManagerTest : public guest::testing::GuestTest {
protected:
    ManagerTest() {
        xapi::ResetOnlineServices();
        Store32(kOnlineManagerWord, 0);
        OnlineStateTable();
    }
    ~ManagerTest() override { xapi::ResetOnlineServices(); }

    // A listener whose slot 1 (events) and slot 2 (started) are recording fakes.
    GuestAddress PlaceListener() {
        GuestAddress vtable = Alloc(40);
        GuestAddress listener = Alloc(8);
        Store32(listener, vtable);
        Store32(vtable + 4, events.address());
        Store32(vtable + 8, started.address());
        return listener;
    }
    void Listen(GuestAddress manager, GuestAddress listener) {
        GuestAddress slots = Alloc(16);
        Store32(slots, listener);
        GuestPtr<OnlineManager> m(manager);
        m->listenersBegin = slots;
        m->listenersEnd = slots + 4;
        m->listenersCapacity = slots + 16;
    }
    std::vector<uint32_t> Events() const {
        std::vector<uint32_t> out;
        for (auto& call : events.calls()) out.push_back(std::get<1>(call));
        return out;
    }
    void SignedIn(uint32_t user, uint32_t state) { Store32(progress::kUserSigninStatesAddress + 4 * user, state); }

    FakeRoutine<void(GuestAddress, uint32_t)> events{GuestAddress{0x80F00010}};
    FakeRoutine<void(GuestAddress)> started{GuestAddress{0x80F00020}};
};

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
    Store8(progress::kStartMenuFinishedAddress, 1);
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

TEST_F(ManagerTest, TheGamerCardNeedsTheOnlineSignIn) {
    OnlineWorld w = PlaceOnlineWorld(0, false);
    Listen(w.manager, PlaceListener());
    GuestAddress xuid = Place(be<uint64_t>(0x0009000000000203ull));
    SignedIn(1, 1);
    EXPECT_EQ(ShowGamerCardForPlayer(w.manager, 1, xuid), 0u);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEventNotSignedIn}));
    EXPECT_TRUE(xapi::GetSystemScreenCalls().empty());
    SignedIn(1, 2);
    EXPECT_EQ(ShowGamerCardForPlayer(w.manager, 1, xuid), 1u);
    ASSERT_EQ(xapi::GetSystemScreenCalls().size(), 1u);
    EXPECT_EQ(xapi::GetSystemScreenCalls()[0].kind, xapi::SystemScreenCall::kGamerCard);
    EXPECT_EQ(xapi::GetSystemScreenCalls()[0].user, 1u);
    EXPECT_EQ(xapi::GetSystemScreenCalls()[0].xuid, 0x0009000000000203ull);
    EXPECT_EQ(ShowGamerCardForPlayer(0, 1, xuid), 0u);
    EXPECT_EQ(ShowOnlineFriendsUI(0, 1), 0u);
}

TEST_F(ManagerTest, TheCableQueryFollowsTheLinkStatus) {
    EXPECT_EQ(IsNetworkCableConnected(), 1u);
    xapi::SetEthernetLinkStatus(0);
    EXPECT_EQ(IsNetworkCableConnected(), 0u);
}

// Game data to the peers goes out on the title's port 1001 socket, sealed.
class GameDataSendTest : public ManagerTest {
protected:
    GameDataSendTest() {
        xapi::ResetNetServices();
        xapi::SetOnlineNetwork(0x7F000002, kPortBase);
        xapi::SetSessionNetworkKey(key_, 0);
        uint8_t channel[32];
        EXPECT_TRUE(zuk::net::DeriveChannelKey(key_, 1, channel));
        EXPECT_TRUE(seal_.Open(channel, 1));
        EXPECT_TRUE(peer_.Bind(0x7F000003, kPortBase + 1));
    }
    ~GameDataSendTest() override { xapi::ResetNetServices(); }
    GuestAddress OpenDataSocket() {
        GuestPtr<platform::NetSocket> s(Alloc(sizeof(platform::NetSocket)));
        platform::ConstructNetSocket(s);
        GuestAddress any = Alloc(16);
        Store16(any, 2);
        Store16(any + 2, kGameDataPort);
        EXPECT_EQ(platform::OpenNetSocket(s, 2, 2, 17), 1u);
        EXPECT_EQ(platform::BindNetSocket(s, any, 16), 1u);
        return s.Address();
    }
    // The payloads the host-side peer received, unsealed.
    std::vector<std::vector<uint8_t>> Received() {
        std::vector<std::vector<uint8_t>> out;
        uint8_t buffer[600];
        uint32_t from;
        uint16_t port;
        while (peer_.WaitReadable(20)) {
            long n = peer_.Receive(buffer, sizeof(buffer), &from, &port);
            const uint8_t* payload;
            size_t length;
            if (n > 0 &&
                seal_.Unseal(buffer, static_cast<size_t>(n), &payload, &length) == zuk::net::SealVerdict::kOpened)
                out.emplace_back(payload, payload + length);
        }
        return out;
    }
    // The host ports (base and base + 1) differ per process, so the test's
    // shards can run side by side without taking each other's ports.
    static inline const uint16_t kPortBase = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16);
    uint8_t key_[32] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    zuk::net::SessionSeal seal_;
    zuk::net::DatagramSocket peer_;
};

TEST_F(GameDataSendTest, DataGoesToEveryRemoteEntryOnlyWhenTheSessionHasTwo) {
    OnlineWorld w = PlaceOnlineWorld(1, true);
    GuestPtr<OnlineContext>(w.context)->dataSocket = OpenDataSocket();
    GuestAddress data = Place(be<uint32_t>(0xCAFEF00D));
    SendToOnlinePeer(w.manager, data, 4);
    EXPECT_TRUE(Received().empty()) << "alone in the session: nothing is sent";

    OnlineWorld two = PlaceOnlineWorld(2, true);
    GuestPtr<OnlineContext>(two.context)->dataSocket = GuestPtr<OnlineContext>(w.context)->dataSocket;
    SendToOnlinePeer(two.manager, data, 4);
    std::vector<std::vector<uint8_t>> got = Received();
    ASSERT_EQ(got.size(), 1u) << "one datagram for the remote entry, none for the local one";
    EXPECT_EQ(got[0], (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
    SendToOnlinePeer(0, data, 4);

    // A context whose data socket could not be made sends nothing (and does not
    // read a socket at address 0).
    GuestPtr<OnlineContext>(two.context)->dataSocket = 0;
    SendToOnlinePeer(two.manager, data, 4);
    EXPECT_TRUE(Received().empty());
}

}  // namespace
}  // namespace game::online::manager_testing
