#include "game/records/image_constants.h"
#include "game/platform/net_socket.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/net.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::platform::net_socket_testing {
namespace {

using guest::testing::FakeRoutine;

class NetSocketTest : public guest::testing::GuestTest {
protected:
    NetSocketTest() {
        xapi::ResetNetServices();
        xapi::SetOnlineNetwork(0x7F000002, kPortBase);
    }
    ~NetSocketTest() override { xapi::ResetNetServices(); }

    GuestPtr<NetSocket> NewSocket() {
        GuestPtr<NetSocket> s(Alloc(sizeof(NetSocket)));
        ConstructNetSocket(s);
        return s;
    }
    GuestAddress AnyAddress(uint16_t port) {
        GuestAddress a = Alloc(16);
        Store16(a, 2);
        Store16(a + 2, port);
        return a;
    }
    // An open, bound, non-blocking datagram socket on a title port.
    GuestPtr<NetSocket> OpenBound(uint16_t port, int32_t protocol) {
        GuestPtr<NetSocket> s = NewSocket();
        EXPECT_EQ(OpenNetSocket(s, 2, 2, protocol), 1u);
        EXPECT_EQ(BindNetSocket(s, AnyAddress(port), 16), 1u);
        EXPECT_EQ(IoctlNetSocket(s, xapi::kFionbio, Place(be<uint32_t>(1))), 1u);
        return s;
    }
    // The host ports (base and base + 1) differ per process, so the test's
    // shards can run side by side without taking each other's ports.
    static inline const uint16_t kPortBase = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16);
    uint8_t key_[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
};

TEST_F(NetSocketTest, RecordLayoutAndConstruction) {
    GuestPtr<NetSocket> s = NewSocket();
    EXPECT_EQ(s->classWord, image::kNetSocketClass);
    EXPECT_EQ(Load32(image::kNetSocketClass), GUEST_ADDRESS_OF(DeleteNetSocket)) << "slot 0 deletes";
    EXPECT_EQ(s->streamFlag, 0);
    EXPECT_EQ(s->handle, -1);
}

TEST_F(NetSocketTest, TwoObjectsStartTheStackOnceAndCleanUpOnce) {
    GuestPtr<NetSocket> a = NewSocket();
    GuestPtr<NetSocket> b = NewSocket();
    EXPECT_EQ(Load32(kNetStartCount), 2u);
    EXPECT_EQ(xapi::GetNetStackRecord().startups, 1u);
    DestructNetSocket(a);
    EXPECT_EQ(xapi::GetNetStackRecord().cleanups, 0u);
    DeleteNetSocket(b, 0);
    EXPECT_EQ(xapi::GetNetStackRecord().cleanups, 1u);
    EXPECT_EQ(Load32(kNetStartCount), 0u);
}

TEST_F(NetSocketTest, FailedStartLeavesTheCountForTheNextConstruction) {
    xapi::FailNetStartup(1);
    NewSocket();
    EXPECT_EQ(Load32(kNetStartCount), 0u);
    NewSocket();
    EXPECT_EQ(Load32(kNetStartCount), 1u);
}

TEST_F(NetSocketTest, OpenRefusesUnknownKindsAndClosesTheOldHandle) {
    GuestPtr<NetSocket> s = NewSocket();
    EXPECT_EQ(OpenNetSocket(s, 2, 1, 6), 0u) << "streams are not offered";
    EXPECT_EQ(s->handle, -1);
    EXPECT_EQ(OpenNetSocket(s, 2, 2, 254), 1u);
    EXPECT_EQ(OpenNetSocket(s, 2, 2, 17), 1u);
    EXPECT_EQ(xapi::GetNetStackRecord().openSockets, 1u) << "the first handle was closed";
    EXPECT_EQ(CloseNetSocket(s), 1u);
    EXPECT_EQ(s->handle, -1);
    EXPECT_EQ(CloseNetSocket(s), 1u) << "closing a closed socket does nothing";
    EXPECT_EQ(xapi::GetNetStackRecord().openSockets, 0u);
}

TEST_F(NetSocketTest, BindTakesOnlyTheSessionPorts) {
    GuestPtr<NetSocket> s = NewSocket();
    ASSERT_EQ(OpenNetSocket(s, 2, 2, 17), 1u);
    EXPECT_EQ(BindNetSocket(s, AnyAddress(1234), 16), 0u);
    EXPECT_EQ(BindNetSocket(s, AnyAddress(1001), 8), 0u) << "a short record";
    EXPECT_EQ(BindNetSocket(s, AnyAddress(1001), 16), 1u);
    EXPECT_EQ(IoctlNetSocket(s, 0x1234, Place(be<uint32_t>(1))), 0u);
}

TEST_F(NetSocketTest, WaitSplitsTheTimeOut) {
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    FakeRoutine select(&xapi::NetDll_select);
    uint32_t seconds = 0, micro = 0, count = 0;
    select.Invokes([&](uint32_t, int32_t, GuestAddress set, GuestAddress, GuestAddress, GuestAddress time) {
        seconds = Load32(time);
        micro = Load32(time + 4);
        count = Load32(set);
        return 0;
    });
    EXPECT_EQ(WaitNetSocketReadable(s, 1500), 0u);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(micro, 500000u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(WaitNetSocketReadable(s, 0), 0u);
    EXPECT_EQ(seconds, 0u);
    EXPECT_EQ(micro, 0u);
}

TEST_F(NetSocketTest, SelectErrorAnswersByTheSet) {
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    FakeRoutine select(&xapi::NetDll_select);
    // A select that fails but leaves the handle in the set: the membership test decides.
    select.Invokes([](uint32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, GuestAddress) { return -1; });
    EXPECT_EQ(WaitNetSocketReadable(s, 0), 1u);
}

TEST_F(NetSocketTest, FailingSelectEmptiesTheSetSoNothingIsReadable) {
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    GuestPtr<NetSocket> closed = NewSocket();
    closed->handle = s->handle + 77;  // no socket
    EXPECT_EQ(WaitNetSocketReadable(closed, 0), 0u) << "a receive loop would spin otherwise";
}

TEST_F(NetSocketTest, SendOfZeroBytesSendsNothingAndPartialSendsContinue) {
    GuestPtr<NetSocket> s = OpenBound(1001, 17);
    FakeRoutine sendto(&xapi::NetDll_sendto);
    std::vector<std::pair<uint32_t, int32_t>> calls;
    sendto.Invokes([&](uint32_t, uint32_t, GuestAddress at, int32_t length, int32_t, GuestAddress, int32_t) {
        calls.push_back({at, length});
        return length > 3 ? 3 : length;
    });
    GuestAddress data = Alloc(16);
    EXPECT_EQ(SendToNetSocket(s, data, 0, AnyAddress(1001), 16), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(SendToNetSocket(s, data, 7, AnyAddress(1001), 16), 7);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].first, data + 3);
    EXPECT_EQ(calls[2].second, 1);
    sendto.Invokes([](uint32_t, uint32_t, GuestAddress, int32_t, int32_t, GuestAddress, int32_t) { return 0; });
    EXPECT_EQ(SendToNetSocket(s, data, 7, AnyAddress(1001), 16), -2);
    sendto.Invokes([](uint32_t, uint32_t, GuestAddress, int32_t, int32_t, GuestAddress, int32_t) { return -1; });
    EXPECT_EQ(SendToNetSocket(s, data, 7, AnyAddress(1001), 16), -1);
}

TEST_F(NetSocketTest, ReceiveWithNothingQueuedGivesZero) {
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    EXPECT_EQ(WaitNetSocketReadable(s, 0), 0u);
    EXPECT_EQ(RecvFromNetSocket(s, Alloc(64), 64, Alloc(16), Place(be<uint32_t>(16))), 0);
}

// A sealed peer on another loopback address, speaking to the title's port 1000.
struct HostPeer {
    zuk::net::DatagramSocket socket;
    zuk::net::SessionSeal seal;
    HostPeer(const uint8_t key[32], uint8_t side, uint16_t port) {
        uint8_t channel[32];
        EXPECT_TRUE(zuk::net::DeriveChannelKey(key, 0, channel));
        EXPECT_TRUE(seal.Open(channel, side));
        EXPECT_TRUE(socket.Bind(0x7F000003, port));
    }
    void Send(const std::vector<uint8_t>& payload, uint16_t toPort) {
        uint8_t out[256];
        size_t n = seal.Seal(payload.data(), payload.size(), out, sizeof(out));
        ASSERT_TRUE(socket.SendTo(0x7F000002, toPort, out, n));
    }
};

TEST_F(NetSocketTest, SealedDatagramsArriveAndOthersAreDroppedAndCounted) {
    xapi::SetSessionNetworkKey(key_, 0);
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    HostPeer peer(key_, 1, kPortBase);
    peer.Send({1, 2, 3, 4}, kPortBase);
    // Unsealed, from the right port: refused by the seal.
    const uint8_t raw[12] = {0, 10, 0, 7};
    ASSERT_TRUE(peer.socket.SendTo(0x7F000002, kPortBase, raw, sizeof(raw)));
    // A foreign port.
    zuk::net::DatagramSocket stranger;
    ASSERT_TRUE(stranger.Bind(0x7F000003, 0));
    ASSERT_TRUE(stranger.SendTo(0x7F000002, kPortBase, raw, sizeof(raw)));
    // A second sealed datagram.
    peer.Send({9}, kPortBase);
    for (int i = 0; i < 50 && WaitNetSocketReadable(s, 0) == 0; ++i) usleep(1000);
    GuestAddress buffer = Alloc(64), source = Alloc(16), length = Place(be<uint32_t>(16));
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 4);
    EXPECT_EQ(Load32(buffer), 0x01020304u);
    EXPECT_EQ(Load16(source + 2), 1000) << "the source port maps back to the title's";
    EXPECT_EQ(Load32(source + 4), 0x7F000003u);
    usleep(20000);
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 1);
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 0);
    xapi::NetDropCounters drops = xapi::GetNetDropCounters();
    EXPECT_EQ(drops.sealRefused, 1u);
    EXPECT_EQ(drops.foreignPort, 1u);
}

