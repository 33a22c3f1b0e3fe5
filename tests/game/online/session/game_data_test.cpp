// The game-data endpoint and the online net match: construction and
// listener membership, the tagged datagrams taken and refused, sending
// through the session, the match's links and its link events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/online/net/net_match.h"
#include "game/online/net/peer_link.h"
#include "game/online/net/receive_queue.h"
#include "game/online/session/game_data.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/threads.h"
#include "game/frontend/hub/menu_hub.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/net_pair.h"
#include "support/online_world.h"

namespace game::online::game_data_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

class GameDataEndpointTest : public guest::testing::GuestTest {
protected:
    GameDataEndpointTest() {
        Store32(kOnlineManagerWord, 0);
        guest::testing::PlaceNetImageConstants();
    }
    std::vector<GuestAddress> Listeners(GuestAddress manager) {
        GuestPtr<OnlineManager> m(manager);
        std::vector<GuestAddress> out;
        for (GuestAddress at = m->listenersBegin; at < m->listenersEnd; at += 4) out.push_back(Load32(at));
        return out;
    }
    GuestPtr<GameDataEndpoint> NewEndpoint() {
        GuestPtr<GameDataEndpoint> e(platform::OperatorNew(sizeof(GameDataEndpoint)));
        ConstructGameDataEndpoint(e);
        return e;
    }
    // Bytes of a datagram: the tag (or `tag`), then `payload` bytes counting up.
    GuestAddress Datagram(uint32_t payload, const uint8_t* tag = kGameDataTag) {
        GuestAddress at = Alloc(kGameDataTagBytes + payload + 16);
        std::memcpy(HostPtr(at), tag, kGameDataTagBytes);
        for (uint32_t i = 0; i < payload; ++i) Store8(at + 4 + i, static_cast<uint8_t>(i * 7 + 1));
        return at;
    }
};

TEST_F(GameDataEndpointTest, TheEndpointJoinsTheManagersListenersAndLeavesThem) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<GameDataEndpoint> e = NewEndpoint();
    const GuestAddress listener = e.Address() + kGameDataListenerOffset;
    EXPECT_EQ(e->queue.classWord, image::kGameDataEndpointClass);
    EXPECT_EQ(e->listenerClass, image::kGameDataListenerClass);
    EXPECT_EQ(Load32(image::kGameDataEndpointClass), GUEST_ADDRESS_OF(DeleteGameDataEndpoint));
    EXPECT_EQ(Load32(image::kGameDataEndpointClass + 4), GUEST_ADDRESS_OF(SendGameData));
    EXPECT_EQ(Load32(image::kGameDataListenerClass + 4 * kListenerOnPeerData), GUEST_ADDRESS_OF(ReceiveGameData));
    EXPECT_EQ(e->queue.mask, 31) << "the queue base is built";
    EXPECT_EQ(Listeners(w.manager), std::vector<GuestAddress>{listener});

    DestroyGameDataEndpoint(e);
    EXPECT_TRUE(Listeners(w.manager).empty());
    EXPECT_EQ(e->listenerClass, kListenerBaseClass);
    EXPECT_EQ(Load32(kListenerBaseClass + 4 * kListenerOnPeerData), GUEST_ADDRESS_OF(IgnoreListenerCall));
    EXPECT_EQ(e->queue.classWord, image::kReceiveQueueClass) << "the queue's own destructor ran last";
}

TEST_F(GameDataEndpointTest, WithoutAManagerTheEndpointStillWorks) {
    GuestPtr<GameDataEndpoint> e = NewEndpoint();
    ReceiveGameData(e.Address() + kGameDataListenerOffset, 0, Datagram(3), 7);
    EXPECT_EQ(CountReceived(GuestPtr<ReceiveQueue>(e.Address())), 1u);
    FakeRoutine send(&SendToOnlinePeer);
    GuestAddress packet = Place(be<uint32_t>(0x11223344));
    SendGameData(e, packet, 4);
    ASSERT_EQ(send.callCount(), 1u);
    EXPECT_EQ(std::get<0>(send.calls()[0]), 0u) << "manager 0: the send does nothing";
    EXPECT_EQ(DeleteGameDataEndpoint(e, 1), e.Address());
}

