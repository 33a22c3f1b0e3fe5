#include <climits>
#include <cstring>

#include "../net_fixture.h"

namespace game::online_testing {
namespace {

class InputDelayTest : public NetTest {
protected:
    InputDelayTest() : buffer_(Alloc(sizeof(InputDelayBuffer))), record_(Alloc(sizeof(InputRecord))) {
        InitInputDelayBuffer(buffer_);
    }
    // Hands in a record for `frame` whose first data byte is `marker`; answers
    // the frame it was stored at.
    int32_t Enqueue(int32_t frame, uint8_t marker) {
        InitInputRecord(record_, frame, 0, 4, 0);
        record_->data[0] = marker;
        EnqueueInput(buffer_, record_);
        return record_->tag;
    }
    // The marker held for `frame`, or -1 when no record is fetched.
    int Fetch(int32_t frame, int32_t* tag = nullptr) {
        GuestPtr<InputRecord> out(Alloc(sizeof(InputRecord)));
        if (FetchInput(buffer_, frame, out) == 0) return -1;
        if (tag) *tag = out->tag;
        return out->data[0];
    }
    GuestPtr<InputDelayBuffer> buffer_;
    GuestPtr<InputRecord> record_;
};

TEST_F(InputDelayTest, InitialisesEmptyWithNoDelay) {
    EXPECT_EQ(buffer_->lastHandedTag, -1);
    EXPECT_EQ(buffer_->lastPushedTag, -1);
    EXPECT_EQ(buffer_->lastConsumedFrame, -1);
    EXPECT_EQ(buffer_->delay, -1);
    EXPECT_EQ(buffer_->mask, 127);
    EXPECT_EQ(HeldInputs(*buffer_), 0);
}

TEST_F(InputDelayTest, TheFirstRecordIsPrecededByEmptyFillers) {
    buffer_->delay = 5;
    EXPECT_EQ(Enqueue(0, 0xAA), 5);
    EXPECT_EQ(HeldInputs(*buffer_), 6);
    for (int32_t f = 0; f < 5; ++f) {
        int32_t tag = 0;
        EXPECT_EQ(Fetch(f, &tag), 0) << f;
        EXPECT_EQ(tag, f);
    }
    EXPECT_EQ(Fetch(5), 0xAA);
    EXPECT_EQ(buffer_->lastHandedTag, 0);
    EXPECT_EQ(buffer_->lastPushedTag, 5);
}

TEST_F(InputDelayTest, SkippedFramesRepeatTheNewestRecord) {
    buffer_->delay = 5;
    Enqueue(0, 0x11);
    EXPECT_EQ(Enqueue(3, 0x22), 8);
    EXPECT_EQ(Fetch(6), 0x11);
    EXPECT_EQ(Fetch(7), 0x11);
    EXPECT_EQ(Fetch(8), 0x22);
}

TEST_F(InputDelayTest, RecordsThatCannotBeStoredAreRefusedAndChangeNothing) {
    buffer_->delay = 5;
    Enqueue(2, 0x11);  // frames 0..7
    struct Case {
        const char* what;
        int32_t frame;
    } cases[] = {
        {"the newest frame again", 2},
        {"an older frame", 0},
        // The console pushed fillers up to the target whatever it was, ~2^31
        // of them for a tag the peer chose; such a record is refused at once.
        {"more than the ring holds ahead", 2 + 127},
        {"far ahead", 1 << 30},
        {"a tag that wraps with the delay", INT_MAX},
        {"a negative tag", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Enqueue(c.frame, 0x99), -1) << c.what;
        EXPECT_EQ(HeldInputs(*buffer_), 8) << c.what;
        EXPECT_EQ(Fetch(7), 0x11) << c.what;
    }
}

TEST_F(InputDelayTest, FetchingOutsideTheHeldFrames) {
    buffer_->delay = 0;
    Enqueue(0, 1);
    Enqueue(1, 2);
    Enqueue(2, 3);
    TrimInputs(buffer_, 0);  // nothing consumed yet: kept
    EXPECT_EQ(HeldInputs(*buffer_), 3);
    buffer_->lastConsumedFrame = 1;
    TrimInputs(buffer_, 5);  // only up to what was consumed
    EXPECT_EQ(HeldInputs(*buffer_), 1);
    EXPECT_EQ(Fetch(0), 3) << "a frame older than the oldest held gives the oldest";
    EXPECT_EQ(Fetch(3), -1) << "a frame newer than the newest gives nothing";
    buffer_->lastConsumedFrame = 2;
    TrimInputs(buffer_, 2);  // everything pushed consumed: emptied
    EXPECT_EQ(HeldInputs(*buffer_), 0);
    EXPECT_EQ(Fetch(2), -1);
}

// The 128th record is refused by the full ring (its tag comes back -1), yet its
// frame is stored as the last pushed tag: the push stores it even when it fails.
TEST_F(InputDelayTest, AFullRingRefusesThe128thRecord) {
    buffer_->delay = 0;
    for (int32_t f = 0; f < 127; ++f) ASSERT_EQ(Enqueue(f, static_cast<uint8_t>(f)), f);
    EXPECT_EQ(HeldInputs(*buffer_), 127);
    EXPECT_EQ(buffer_->lastPushedTag, 126);
    EXPECT_EQ(Enqueue(127, 0xFF), -1);
    EXPECT_EQ(buffer_->lastHandedTag, 127);
    EXPECT_EQ(buffer_->lastPushedTag, 127);
    EXPECT_EQ(HeldInputs(*buffer_), 127);
    EXPECT_EQ(Fetch(126), 126);
    EXPECT_EQ(Fetch(127), -1);
    GuestPtr<InputRecord> extra(Alloc(sizeof(InputRecord)));
    EXPECT_EQ(PushInputRing(buffer_, extra), 0u);
}

// Fillers that exactly fill the ring are pushed and the record after them is
// refused, its frame kept as the last pushed tag; fillers that would not fit are
// refused before any is pushed.
TEST_F(InputDelayTest, FillersUpToAFullRingAndTheRecordBeyond) {
    buffer_->delay = 0;
    for (int32_t f = 0; f < 120; ++f) ASSERT_EQ(Enqueue(f, static_cast<uint8_t>(f)), f);
    EXPECT_EQ(Enqueue(129, 0xEE), -1) << "nine fillers for seven free entries";
    EXPECT_EQ(HeldInputs(*buffer_), 120);
    EXPECT_EQ(buffer_->lastPushedTag, 119);
    EXPECT_EQ(Enqueue(127, 0xEE), -1) << "seven fillers fill the ring; the record does not fit";
    EXPECT_EQ(HeldInputs(*buffer_), 127);
    int32_t tag = 0;
    EXPECT_EQ(Fetch(126, &tag), 119) << "the fillers repeat the newest record";
    EXPECT_EQ(tag, 126);
    EXPECT_EQ(buffer_->lastPushedTag, 127);
}

TEST_F(InputDelayTest, InitInputRecordStaysInsideTheData) {
    uint8_t source[40];
    for (int i = 0; i < 40; ++i) source[i] = static_cast<uint8_t>(i + 1);
    GuestAddress from = PlaceBytes(source, sizeof(source));
    struct Case {
        uint32_t size, index;
        uint8_t storedSize;
        int firstByteAt;  // where source[0] lands, -1 nowhere
    } cases[] = {{4, 0, 4, 0}, {4, 2, 4, 8}, {6, 2, 6, 12}, {4, 5, 4, -1}, {40, 0, 18, 0}};
    for (const auto& c : cases) {
        std::memset(record_.Get(), 0xEE, sizeof(InputRecord));
        std::memset(record_->data, 0, sizeof(record_->data));
        InitInputRecord(record_, 7, from, c.size, c.index);
        EXPECT_EQ(record_->tag, 7);
        EXPECT_EQ(record_->size, c.storedSize);
        if (c.firstByteAt >= 0) {
            EXPECT_EQ(record_->data[c.firstByteAt], 1) << c.size << "/" << c.index;
        }
        EXPECT_EQ(record_->spare, 0xEE) << "the byte after the data is not touched";
    }
    InitInputRecord(record_, 3, 0, 4, 0);
    for (uint8_t b : record_->data) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace game::online_testing
