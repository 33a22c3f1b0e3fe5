#include <cmath>
#include <limits>
#include <random>

#include "../link_fixture.h"

namespace game::online_testing {
namespace {

float GetFloat(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = Get32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

std::vector<uint8_t> Hello(uint16_t sender, uint32_t nonce, float latency, int32_t needed) {
    auto b = Packet(kPacketHello, sender, 24);
    Put32(b, 4, nonce);
    PutFloat(b, 12, 1.0f);
    PutFloat(b, 16, latency);
    Put32(b, 20, static_cast<uint32_t>(needed));
    return b;
}

std::vector<uint8_t> Answer(uint16_t sender, uint32_t nonce, float sendTime) {
    auto b = Packet(kPacketHelloAnswer, sender, 12);
    Put32(b, 4, nonce);
    PutFloat(b, 8, sendTime);
    return b;
}

class PeerLinkTest : public LinkTest {
protected:
    // The newest hello this link sent.
    const std::vector<uint8_t>& LastHello() {
        for (size_t i = sent_.size(); i-- > 0;)
            if (KindSent(i) == kPacketHello) return sent_[i];
        static std::vector<uint8_t> none(24, 0);
        return none;
    }
    uint32_t AnswerLastHello(uint16_t sender = 0x4242) {
        const auto& hello = LastHello();
        return Dispatch(Answer(sender, Get32(hello, 4), GetFloat(hello, 12)));
    }
};

// The bit stream's byte reader: eight bits from the cursor, least significant
// first, bytes filling from their lowest bit; the cursor moves by eight.
TEST_F(PeerLinkTest, ABitByteIsReadLeastSignificantBitFirstFromAnyCursor) {
    const GuestAddress stream = Alloc(8);
    Store8(stream, 0b10100000);
    Store8(stream + 1, 0b00000101);
    GuestPtr<be<int32_t>> cursor(Alloc(4));
    *cursor = 5;
    EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(ReadBitByte), stream, cursor) & 0xFF, 0x2Du);
    EXPECT_EQ(*cursor, 13);
    // What the writer puts at a cursor the reader takes back there.
    for (int32_t at : {0, 3, 8, 17}) {
        for (uint32_t value : {0x00u, 0xFFu, 0x81u, 0x5Au}) {
            *cursor = at;
            WriteBitByte(stream, cursor, value);
            *cursor = at;
            EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(ReadBitByte), stream, cursor) & 0xFF, value) << at;
            EXPECT_EQ(*cursor, at + 8);
        }
    }
}

TEST_F(PeerLinkTest, CreationAndStart) {
    EXPECT_EQ(link_->state, kLinkConnecting);
    EXPECT_EQ(link_->mode, 1u);
    EXPECT_EQ(link_->answersNeeded, 5);
    EXPECT_EQ(link_->peerAnswersNeeded, 5);
    EXPECT_NE(link_->ownId, 0);
    EXPECT_EQ(link_->peerId, 0);
    EXPECT_EQ(link_->receiveRecord.tag, -1);
    EXPECT_EQ(link_->receiveRecord.size, 1);
    GuestPtr<PeerLink> idle = match_->links[0];
    EXPECT_EQ(idle->state, kLinkCreated);
    EXPECT_EQ(idle->mode, 0u);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].size(), 24u);
    EXPECT_EQ(KindSent(0), kPacketHello);
    EXPECT_EQ(Get32(sent_[0], 0) >> 16, link_->ownId);
    EXPECT_LT(Get32(sent_[0], 4), 65535u);
    EXPECT_EQ(Get32(sent_[0], 4), link_->helloNonce);
    EXPECT_EQ(static_cast<int32_t>(Get32(sent_[0], 20)), 5);
}

TEST_F(PeerLinkTest, AHelloFromASecondPeerIsRefusedAndChangesNothing) {
    link_->peerId = 0x1111;
    size_t before = sent_.size();
    EXPECT_EQ(Dispatch(Hello(0x2222, 77, 0.2f, 1)), 0u);
    EXPECT_EQ(sent_.size(), before);
    EXPECT_EQ(match_->latency, 0.0f);
    EXPECT_EQ(link_->peerAnswersNeeded, 5);
    EXPECT_EQ(Dispatch(Hello(0x1111, 77, 0.2f, 3)), 1u);
    ASSERT_EQ(sent_.size(), before + 1);
    EXPECT_EQ(KindSent(before), kPacketHelloAnswer);
    EXPECT_EQ(Get32(sent_[before], 4), 77u);
    EXPECT_EQ(GetFloat(sent_[before], 8), 1.0f);
    EXPECT_FLOAT_EQ(match_->latency, 0.2f);
    EXPECT_EQ(link_->peerAnswersNeeded, 3);
}