TEST_F(GameDataEndpointTest, TaggedDatagramsAreQueuedAndEverythingElseIsDropped) {
    const uint8_t otherTag[4] = {0x0A, 'k', 't', '5'};
    struct Case {
        uint32_t length;  // of the datagram
        bool tagged;
        int32_t queued;  // the queued message's length, -1 none
    };
    for (Case t : {Case{0, true, -1}, Case{1, true, -1}, Case{3, true, -1}, Case{4, true, 0}, Case{5, true, 1},
                   Case{100, false, -1}, Case{516, true, 512}, Case{517, true, -1}, Case{2048, true, -1}}) {
        SCOPED_TRACE(::testing::Message() << t.length << " bytes, tagged " << t.tagged);
        OnlineWorld w = PlaceOnlineWorld(2, true);
        GuestPtr<GameDataEndpoint> e = NewEndpoint();
        uint32_t payload = t.length > 4 ? t.length - 4 : 0;
        GuestAddress datagram = Datagram(payload, t.tagged ? kGameDataTag : otherTag);
        // A datagram shorter than the tag ends before it: the bytes after it are not the tag's.
        if (t.length < 4) std::memset(HostPtr(datagram + t.length), 0xEE, 4 - t.length);
        // Through the manager, as the port-1001 receiver hands it on.
        BroadcastPeerData(w.manager, w.entries[1], datagram, t.length);
        GuestPtr<ReceiveQueue> q(e.Address());
        ASSERT_EQ(CountReceived(q), t.queued >= 0 ? 1u : 0u);
        if (t.queued >= 0) {
            GuestPtr<ReceivedMessage> out(Alloc(sizeof(ReceivedMessage)));
            ASSERT_EQ(TakeReceived(q, out), 1u);
            EXPECT_EQ(out->length, t.queued);
            EXPECT_EQ(std::memcmp(out->data, HostPtr(datagram + 4), static_cast<size_t>(t.queued)), 0);
        }
        DeleteGameDataEndpoint(e, 1);
    }
}

TEST_F(GameDataEndpointTest, SendingPutsTheTagBeforeThePacketAndRefusesOversizedOnes) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestPtr<GameDataEndpoint> e = NewEndpoint();
    std::vector<std::vector<uint8_t>> sent;
    FakeRoutine send(&SendToOnlinePeer);
    send.Invokes([&](GuestAddress manager, GuestAddress data, uint32_t length) {
        EXPECT_EQ(manager, w.manager);
        sent.emplace_back(HostPtr(data), HostPtr(data) + length);
    });
    GuestAddress packet = Alloc(600);
    for (uint32_t i = 0; i < 600; ++i) Store8(packet + i, static_cast<uint8_t>(i));
    for (uint32_t length : {0u, 1u, 37u, 512u, 513u, 600u}) SendGameData(e, packet, length);
    ASSERT_EQ(sent.size(), 4u) << "over 512 bytes nothing is sent";
    const uint32_t lengths[] = {0, 1, 37, 512};
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(sent[i].size(), lengths[i] + 4);
        EXPECT_EQ(std::memcmp(sent[i].data(), kGameDataTag, 4), 0);
        EXPECT_EQ(std::memcmp(sent[i].data() + 4, HostPtr(packet), lengths[i]), 0);
    }
    // Through the endpoint's class slot, as the links send.
    CallVirtual<void>(e.Address(), kEndpointSendSlot, packet, 8u);
    EXPECT_EQ(sent.size(), 5u);
}

