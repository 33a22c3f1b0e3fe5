#include "../link_fixture.h"
#include "game/records/image_constants.h"

namespace game::online_testing {
namespace {

class ReceiveQueueTest : public LinkTest {
protected:
    GuestPtr<ReceiveQueue> queue() { return GuestPtr<ReceiveQueue>(match_->endpoint); }
    uint32_t Post(std::vector<uint8_t> bytes, int32_t length = -2) {
        GuestPtr<ReceivedMessage> m(Alloc(sizeof(ReceivedMessage)));
        if (!bytes.empty()) std::memcpy(m->data, bytes.data(), std::min<size_t>(bytes.size(), kMessageBytes));
        m->length = length == -2 ? static_cast<int32_t>(bytes.size()) : length;
        return PostReceived(queue(), m);
    }
};

TEST_F(ReceiveQueueTest, InitialisesEmptyWithItsLock) {
    EXPECT_EQ(queue()->mask, 31);
    EXPECT_EQ(CountReceived(queue()), 0u);
    EXPECT_EQ(queue()->lock.classWord, image::kCriticalSectionClass);
    EXPECT_EQ(queue()->lock.depth, 0u);
}

TEST_F(ReceiveQueueTest, ThirtyOnePostsFillTheRing) {
    for (int i = 0; i < 31; ++i) ASSERT_EQ(Post({static_cast<uint8_t>(i)}), 1u) << i;
    EXPECT_EQ(CountReceived(queue()), 31u);
    EXPECT_EQ(Post({99}), 0u);
    GuestPtr<ReceivedMessage> out(Alloc(sizeof(ReceivedMessage)));
    ASSERT_EQ(TakeReceived(queue(), out), 1u);
    EXPECT_EQ(out->data[0], 0);
    EXPECT_EQ(out->length, 1);
    EXPECT_EQ(Post({99}), 1u);
    EXPECT_EQ(queue()->lock.depth, 0u) << "every enter was left";
}

TEST_F(ReceiveQueueTest, LengthsOutsideAMessageAreRefused) {
    EXPECT_EQ(Post(std::vector<uint8_t>(512, 1)), 1u);
    EXPECT_EQ(Post({1}, 513), 0u);
    EXPECT_EQ(Post({1}, -1), 0u);
    EXPECT_EQ(Post({}, 0), 1u);
    EXPECT_EQ(CountReceived(queue()), 2u);
}

TEST_F(ReceiveQueueTest, PostedPacketsAreDeliveredInPostingOrder) {
    // Hellos from an unknown peer are answered, echoing their nonces in the
    // order the packets were delivered.
    for (uint32_t nonce : {11u, 22u, 33u}) {
        auto hello = Packet(kPacketHello, 0x4242, 24);
        Put32(hello, 4, nonce);
        ASSERT_EQ(Post(hello), 1u);
    }
    auto shortHello = Packet(kPacketHello, 0x4242, 24);
    Put32(shortHello, 4, 44);
    ASSERT_EQ(Post(shortHello, 20), 1u);  // cut short: its handler sees only 20 bytes and refuses it
    size_t before = sent_.size();
    DeliverPackets(queue(), match_);
    ASSERT_EQ(sent_.size(), before + 3);
    EXPECT_EQ(Get32(sent_[before], 4), 11u);
    EXPECT_EQ(Get32(sent_[before + 1], 4), 22u);
    EXPECT_EQ(Get32(sent_[before + 2], 4), 33u);
    EXPECT_EQ(CountReceived(queue()), 0u);
}

}  // namespace
}  // namespace game::online_testing