TEST_F(PeerLinkTest, AnswersWalkTheHandshake) {
    // First answer: events 0 and 1 (5, 1), no round trip taken.
    Advance(0.1);
    EXPECT_EQ(AnswerLastHello(), 1u);
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kEventFirstAnswer);
    EXPECT_EQ(events[1].kind, kEventAnswer);
    EXPECT_EQ(EventWord(events[1], 0), 5);
    EXPECT_EQ(EventWord(events[1], 1), 1);
    EXPECT_EQ(match_->latency, 0.0f);
    EXPECT_EQ(link_->answersNeeded, 4);
    // Answers two to four: event 1 each, and the round trip raises the latency.
    for (int answer = 2; answer <= 4; ++answer) {
        Advance(0.05 * answer);
        EXPECT_EQ(AnswerLastHello(), 1u);
        events = Events();
        ASSERT_EQ(events.size(), 1u) << answer;
        EXPECT_EQ(events[0].kind, kEventAnswer);
        EXPECT_EQ(EventWord(events[0], 1), answer);
        EXPECT_NEAR(match_->latency, 0.05 * answer, 1e-3) << answer;
    }
    // The peer has finished first: the fifth answer connects in the same call.
    EXPECT_EQ(Dispatch(Hello(0x4242, 5, 0.0f, 1)), 1u);
    Events();
    EXPECT_EQ(AnswerLastHello(), 1u);
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventConnected);
    EXPECT_EQ(link_->state, kLinkConnected);
    EXPECT_EQ(link_->peerId, 0x4242);
}

TEST_F(PeerLinkTest, TheFifthAnswerWaitsForThePeerInStateTwo) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(AnswerLastHello(), 1u);
    EXPECT_EQ(link_->state, kLinkHandshakeDone);
    auto events = Events();
    EXPECT_EQ(events.back().kind, kEventAnswer);  // of the fourth answer: the fifth raises none
    UpdatePeerLink(link_);
    EXPECT_EQ(link_->state, kLinkHandshakeDone);
    Dispatch(Hello(0x4242, 9, 0.0f, 1));
    UpdatePeerLink(link_);
    EXPECT_EQ(link_->state, kLinkConnected);
    EXPECT_EQ(Events().back().kind, kEventConnected);
    // After the handshake an answer counts only from the known peer.
    EXPECT_EQ(Dispatch(Answer(0x4242, 1, 0.0f)), 1u);
    EXPECT_EQ(Dispatch(Answer(0x5555, 1, 0.0f)), 0u);
}

TEST_F(PeerLinkTest, EchoedTimesThatAreNotRoundTripsRaiseNoLatency) {
    ASSERT_EQ(AnswerLastHello(), 1u);  // the first answer measures nothing
    struct Case {
        float echoed;
        float latency;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {5.0f, 0.0f},                                 // from the future
                 {-std::numeric_limits<float>::max(), 0.5f}};  // answers two to four measure
    for (const auto& c : cases) {
        ASSERT_EQ(Dispatch(Answer(0x4242, Get32(LastHello(), 4), c.echoed)), 1u) << c.echoed;
        EXPECT_EQ(match_->latency, c.latency) << c.echoed;
    }
}

TEST_F(PeerLinkTest, AnAnswerToAnOlderHelloIsRefused) {
    uint32_t oldNonce = Get32(LastHello(), 4);
    AnswerLastHello();
    ASSERT_NE(Get32(LastHello(), 4), oldNonce);
    EXPECT_EQ(Dispatch(Answer(0x4242, oldNonce, 0.0f)), 0u);
    EXPECT_EQ(link_->answersNeeded, 4);
}

