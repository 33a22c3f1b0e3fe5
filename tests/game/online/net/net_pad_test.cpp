#include "game/online/net/net_pad.h"

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "../link_fixture.h"
#include "support/fake_routine.h"

namespace game::online_testing {
namespace {

class NetPadTest : public NetTest {
protected:
    NetPadTest() : pad_(Alloc(sizeof(input::NetPad))), manager_(Alloc(sizeof(input::PadDeviceManager))) {
        std::memset(HostPtr(pad_.Address()), 0xCD, sizeof(input::NetPad));
        InitNetPad(pad_);
        manager_->firstRepeatDelay = 0.5f;
        manager_->repeatInterval = 0.1f;
        Store32(input::kPadManager, manager_.Address());
    }
    // One call at `seconds` on the repeat clock.
    void Apply(uint32_t word, double seconds = 0.0) {
        manager_->stamp = static_cast<uint64_t>(seconds * 1000000.0);
        ApplyNetPadInput(pad_, word);
    }
    const input::PadDevice& d() { return pad_->base; }
    GuestPtr<input::NetPad> pad_;
    GuestPtr<input::PadDeviceManager> manager_;
};

TEST_F(NetPadTest, ConstructionSharesThePadDeviceLayout) {
    EXPECT_EQ(Load32(pad_.Address()), image::kNetPadClass);
    EXPECT_EQ(Load32(image::kNetPadClass + 4), GUEST_ADDRESS_OF(input::PollPadDevice));
    EXPECT_EQ(static_cast<int32_t>(Load32(pad_.Address() + 8)), -1) << "pad index at +8";
    EXPECT_EQ(Load8(pad_.Address() + 12), 0) << "connected at +12";
    for (uint32_t at = 16; at < 160; at += 4) EXPECT_EQ(Load32(pad_.Address() + at), 0u) << at;
    EXPECT_EQ(pad_->netMatch.Address(), 0u);
    EXPECT_EQ(pad_->delay, 2);
    EXPECT_EQ(pad_->historyIndex, 0);
    for (uint32_t i = 0; i < input::kNetPadHistory; ++i) EXPECT_EQ(pad_->history[i], 0u);
    ReleaseNetPad(pad_);
    EXPECT_EQ(Load32(pad_.Address()), image::kPadDeviceClassTable);
}

TEST_F(NetPadTest, TheClassDeletesAnArrayOfPadsFromItsCountWord) {
    // The match's link objects: four pads behind a count word (its next word
    // never written), released through the first pad's class with flags 3.
    using guest::testing::FakeRoutine;
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    const GuestAddress block = Alloc(8 + 4 * sizeof(input::NetPad));
    Store32(block, 4);
    Store32(block + 4, 0xA5A5A5A5);
    const GuestAddress first = block + 8;
    for (uint32_t i = 0; i < 4; ++i) InitNetPad(GuestPtr<input::NetPad>(first + sizeof(input::NetPad) * i));
    ASSERT_EQ(Load32(image::kNetPadClass), GUEST_ADDRESS_OF(DeleteNetPad));
    EXPECT_EQ(CallGuest<GuestAddress>(Load32(image::kNetPadClass), first, 3u), block);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Load32(first + sizeof(input::NetPad) * i), image::kPadDeviceClassTable) << "pad " << i << " released";
    ASSERT_EQ(free.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free.calls().back()), block) << "the block from its count word";
    // One pad alone: released, freed at its own address.
    const GuestAddress one = Alloc(sizeof(input::NetPad));
    InitNetPad(GuestPtr<input::NetPad>(one));
    EXPECT_EQ(DeleteNetPad(GuestPtr<input::NetPad>(one), 1), one);
    ASSERT_EQ(free.callCount(), 2u);
    EXPECT_EQ(std::get<0>(free.calls().back()), one);
}

TEST_F(NetPadTest, OfflineTheWordsAreDelayed) {
    struct Case {
        int32_t delay;
        int calls;
        std::vector<uint32_t> expected;  // word in effect after each call (call k hands in 100 + k)
    } cases[] = {
        {2, 3, {0, 0, 100}},
        {0, 3, {100, 101, 102}},
        // Not yet fixed: the history slot after this one, thirty calls back.
        {-1, 32, {}},
    };
    for (const auto& c : cases) {
        InitNetPad(pad_);
        pad_->delay = c.delay;
        std::vector<uint32_t> seen;
        for (int k = 0; k < c.calls; ++k) {
            Apply(100 + k);
            seen.push_back(d().currentMask);
        }
        if (c.delay == -1) {
            for (int k = 0; k < 30; ++k) EXPECT_EQ(seen[k], 0u) << k;
            EXPECT_EQ(seen[30], 100u);
            EXPECT_EQ(seen[31], 101u);
        } else {
            EXPECT_EQ(seen, c.expected) << c.delay;
        }
    }
}