TEST_F(NetSocketTest, DatagramsTakenAheadAreReceivedInOrderAndTalliedByPeer) {
    xapi::SetSessionNetworkKey(key_, 0);
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    HostPeer peer(key_, 1, kPortBase);
    for (uint8_t b : {7, 8, 9}) peer.Send({b, b}, kPortBase);
    xapi::NetPeerTally tally;
    for (int i = 0; i < 200 && tally.taken[0] < 3; ++i) {
        xapi::TakeArrivedDatagrams();
        tally = xapi::GetNetPeerTally(0x7F000003);
        if (tally.taken[0] < 3) usleep(1000);
    }
    EXPECT_EQ(tally.taken[0], 3u);
    EXPECT_EQ(tally.taken[1], 0u);
    EXPECT_TRUE(tally.bound[0]);
    EXPECT_FALSE(tally.bound[1]) << "no socket on port 1001";
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000009).taken[0], 0u) << "counted by the source's address";
    // The title finds them waiting and takes them in the order they came.
    EXPECT_NE(WaitNetSocketReadable(s, 0), 0u);
    GuestAddress buffer = Alloc(64), source = Alloc(16), length = Place(be<uint32_t>(16));
    for (uint8_t b : {7, 8, 9}) {
        ASSERT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 2);
        EXPECT_EQ(Load8(buffer), b);
        EXPECT_EQ(Load32(source + 4), 0x7F000003u);
        EXPECT_EQ(Load16(source + 2), 1000);
    }
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 0);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).taken[0], 3u) << "a datagram is counted once";
    // What this instance sends there is counted by the address it went to.
    GuestAddress to = AnyAddress(1000);
    Store32(to + 4, 0x7F000003);
    EXPECT_EQ(SendToNetSocket(s, Alloc(8), 8, to, 16), 8);
    EXPECT_EQ(SendToNetSocket(s, Alloc(8), 8, to, 16), 8);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[0], 2u);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[1], 0u);
    EXPECT_TRUE(peer.socket.WaitReadable(200));
}

