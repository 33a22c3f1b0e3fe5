// The player services: the system screens (the gamer card needs the online
// sign-in), the cable query, and game data sent to the peers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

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
#include "manager_fixture.h"

namespace game::online::manager_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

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
