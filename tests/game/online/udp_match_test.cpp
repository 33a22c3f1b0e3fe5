#include "support/udp_endpoint.h"

#include <chrono>

#include "support/log_capture.h"

#include "net_fixture.h"

namespace game::online_testing {
namespace {

using guest::testing::UdpChannel;

class UdpMatchTest : public NetTest {};

// Two net matches in one process over sealed UDP on 127.0.0.1. Forged,
// altered, replayed and reflected datagrams are sent in between; they are
// dropped before they reach a queue, and play goes on in lock step.
TEST_F(UdpMatchTest, SixHundredSealedFramesWithHostileDatagramsDropped) {
    uint8_t key[zuk::net::kSessionKeyBytes];
    ASSERT_TRUE(zuk::net::DrawSessionKey(key));
    UdpChannel a(key, 0), b(key, 1);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    a.SetPeer(b.port());
    b.SetPeer(a.port());
    GuestAddress endpoint[2] = {guest::testing::CreateTestEndpoint(&a), guest::testing::CreateTestEndpoint(&b)};
    a.SetTarget(endpoint[0]);
    b.SetTarget(endpoint[1]);
    GuestAddress match[2] = {guest::testing::CreateTestNetMatch(endpoint[0], 0),
                             guest::testing::CreateTestNetMatch(endpoint[1], 1)};

    uint8_t otherKey[zuk::net::kSessionKeyBytes];
    ASSERT_TRUE(zuk::net::DrawSessionKey(otherKey));
    UdpChannel intruder(otherKey, 1);  // a third party on the same host
    ASSERT_TRUE(intruder.ok());
    intruder.SetPeer(a.port());
    uint64_t injected = 0;
    auto inject = [&](const std::vector<uint8_t>& datagram) {
        ASSERT_TRUE(intruder.socket().SendTo(zuk::net::kLoopbackAddress, a.port(), datagram.data(), datagram.size()));
        ++injected;
    };

    constexpr int32_t kFrames = 600;
    std::map<int32_t, std::pair<uint32_t, uint32_t>> reads[2];
    for (uint64_t step = 0; step < 20000; ++step) {
        if (static_cast<int32_t>(reads[0].size()) >= kFrames && static_cast<int32_t>(reads[1].size()) >= kFrames) break;
        for (int side = 0; side < 2; ++side) {
            int32_t frame = GuestPtr<NetMatch>(match[side])->currentFrame;
            uint32_t out[2];
            if (guest::testing::RunNetFrame(match[side], side, TestWord(side, frame), out))
                reads[side][frame] = {out[0], out[1]};
        }
        if (step % 50 == 25 && b.recent().size() >= 2) {
            uint8_t packet[12] = {0x12, 0x34, kPacketPing};
            intruder.Send(packet, sizeof(packet));  // sealed with a key not of this session
            ++injected;
            std::vector<uint8_t> altered = b.recent().back();
            altered[zuk::net::kSealHeadBytes + 2] ^= 0x01;  // the packet's kind
            inject(altered);
            inject(b.recent()[b.recent().size() - 2]);  // already received: a replay
            inject(a.recent().back());                  // back to the side that sent it
        }
        guest::testing::AdvanceNetClock(1.0 / 60.0);
        a.PumpUntil(b.sent() + injected);
        b.PumpUntil(a.sent());
    }
    ASSERT_GE(static_cast<int32_t>(reads[0].size()), kFrames);
    ASSERT_GE(static_cast<int32_t>(reads[1].size()), kFrames);
    for (int32_t f = 0; f < kFrames; ++f) ASSERT_EQ(reads[0].at(f), reads[1].at(f)) << "frame " << f;
    int32_t delay0 = GetLocalDelay(match[0]);
    EXPECT_EQ(reads[0].at(kFrames - 1).first, TestWord(0, kFrames - 1 - delay0));

    const auto& seen = a.counters();
    ASSERT_GT(injected, 0u);
    EXPECT_EQ(seen.forged, 2 * injected / 4);
    EXPECT_EQ(seen.replayed + seen.tooOld, injected / 4);
    EXPECT_EQ(seen.reflected, injected / 4);
    EXPECT_EQ(b.counters().Dropped(), 0u);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(GuestPtr<NetMatch>(match[side])->links[1 - side]->state, kLinkConnected);
        DeleteNetMatch(match[side], 1);
        guest::testing::ForgetTestEndpoint(endpoint[side]);
    }
}

// A peer that stops while datagrams it never sent keep arriving (sealed with
// another key, or not sealed at all): only what the seal opens counts as
// hearing the peer, so it is given up after the silence limit as if nothing
// arrived, and the seal's drops are logged about once a second, not once a
// datagram. The time is the test's own clock, a 60th of a second a step.
TEST_F(UdpMatchTest, AStoppedPeerUnderAFloodOfForgedDatagramsIsGivenUpAfterTheSilenceLimit) {
    uint8_t key[zuk::net::kSessionKeyBytes], otherKey[zuk::net::kSessionKeyBytes];
    ASSERT_TRUE(zuk::net::DrawSessionKey(key));
    ASSERT_TRUE(zuk::net::DrawSessionKey(otherKey));
    UdpChannel a(key, 0), b(key, 1), intruder(otherKey, 1);
    ASSERT_TRUE(a.ok() && b.ok() && intruder.ok());
    b.SetPeer(a.port());
    intruder.SetPeer(a.port());
    UdpChannel::Clock::time_point now{};
    a.SetClock([&] { return now; });
    guest::testing::LogCapture log("net");

    const uint8_t ping[12] = {0x12, 0x34, kPacketPing};
    for (int i = 0; i < 5; ++i) b.Send(ping, sizeof(ping));
    a.PumpUntil(5);
    ASSERT_EQ(a.heard(), 5u);
    EXPECT_TRUE(log.CategoryLines().empty());

    // The peer stops; the flood goes on.
    const auto step = std::chrono::nanoseconds(1'000'000'000 / 60);
    const UdpChannel::Clock::time_point stopped = now;
    const uint8_t garbage[3] = {0xFF, 0x00, 0x01};
    uint64_t arrived = a.received();
    while (!a.PeerSilent() && now - stopped < 2 * UdpChannel::kSilenceLimit) {
        for (int k = 0; k < 8; ++k) intruder.Send(ping, sizeof(ping));
        ASSERT_TRUE(intruder.socket().SendTo(zuk::net::kLoopbackAddress, a.port(), garbage, sizeof(garbage)));
        arrived += 9;
        a.PumpUntil(arrived);
        ASSERT_EQ(a.received(), arrived);
        now += step;
    }
    EXPECT_TRUE(a.PeerSilent());
    EXPECT_GT(now - stopped, UdpChannel::kSilenceLimit);
    EXPECT_LE(now - stopped, UdpChannel::kSilenceLimit + step) << "given up late";
    EXPECT_EQ(a.heard(), 5u);
    const uint64_t flood = a.received() - 5;
    EXPECT_EQ(a.counters().forged, flood / 9 * 8);
    EXPECT_EQ(a.counters().malformed, flood / 9);

    // One line a second of the flood (the first at once), each with what was dropped since the one before.
    const auto lines = log.CategoryLines();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - stopped).count();
    EXPECT_GE(static_cast<int64_t>(lines.size()), seconds - 1);
    EXPECT_LE(static_cast<int64_t>(lines.size()), seconds + 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].text,
              "The session seal dropped 9 datagrams since its last report (1 malformed, 8 forged, 0 replayed, 0 too "
              "old, 0 reflected; 9 in all)");

    // A peer heard again is no longer silent.
    b.Send(ping, sizeof(ping));
    a.PumpUntil(a.received() + 1);
    EXPECT_EQ(a.heard(), 6u);
    EXPECT_FALSE(a.PeerSilent());
}

}  // namespace
}  // namespace game::online_testing