// What a seeded delay makes of twenty datagrams sent in one frame: for each,
// at which of the frames' ends it went out (0: at once, 1: the end of the
// frame it was sent in, 2 the next one's, ...), as the peer hears them and as
// the tally counts them, with the order they reached the peer in.
struct DelaySchedule {
    std::vector<uint32_t> frameOf;
    std::vector<uint8_t> arrivalOrder;
    std::vector<uint64_t> sentAfter;  // the tally's count after each frame
};

TEST_F(NetSocketTest, ASeededDelayHoldsDatagramsBackFramesAndCountsThemAsTheyGoOut) {
    constexpr uint32_t kMaxDelay = 3;
    const auto run = [&](uint32_t seed) {
        xapi::ResetNetServices();
        xapi::SetOnlineNetwork(0x7F000002, kPortBase);
        xapi::SetSessionNetworkKey(key_, 0);
        xapi::SetNetDelay(seed, kMaxDelay);
        GuestPtr<NetSocket> s = OpenBound(1000, 254);
        zuk::net::DatagramSocket listener;
        EXPECT_TRUE(listener.Bind(0x7F000003, kPortBase));
        uint8_t channelKey[32];
        EXPECT_TRUE(zuk::net::DeriveChannelKey(key_, 0, channelKey));
        zuk::net::SessionSeal opener;
        EXPECT_TRUE(opener.Open(channelKey, 1));
        GuestAddress to = AnyAddress(1000), data = Alloc(4);
        Store32(to + 4, 0x7F000003);
        DelaySchedule d;
        d.frameOf.assign(20, 99);
        for (uint8_t i = 0; i < 20; ++i) {
            Store8(data, i);
            EXPECT_EQ(SendToNetSocket(s, data, 1, to, 16), 1);
        }
        const auto hear = [&](uint32_t frame) {
            uint8_t in[256];
            uint32_t from = 0;
            uint16_t fromPort = 0;
            long n;
            for (int wait = 0; wait < 20 && !listener.WaitReadable(0); ++wait) usleep(500);
            while ((n = listener.Receive(in, sizeof in, &from, &fromPort)) >= 0) {
                const uint8_t* payload = nullptr;
                size_t length = 0;
                ASSERT_EQ(opener.Unseal(in, static_cast<size_t>(n), &payload, &length), zuk::net::SealVerdict::kOpened);
                ASSERT_EQ(length, 1u);
                ASSERT_EQ(d.frameOf[payload[0]], 99u) << "datagram " << int(payload[0]) << " came twice";
                d.frameOf[payload[0]] = frame;
                d.arrivalOrder.push_back(payload[0]);
            }
        };
        hear(0);
        d.sentAfter.push_back(xapi::GetNetPeerTally(0x7F000003).sent[0]);
        for (uint32_t frame = 1; frame <= kMaxDelay + 2; ++frame) {
            xapi::PassNetFrame();
            hear(frame);
            d.sentAfter.push_back(xapi::GetNetPeerTally(0x7F000003).sent[0]);
        }
        return d;
    };
    const DelaySchedule a = run(7);
    uint32_t late = 0;
    for (uint32_t f : a.frameOf) {
        // Held back d frames: out at the end of the d-th frame after its own.
        EXPECT_NE(f, 1u) << "a datagram goes out at once or a frame later at least";
        EXPECT_LE(f, kMaxDelay + 1) << "every datagram is out by the longest delay";
        late += f != 0 ? 1 : 0;
    }
    EXPECT_GT(late, 0u);
    EXPECT_LT(late, 20u);
    EXPECT_EQ(xapi::GetNetImpairmentRecord().delayed, late);
    // The tally counts a datagram when it goes out, not when the title sent it.
    for (size_t f = 0; f < a.sentAfter.size(); ++f) {
        uint64_t out = 0;
        for (uint32_t g : a.frameOf) out += g <= f ? 1 : 0;
        EXPECT_EQ(a.sentAfter[f], out) << "after frame " << f;
    }
    // Those due together go out in the order they were sent, so a later one
    // overtakes an earlier one only from an earlier frame.
    for (size_t i = 1; i < a.arrivalOrder.size(); ++i) {
        const uint8_t before = a.arrivalOrder[i - 1], after = a.arrivalOrder[i];
        if (a.frameOf[before] == a.frameOf[after]) EXPECT_LT(before, after);
    }
    // The same seed holds back the same datagrams the same frames; another seed others.
    const DelaySchedule again = run(7);
    EXPECT_EQ(again.frameOf, a.frameOf);
    EXPECT_EQ(again.arrivalOrder, a.arrivalOrder);
    EXPECT_NE(run(8).frameOf, a.frameOf);
}