TEST_F(PeerLinkTest, WithoutAnswersHellosRepeatAndTheConnectTimesOut) {
    size_t hellos = sent_.size();
    Advance(0.4);
    UpdatePeerLink(link_);
    EXPECT_EQ(sent_.size(), hellos);
    Advance(0.2);
    UpdatePeerLink(link_);
    EXPECT_EQ(sent_.size(), hellos + 1);
    for (int i = 0; i < 20; ++i) {
        Advance(0.6);
        UpdatePeerLink(link_);
    }
    EXPECT_EQ(link_->state, kLinkClosed);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventConnectTimeout);
}

TEST_F(PeerLinkTest, FrameAdvantageCountsTheRoundTripInFrames) {
    link_->receiveRecord.tag = 20;
    link_->roundTrip = 0.1f;
    ComputeFrameAdvantage(link_, 10);
    EXPECT_EQ(link_->localAdvantage, 20 + 6 - 10);
    link_->roundTrip = 1e30f;  // saturates, then wraps as a 32-bit value
    ComputeFrameAdvantage(link_, 10);
    EXPECT_EQ(link_->localAdvantage, WrapSub(WrapAdd(20, INT32_MAX), 10));
}

TEST_F(PeerLinkTest, PingsAreAnsweredAndPongsMeasureTheRoundTrip) {
    Connect();
    auto ping = Packet(kPacketPing, 0x4242, 12);
    ping[4] = 0xFE;
    PutFloat(ping, 8, 3.5f);
    size_t before = sent_.size();
    EXPECT_EQ(Dispatch(ping), 1u);
    EXPECT_EQ(link_->peerAdvantage, -2);
    ASSERT_EQ(sent_.size(), before + 1);
    EXPECT_EQ(KindSent(before), kPacketPong);
    EXPECT_EQ(GetFloat(sent_[before], 4), 3.5f);

    // The clock stands at 1 s.
    struct Case {
        float echoed;
        float roundTrip;  // kept from before when the echo is refused
    } cases[] = {{0.9f, 0.1f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.1f},
                 {2.0f, 0.1f},  // from the future
                 {-std::numeric_limits<float>::infinity(), 0.1f},
                 {-1e30f, 0.5f},
                 {0.8f, 0.2f}};
    for (const auto& c : cases) {
        auto pong = Packet(kPacketPong, 0x4242, 8);
        PutFloat(pong, 4, c.echoed);
        EXPECT_EQ(Dispatch(pong), 1u);
        EXPECT_NEAR(link_->roundTrip, c.roundTrip, 1e-5) << c.echoed;
    }
}

TEST_F(PeerLinkTest, PacketsShorterThanTheirKindAreRefused) {
    Connect();
    link_->lastAcceptedTime = 5;
    struct Case {
        uint8_t kind;
        uint32_t length;
    } cases[] = {{kPacketHello, 23}, {kPacketHelloAnswer, 11}, {kPacketData, 30},
                 {kPacketPing, 11},  {kPacketPong, 7},         {kPacketPing, 3}};
    for (const auto& c : cases) {
        auto b = Packet(c.kind, 0x4242, 32);
        EXPECT_EQ(Dispatch(b, c.length), 0u) << int(c.kind) << "/" << c.length;
    }
    for (uint8_t kind : {0, 6, 255}) EXPECT_EQ(Dispatch(Packet(kind, 0x4242, 32)), 0u) << int(kind);
    EXPECT_EQ(Dispatch(Packet(kPacketPing, 0x1234, 12)), 0u) << "a stranger's ping";
    EXPECT_EQ(link_->lastAcceptedTime, 5u) << "refused packets do not count as heard";
}

TEST_F(PeerLinkTest, LossIsReportedOnceAfterTheTimeOut) {
    Connect();
    link_->lastAcceptedTime = Load64(game::platform::kTimerStamp);
    Advance(2.9);
    UpdatePeerLink(link_);
    EXPECT_EQ(link_->state, kLinkConnected);
    Advance(0.2);
    UpdatePeerLink(link_);
    EXPECT_EQ(link_->state, kLinkClosed);
    EXPECT_EQ(link_->lostRaised, 1);
    auto events = Events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const LinkEvent& e) { return e.kind == kEventLost; }), 1);
}

}  // namespace
}  // namespace game::online_testing