TEST_F(NetPadTest, ButtonValuesFollowTheirBits) {
    pad_->delay = 0;
    Apply(0x0300FFFFu);
    for (uint32_t k : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 13u, 14u, 15u, 24u, 25u})
        EXPECT_EQ(d().values[k], 1.0f) << k;
    EXPECT_EQ(d().values[10], 0.0f) << "bits 10 and 11 carry no value";
    EXPECT_EQ(d().values[11], 0.0f);
    Apply(0);
    for (uint32_t k = 0; k < 26; ++k) EXPECT_EQ(d().values[k], 0.0f) << k;
    EXPECT_EQ(d().sticks[0], 0.0f);
}

TEST_F(NetPadTest, PressesReleasesAndRepeats) {
    pad_->delay = 0;
    const uint32_t bit = 0x4;
    Apply(bit, 0.0);
    EXPECT_EQ(d().pressedMask, bit);
    EXPECT_EQ(d().repeatMask, bit);
    EXPECT_EQ(d().repeatTracked, bit);
    Apply(bit, 0.3);
    EXPECT_EQ(d().pressedMask, 0u);
    EXPECT_EQ(d().repeatMask, 0u);
    Apply(bit, 0.5);
    EXPECT_EQ(d().repeatMask, bit) << "the first delay passed";
    Apply(bit, 0.55);
    EXPECT_EQ(d().repeatMask, 0u);
    Apply(bit, 0.61);
    EXPECT_EQ(d().repeatMask, bit) << "then every interval";
    Apply(0, 0.62);
    EXPECT_EQ(d().releasedMask, bit);
    EXPECT_EQ(d().repeatTracked, 0u);
    EXPECT_EQ(d().repeatMask, 0u);
    EXPECT_EQ(d().previousMask, 0u);
}

TEST_F(NetPadTest, OnlineTheWordIsInEffectAtOnceAndTheHistoryKeepsRunning) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    m->buffers[0]->delay = 3;
    pad_->delay = 3;
    Apply(1);
    Apply(2);
    SetNetPadMatch(pad_, m);
    EXPECT_EQ(pad_->netMatch.Address(), m.Address());
    Apply(3);
    EXPECT_EQ(d().currentMask, 3u) << "online the word is in effect at once";
    Apply(4);
    EXPECT_EQ(pad_->delay, 3);
    EXPECT_EQ(pad_->historyIndex, 4) << "the history index kept running";
    EXPECT_EQ(pad_->history[5], 3u) << "online words go delay slots ahead";
    EXPECT_EQ(pad_->history[6], 4u);
    // Back offline the line continues from the running index: the words
    // handed in three calls earlier come out.
    SetNetPadMatch(pad_, nullptr);
    std::vector<uint32_t> seen;
    for (int k = 0; k < 4; ++k) {
        Apply(10 + k);
        seen.push_back(d().currentMask);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 0, 0, 10}));
    guest::testing::ForgetTestEndpoint(m->endpoint);
}

TEST_F(NetPadTest, OnlineTheRepeatIsTimedByTheMatchFramesNotTheClock) {
    // Two machines' pads in lock-step: the same words each frame, each
    // machine's clock running its own way (one stalls, then jumps).
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    GuestPtr<input::NetPad> other(Alloc(sizeof(input::NetPad)));
    InitNetPad(other);
    SetNetPadMatch(pad_, m);
    SetNetPadMatch(other, m);
    const uint32_t bit = 1u << 12;
    std::vector<int32_t> repeats, otherRepeats;
    for (int32_t frame = 0; frame < 60; ++frame) {
        m->currentFrame = frame;
        const uint32_t word = frame < 50 ? bit : 0;
        Apply(word, frame / 60.0);
        if (d().repeatMask & bit) repeats.push_back(frame);
        manager_->stamp = static_cast<uint64_t>((frame < 20 ? 0.0 : 100.0 + 7.0 * frame) * 1000000.0);
        ApplyNetPadInput(other, word);
        if (other->base.repeatMask & bit) otherRepeats.push_back(frame);
    }
    EXPECT_EQ(otherRepeats, repeats);
    // The press repeats at once, then after the first delay (half a second,
    // 30 frames) every interval (six frames).
    ASSERT_GE(repeats.size(), 4u);
    EXPECT_EQ(repeats[0], 0);
    EXPECT_NEAR(repeats[1], 30, 1);
    EXPECT_NEAR(repeats[2] - repeats[1], 6, 1);
    guest::testing::ForgetTestEndpoint(m->endpoint);
}

}  // namespace
}  // namespace game::online_testing