TEST_F(NetSocketTest, AHeldDatagramWhoseSocketClosesIsLostAndAResetForgetsTheDelay) {
    xapi::SetSessionNetworkKey(key_, 0);
    xapi::SetNetDelay(3, 1);
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    GuestAddress to = AnyAddress(1000);
    Store32(to + 4, 0x7F000003);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(SendToNetSocket(s, Alloc(4), 4, to, 16), 4);
    const uint64_t held = xapi::GetNetImpairmentRecord().delayed;
    ASSERT_GT(held, 0u);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[0], 40u - held);
    CloseNetSocket(s);
    xapi::PassNetFrame();
    xapi::PassNetFrame();
    EXPECT_EQ(xapi::GetNetImpairmentRecord().lostWithSocket, held);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[0], 40u - held) << "nothing went out for it";
    // After a reset nothing is held back.
    xapi::ResetNetServices();
    xapi::SetOnlineNetwork(0x7F000002, kPortBase);
    xapi::SetSessionNetworkKey(key_, 0);
    GuestPtr<NetSocket> t = OpenBound(1000, 254);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SendToNetSocket(t, Alloc(4), 4, to, 16), 4);
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[0], 10u);
    EXPECT_EQ(xapi::GetNetImpairmentRecord().delayed, 0u);
}