TEST_F(GameDataEndpointTest, TheOnlineMatchStartsTheRemoteSlotsLink) {
    for (int32_t local : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "local slot " << local);
        OnlineWorld w = PlaceOnlineWorld(2, local == 0);
        GuestAddress block = platform::OperatorNew(sizeof(NetMatch));
        std::memset(HostPtr(block), 0xCD, sizeof(NetMatch));
        EXPECT_EQ(CreateOnlineNetMatch(block, local), block);
        GuestPtr<NetMatch> m(block);
        EXPECT_EQ(m->classWord, image::kOnlineNetMatchClass);
        EXPECT_EQ(Load32(image::kOnlineNetMatchClass), GUEST_ADDRESS_OF(OnNetMatchLinkEvent));
        EXPECT_EQ(Load32(image::kOnlineNetMatchClass + 4), GUEST_ADDRESS_OF(DeleteOnlineNetMatch));
        EXPECT_EQ(m->matchStarted, 0);
        EXPECT_EQ(m->framesPerSecond, kOnlineNetMatchRate);
        ASSERT_NE(m->endpoint, 0u);
        EXPECT_EQ(Load32(m->endpoint), image::kGameDataEndpointClass);
        EXPECT_EQ(Listeners(w.manager), std::vector<GuestAddress>{m->endpoint + kGameDataListenerOffset});
        ASSERT_TRUE(m->links[0] && m->links[1]);
        EXPECT_EQ(m->links[local]->mode, 0u) << "the local slot's link stays idle";
        EXPECT_EQ(m->links[1 - local]->mode, 1u);
        // Deleting through slot 1, as the scene task does, takes the endpoint off the list.
        CallVirtual<GuestAddress>(block, kNetMatchDeleteSlot, 1u);
        EXPECT_TRUE(Listeners(w.manager).empty());
    }
}

TEST_F(GameDataEndpointTest, LostLinksAreToldToTheListenersAsTheirPeerEntries) {
    FakeRoutine<void(GuestAddress, GuestAddress)> lost{GuestAddress{0x80F00070}};
    struct Case {
        uint32_t kind;
        int32_t linkIndex;
        uint32_t entries;  // in the current record; 0 none
        int32_t told;      // the entry told of, -1 none
        bool started;
    };
    for (Case t :
         {Case{kEventLost, 1, 2, 1, false}, Case{kEventConnectTimeout, 0, 2, 0, false},
          Case{kEventLost, 1, 1, -1, false}, Case{kEventLost, 5, 2, -1, false}, Case{kEventLost, 1, 0, -1, false},
          Case{kEventAllConnected, 1, 2, -1, true}, Case{kEventAnswer, 1, 2, -1, false}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << t.kind << " link " << t.linkIndex << " entries " << t.entries);
        OnlineWorld w = PlaceOnlineWorld(t.entries, true);
        GuestAddress block = platform::OperatorNew(sizeof(NetMatch));
        CreateOnlineNetMatch(block, 0);
        // A second listener that hears peers lost.
        GuestAddress vtable =
            PlaceVtable({0, 0, 0, 0, 0, 0, 0, lost.address(), 0, GUEST_ADDRESS_OF(IgnoreListenerCall)});
        GuestAddress listener = PlaceObject(vtable);
        ToggleValueInList(w.manager, listener);
        size_t before = lost.callCount();
        GuestPtr<LinkEvent> event(Alloc(sizeof(LinkEvent)));
        std::memset(HostPtr(event.Address()), 0, sizeof(LinkEvent));
        event->kind = t.kind;
        CallVirtual<void>(block, kOnLinkEventSlot, event, t.linkIndex);
        GuestPtr<NetMatch> m(block);
        EXPECT_EQ(m->matchStarted, t.started ? 1 : 0);
        if (t.told < 0) {
            EXPECT_EQ(lost.callCount(), before);
        } else {
            ASSERT_EQ(lost.callCount(), before + 1);
            EXPECT_EQ(std::get<1>(lost.calls().back()), w.entries[t.told]);
        }
        DeleteOnlineNetMatch(m, 1);
    }
}

TEST_F(GameDataEndpointTest, EveryEventGoesOnToTheBaseHandling) {
    OnlineWorld w = PlaceOnlineWorld(2, true);
    GuestAddress block = platform::OperatorNew(sizeof(NetMatch));
    CreateOnlineNetMatch(block, 0);
    GuestPtr<NetMatch> m(block);
    // A wait of 6 frames at 60 a second: the base handling sleeps 100 ms.
    FakeRoutine sleep(&platform::SleepMilliseconds);
    GuestPtr<LinkEvent> event(Alloc(sizeof(LinkEvent)));
    std::memset(HostPtr(event.Address()), 0, sizeof(LinkEvent));
    event->kind = kEventWait;
    Store32(event.Address() + 4, 6);
    OnNetMatchLinkEvent(m, event, 1);
    ASSERT_EQ(sleep.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sleep.calls()[0]), 100u);
    DeleteOnlineNetMatch(m, 1);
    (void)w;
}

}  // namespace
}  // namespace game::online::game_data_testing
