#include <deque>
#include <random>

#include "link_fixture.h"

namespace game::online_testing {
namespace {

class DataPacketTest : public LinkTest {
protected:
    // Appends a record to the outgoing ring as a connected link does.
    void Send(int32_t tag, std::initializer_list<uint8_t> data) {
        GuestPtr<InputRecord> r(Alloc(sizeof(InputRecord)));
        InitInputRecord(r, tag, 0, static_cast<uint32_t>(data.size()), 0);
        std::copy(data.begin(), data.end(), r->data);
        SendInputRecord(link_, r);
    }
    const std::vector<uint8_t>& LastSent() { return sent_.back(); }
    uint32_t Bits(const std::vector<uint8_t>& p) { return uint32_t(p[28]) << 8 | p[29]; }
    bool StreamBit(const std::vector<uint8_t>& p, uint32_t n) { return (p[31 + n / 8] >> (n % 8)) & 1; }
    std::vector<InputRecord> Delivered() {
        std::vector<InputRecord> records;
        for (const auto& e : Events()) {
            if (e.kind != kEventRecord) continue;
            InputRecord r;
            std::memcpy(&r, e.payload, sizeof(r));
            records.push_back(r);
        }
        return records;
    }
};

TEST_F(DataPacketTest, AnEmptyRingGivesAHeadOnlyPacket) {
    Connect();
    match_->slots[0].latestFrame = 0x01020304;
    match_->slots[1].closed = 1;
    SendDataPacket(link_);
    const auto& p = LastSent();
    ASSERT_EQ(p.size(), 31u);
    EXPECT_EQ(p[2], kPacketData);
    EXPECT_EQ(Get32(p, 8), 0x01020304u);
    EXPECT_EQ(p[12], 1);
    EXPECT_EQ(Get32(p, 20), 0u);
    EXPECT_EQ(static_cast<int32_t>(Get32(p, 24)), -1);
    EXPECT_EQ(Bits(p), 0u);
    EXPECT_EQ(p[30], 0);
}

TEST_F(DataPacketTest, EntriesAreDeltasFromThePreviousRecord) {
    Connect();
    Send(5, {0, 0, 0, 0});  // equal to the acknowledged base: one bit
    EXPECT_EQ(Bits(LastSent()), 1u);
    EXPECT_FALSE(StreamBit(LastSent(), 0));
    Send(6, {0, 1, 0, 0});  // bit 0 of data byte 1: 1, value 1, index 8 LSB first, then 0
    const auto& p = LastSent();
    EXPECT_EQ(Get32(p, 20), 5u);
    EXPECT_EQ(p[30], 4);
    ASSERT_EQ(Bits(p), 1u + 1 + 1 + 8 + 1);
    std::vector<bool> expected = {0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    for (uint32_t n = 0; n < expected.size(); ++n) EXPECT_EQ(StreamBit(p, n), expected[n]) << n;
    EXPECT_EQ(p.size(), 31u + 2);
}

TEST_F(DataPacketTest, TheReceiverDeliversInOrderOnceAndAcknowledges) {
    Connect();
    // Records 8..10 held for the peer; the peer's packet acknowledges 10.
    Send(8, {1});
    Send(9, {2});
    Send(10, {3});
    StreamWriter s;
    s.Bit(1), s.Bit(1), s.Byte(0), s.Bit(0);  // record 40: data bit 0 set
    s.Bit(0);                                 // record 41: the same
    auto packet = DataPacketOf(0x4242, 40, 10, 4, s);
    EXPECT_EQ(Dispatch(packet), 1u);
    auto records = Delivered();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, 40) << "the first packet's first record takes the first sequence";
    EXPECT_EQ(records[0].data[0], 1);
    EXPECT_EQ(records[1].tag, 41);
    EXPECT_EQ(records[1].data[0], 1);
    EXPECT_EQ(link_->outgoing[link_->outgoingHead & 63].tag, 10) << "8 and 9 acknowledged, 10 kept";
    EXPECT_EQ(link_->lastAcknowledged.tag, 9);
    EXPECT_EQ(Dispatch(packet), 1u);
    EXPECT_TRUE(Delivered().empty()) << "the same packet twice delivers nothing";
    // A packet that starts beyond the next expected record delivers nothing.
    EXPECT_EQ(Dispatch(DataPacketOf(0x4242, 50, 10, 4, s)), 1u);
    EXPECT_TRUE(Delivered().empty());
    // Data packets count only while connected.
    link_->state = kLinkHandshakeDone;
    EXPECT_EQ(Dispatch(packet), 0u);
}

TEST_F(DataPacketTest, MalformedDataPacketsAreRefusedBeforeAnythingIsDelivered) {
    Connect();
    link_->lastDataTime = 7;
    StreamWriter good;
    good.Bit(1), good.Bit(1), good.Byte(3), good.Bit(0);
    StreamWriter index144;
    index144.Bit(0), index144.Bit(1), index144.Bit(1), index144.Byte(144), index144.Bit(0);
    StreamWriter index255;
    index255.Bit(1), index255.Bit(1), index255.Byte(255), index255.Bit(0);
    StreamWriter endless;  // a change chain that runs past the stream's bits
    endless.Bit(1), endless.Bit(1), endless.Byte(2), endless.Bit(1), endless.Bit(1);
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        uint32_t length;
    } cases[] = {
        {"shorter than its head", DataPacketOf(0x4242, 0, -1, 4, good), 30},
        {"shorter than its bits need", DataPacketOf(0x4242, 0, -1, 4, good), 31},
        {"a size byte above 18", DataPacketOf(0x4242, 0, -1, 19, good), 0},
        {"a data bit index of 144", DataPacketOf(0x4242, 0, -1, 18, index144), 0},
        {"a data bit index of 255", DataPacketOf(0x4242, 0, -1, 18, index255), 0},
        {"a change chain past the bits", DataPacketOf(0x4242, 0, -1, 4, endless), 0},
    };
    for (auto& c : cases) {
        if (c.length == 0) c.length = static_cast<uint32_t>(c.packet.size());
        Put32(c.packet, 4, 0x01000000);  // would close the peer's slot 0
        EXPECT_EQ(Dispatch(c.packet, c.length), 0u) << c.what;
        EXPECT_TRUE(Delivered().empty()) << c.what;
        EXPECT_EQ(link_->receiveRecord.tag, -1) << c.what;
        EXPECT_EQ(link_->peerSlots[0].closed, 0) << c.what;
        EXPECT_EQ(link_->lastDataTime, 7u) << c.what;
    }
    EXPECT_EQ(Dispatch(DataPacketOf(0x4242, 0, -1, 4, good)), 1u);
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(DataPacketTest, RecordsBeyondTheEventRingWaitForALaterPacket) {
    Connect();
    StreamWriter s;
    for (int i = 0; i < 100; ++i) s.Bit(0);  // a hundred records, each the same as the one before
    auto packet = DataPacketOf(0x4242, 0, -1, 4, s);
    EXPECT_EQ(Dispatch(packet), 1u);
    // The console dropped the events of a full ring but still counted the
    // records as received, so they were lost for good.
    EXPECT_EQ(Delivered().size(), 63u);
    EXPECT_EQ(link_->receiveRecord.tag, 62);
    EXPECT_EQ(Dispatch(packet), 1u);
    auto rest = Delivered();
    ASSERT_EQ(rest.size(), 37u);
    EXPECT_EQ(rest.front().tag, 63);
    EXPECT_EQ(rest.back().tag, 99);
}

TEST_F(DataPacketTest, APacketStopsTakingRecordsBefore512Bytes) {
    Connect();
    for (int32_t t = 0; t < 63; ++t) {
        uint8_t v = (t & 1) ? 0xFF : 0x00;
        GuestPtr<InputRecord> r(Alloc(sizeof(InputRecord)));
        InitInputRecord(r, t, 0, 18, 0);
        std::memset(r->data, v, 18);
        SendInputRecord(link_, r);
        ASSERT_LE(LastSent().size(), kDataPacketLimit) << t;
    }
}

// Random records from one link reach another exactly and in order, while
// packets are lost and acknowledgements lag. The records of one stream share
// their size, as the pad words do.
class RoundTripTest : public DataPacketTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RoundTripTest, RecordsArriveExactlyAndInOrder) {
    const uint32_t size = GetParam();
    guest::testing::ScriptedChannel back({});
    back.dropAll = true;
    std::vector<guest::testing::NetPacket> backSent;
    back.observer = [&](const guest::testing::NetPacket& p) { backSent.push_back(p); };
    GuestPtr<NetMatch> other(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&back), 1));
    GuestPtr<PeerLink> receiver = other->links[0];
    Connect(receiver->ownId);
    receiver->state = kLinkConnected;
    receiver->peerId = link_->ownId;
    receiver->receiveRecord.tag = -1;

    std::mt19937 rng(12345 + size);
    std::vector<InputRecord> sentRecords, got;
    GuestPtr<LinkEvent> event(Alloc(sizeof(LinkEvent)));
    GuestPtr<InputRecord> r(Alloc(sizeof(InputRecord)));
    uint8_t data[kInputDataBytes] = {};
    int32_t tag = 100;
    size_t largest = 0;
    for (int round = 0; round < 2000; ++round) {
        // The sender's ring holds at most 63 unacknowledged records.
        int unacked = (link_->outgoingTail - link_->outgoingHead) & 63;
        if (unacked < 60) {
            for (uint32_t i = 0; i < size; ++i)
                if (rng() % 3 == 0) data[i] = static_cast<uint8_t>(rng());
            InitInputRecord(r, tag++, PlaceBytes(data, size), size, 0);
            sentRecords.push_back(*r);
            SendInputRecord(link_, r);
        } else {
            SendDataPacket(link_);
        }
        const auto& packet = sent_.back();
        ASSERT_LE(packet.size(), kDataPacketLimit);
        largest = std::max(largest, packet.size());
        if (rng() % 3 != 0) {
            GuestAddress at = PlaceBytes(packet.data(), static_cast<uint32_t>(packet.size()));
            ASSERT_EQ(DispatchPeerPacket(receiver, at, static_cast<uint32_t>(packet.size())), 1u);
        }
        while (PopLinkEvent(receiver, event))
            if (event->kind == kEventRecord) got.push_back(*GuestPtr<InputRecord>(event.Address() + 4));
        // Now and then the receiver's acknowledgement comes back.
        if (rng() % 4 == 0) {
            SendDataPacket(receiver);
            const auto& ack = backSent.back();
            GuestAddress at = PlaceBytes(ack.data(), static_cast<uint32_t>(ack.size()));
            ASSERT_EQ(DispatchPeerPacket(link_, at, static_cast<uint32_t>(ack.size())), 1u);
            Events();
        }
    }
    ASSERT_GT(got.size(), 1000u);
    for (size_t i = 0; i < got.size(); ++i) {
        const InputRecord& want = sentRecords[i];
        ASSERT_EQ(got[i].tag, want.tag) << i;
        ASSERT_EQ(0, std::memcmp(got[i].data, want.data, size)) << "record " << want.tag;
    }
    if (size == kInputDataBytes) {
        EXPECT_GT(largest, 400u) << "the cut at 512 bytes was reached";
    }
    guest::testing::ForgetTestEndpoint(other->endpoint);
}

INSTANTIATE_TEST_SUITE_P(RecordSizes, RoundTripTest, ::testing::Values(4u, 18u));

}  // namespace
}  // namespace game::online_testing