TEST_F(NetSocketTest, WithTheCableOutNothingLeavesAndArrivalsAreTakenAndLost) {
    xapi::SetSessionNetworkKey(key_, 0);
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    HostPeer peer(key_, 1, kPortBase);
    GuestAddress to = AnyAddress(1000);
    Store32(to + 4, 0x7F000003);
    xapi::SetNetCableConnected(false);
    EXPECT_FALSE(xapi::IsNetCableConnected());
    // A send is taken and lost; the peer hears nothing and the tally counts nothing sent.
    EXPECT_EQ(SendToNetSocket(s, Alloc(8), 8, to, 16), 8);
    EXPECT_FALSE(peer.socket.WaitReadable(20));
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).sent[0], 0u);
    // What the peer sends is still taken off the host socket (and tallied, for
    // the lock step), but the title never receives it.
    peer.Send({1, 2}, kPortBase);
    peer.Send({3, 4}, kPortBase);
    for (int i = 0; i < 200 && xapi::GetNetPeerTally(0x7F000003).taken[0] < 2; ++i) {
        xapi::TakeArrivedDatagrams();
        usleep(1000);
    }
    EXPECT_EQ(xapi::GetNetPeerTally(0x7F000003).taken[0], 2u);
    GuestAddress buffer = Alloc(64), source = Alloc(16), length = Place(be<uint32_t>(16));
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 0);
    const xapi::NetCableRecord lost = xapi::GetNetCableRecord();
    EXPECT_EQ(lost.sendsLost, 1u);
    EXPECT_EQ(lost.arrivalsLost, 2u);
    EXPECT_EQ(xapi::GetNetDropCounters().Total(), 0u) << "lost on the wire, not refused";
    // Plugged back in, the socket works as before.
    xapi::SetNetCableConnected(true);
    peer.Send({5}, kPortBase);
    for (int i = 0; i < 50 && WaitNetSocketReadable(s, 0) == 0; ++i) usleep(1000);
    EXPECT_EQ(RecvFromNetSocket(s, buffer, 64, source, length), 1);
    EXPECT_EQ(Load8(buffer), 5);
    EXPECT_EQ(SendToNetSocket(s, Alloc(8), 8, to, 16), 8);
    EXPECT_TRUE(peer.socket.WaitReadable(200));
    xapi::ResetNetServices();
    EXPECT_TRUE(xapi::IsNetCableConnected()) << "plugged in after a reset";
    EXPECT_EQ(xapi::GetNetCableRecord().sendsLost, 0u);
}

TEST_F(NetSocketTest, WithoutAKeyNothingArrivesAndNothingLeaves) {
    GuestPtr<NetSocket> s = OpenBound(1000, 254);
    HostPeer peer(key_, 1, kPortBase);
    peer.Send({1, 2, 3, 4}, kPortBase);
    usleep(20000);
    EXPECT_EQ(RecvFromNetSocket(s, Alloc(64), 64, Alloc(16), Place(be<uint32_t>(16))), 0);
    EXPECT_EQ(xapi::GetNetDropCounters().noKey, 1u);
    // A send is taken (and lost): the title cannot tell.
    GuestAddress to = AnyAddress(1000);
    Store32(to + 4, 0x7F000003);
    EXPECT_EQ(SendToNetSocket(s, Alloc(8), 8, to, 16), 8);
    EXPECT_FALSE(peer.socket.WaitReadable(20));
}

}  // namespace
}  // namespace game::platform::net_socket_testing
