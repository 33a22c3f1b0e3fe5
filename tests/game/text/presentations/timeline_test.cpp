// The presentation timeline through the task runner: the timing rule, the
// record kinds and the slots and lines outside their tables.
#include <bit>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/text/presentations/presentation_data.h"
#include "game/render/view_records.h"
#include "game/text/presentations/caption_task.h"
#include "game/text/presentations/timeline.h"
#include "../element_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

struct Rec {
    uint32_t kind;
    int32_t time, w1 = 0, w2 = 0, w3 = 0;
    std::vector<float> f = {};
};

class TimelineTest : public game::text::testing::ElementTest {
protected:
    TimelineTest() : ElementTest(64) {
        input::PadTime()->frameStepFactor = 0.5f;  // frames(t) = 2t
        g_presentationSpriteImageData = PresentationSpriteImageData{640.0f, 480.0f, 16.0f, 1.0f, 1.0f};
        lines_ = Alloc(4 * kTimelineLineSlots);
        counters_ = Alloc(4 * kTimelineLoadCounters);
        objects_ = Alloc(4 * kTimelineObjectSlots);
        holders_ = Alloc(4 * kTimelineTextureHolders);
        for (int i = 0; i < kTimelineLoadCounters; ++i) Store32(counters_ + 4 * i, 1);
    }
    ~TimelineTest() override { g_presentationSpriteImageData = PresentationSpriteImageData{}; }

    GuestPtr<TaskNode> Start(const std::vector<Rec>& records) {
        GuestAddress script = Alloc(sizeof(TimelineRecord) * (records.size() + 1));
        GuestPtr<TimelineRecord> r(script);
        for (const Rec& in : records) {
            r->kind = in.kind;
            r->time = in.time;
            r->word1 = in.w1;
            r->word2 = in.w2;
            r->word3 = in.w3;
            for (size_t i = 0; i < in.f.size(); ++i) r->f[i] = in.f[i];
            r = r + 1;
        }
        r->kind = kTimelineEndKind;
        node_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        InstallTimelineDescriptor(node_);
        PresentationTimeline& t = *TimelineOf(node_);
        t.lineTable = GuestPtr<be<GuestAddress>>(lines_);
        t.loadCounters = GuestPtr<be<int32_t>>(counters_);
        t.script = GuestPtr<TimelineRecord>(script);
        t.objectTable = GuestPtr<be<GuestAddress>>(objects_);
        t.clipLeft = 0.0f;
        t.clipRight = 640.0f;
        t.clipTop = 0.0f;
        t.clipBottom = 480.0f;
        t.textureHolders = GuestPtr<be<GuestAddress>>(holders_);
        node_->word44 = 0u;
        return node_;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    GuestPtr<PresentationSprite> Object(int slot) const {
        return GuestPtr<PresentationSprite>(Load32(objects_ + 4 * slot));
    }
    // Children of the timeline by their update routine.
    int Children(GuestAddress update) const {
        int n = 0;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<TaskNode> c = Node(i);
            if (!framework::IsFreeTask(c) && c->parent.Address() == node_.Address() &&
                framework::TaskSlotRoutine(*c, 1) == update)
                ++n;
        }
        return n;
    }
    uint32_t Counter() const { return node_->word44; }

    GuestAddress lines_, counters_, objects_, holders_;
    GuestPtr<TaskNode> node_;
};

TEST_F(TimelineTest, AnEmptyListPlaysNothingAndCountsFrames) {
    Start({});
    Frames(5);
    EXPECT_EQ(Counter(), 5u);
    EXPECT_EQ(LiveTasks(), 1);
}

TEST_F(TimelineTest, FramesTruncateTheScaledTime) {
    input::PadTime()->frameStepFactor = 0.4f;  // 1 / 0.4 = 2.5
    EXPECT_EQ(TimelineFrames(3), 7);
    EXPECT_EQ(TimelineFrames(-1), -2);
    input::PadTime()->frameStepFactor = 0.0f;
    EXPECT_EQ(TimelineFrames(1), INT32_MAX) << "saturated, not undefined";
}

// The conversion gives what the product widened to double and converted with
// saturation gives, at the ends of the range and past them.
TEST_F(TimelineTest, FramesMatchTheSaturatingConversionAtTheRangeEnds) {
    struct Case {
        float step;
        int32_t time;
        int32_t frames;
    };
    const Case cases[] = {
        {0.0f, 0, INT32_MIN},            // infinity x 0: NaN
        {0.0f, -1, INT32_MIN},           // -infinity
        {1.0f, INT32_MIN, INT32_MIN},    // exactly -2^31
        {1.0f, INT32_MAX, INT32_MAX},    // rounds up to 2^31 in float
        {1.0f, 2147483520, 2147483520},  // the largest float below 2^31
        {1.0f, -2147483520, -2147483520},
        {0.5f, -1073741824, INT32_MIN},  // -2^31 after the scale
        {0.5f, 1073741824, INT32_MAX},   // 2^31 after the scale
        {4.0f, -7, -1},                  // -1.75 truncates toward zero
        {std::numeric_limits<float>::quiet_NaN(), 5, INT32_MIN},
    };
    for (const Case& c : cases) {
        input::PadTime()->frameStepFactor = c.step;
        const float factor = 1.0f / c.step;
        EXPECT_EQ(TimelineFrames(c.time), c.frames) << c.step << " x " << c.time;
        const double widened = static_cast<double>(factor * static_cast<float>(c.time));
        EXPECT_EQ(TimelineFrames(c.time), guest::ConvertToS32Saturating(widened)) << c.step << " x " << c.time;
    }
}

TEST_F(TimelineTest, APictureComesUpOnItsFrameWithTheConvertedRecord) {
    Start({{5, 0, 0, 0, 1},  // plain sprites from here on
           {8, 0, 0, 0, 0, {10.0f, 20.0f, 300.0f, 200.0f}},
           {0, 2, 7, 3, 5, {100.0f, 50.0f, 0.5f, 4.0f, -2.0f, 1.0f}}});
    Frames(4);
    EXPECT_FALSE(Object(7));
    Frame();  // frame 4 = frames(2)
    GuestPtr<PresentationSprite> s = Object(7);
    ASSERT_TRUE(s);
    EXPECT_EQ(GuestPtr<TaskNode>(s.Address())->parent.Address(), node_.Address());
    EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(s.Address())->flags} & framework::kTaskKindMask, kSpriteFlagsPlain);
    EXPECT_EQ(float{s->velocityX}, 2.0f) << "velocities per frame: times the frame factor";
    EXPECT_EQ(float{s->velocityY}, -1.0f);
    EXPECT_EQ(float{s->depthVelocity}, 0.5f);
    EXPECT_EQ(int32_t{s->lifetimeFrames}, 9) << "the lifetime in frames, less its first update in this frame";
    EXPECT_EQ(s->textureElement, 0) << "no holder: the element stays unset";
    EXPECT_EQ(float{s->clipLeft}, 10.0f);
    EXPECT_EQ(float{s->clipTop}, 20.0f);
    EXPECT_EQ(float{s->clipRight}, 300.0f);
    EXPECT_EQ(float{s->clipBottom}, 200.0f);
}

TEST_F(TimelineTest, KindsChangeTheirObject) {
    Start({{0, 0, 2, 0, 0, {0.0f, 0.0f, 0.0f}},
           {2, 1, 2, 0x03000000},
           {3, 1, 2, 0, 0, {2.0f, 4.0f, 6.0f}},
           {9, 1, 2, 0, 0, {33.0f, 44.0f}},
           {4, 1, 2, 0, 2, {0.25f, 0.75f}},
           {1, 1, 2},
           {11, 3, 2}});
    Frame();
    ASSERT_TRUE(Object(2));
    Frames(2);  // frame 2 = frames(1)
    GuestPtr<PresentationSprite> s = Object(2);
    EXPECT_EQ(s->textureElement, 3) << "kind 2 takes word 2's top byte";
    EXPECT_EQ(float{s->velocityX}, 1.0f);
    EXPECT_EQ(float{s->velocityY}, 2.0f);
    EXPECT_EQ(float{s->depthVelocity}, 3.0f);
    EXPECT_EQ(float{s->width}, 33.0f);
    EXPECT_EQ(float{s->height}, 44.0f);
    // The sprite's own update follows the timeline's in the frame: one step taken.
    EXPECT_EQ(int32_t{s->alphaFramesLeft}, 3);
    EXPECT_EQ(float{GuestPtr<TaskNode>(s.Address())->float48}, 0.125f);
    EXPECT_EQ(LoadFloat(SpriteAlphaAddress(s)), 0.375f);
    Frames(4);  // frame 6: kind 11 ends it
    EXPECT_EQ(Children(GUEST_ADDRESS_OF(UpdatePresentationSprite)), 0);
}

TEST_F(TimelineTest, AZeroFrameRampSetsTheStartAlphaOnly) {
    Start({{0, 0, 1}, {4, 1, 1, 0, 0, {0.5f, 1.0f}}});
    Frames(3);
    GuestPtr<PresentationSprite> s = Object(1);
    EXPECT_EQ(int32_t{s->alphaFramesLeft}, 0);
    EXPECT_EQ(LoadFloat(SpriteAlphaAddress(s)), 0.5f);
    Frames(3);
    EXPECT_EQ(LoadFloat(SpriteAlphaAddress(s)), 0.5f);
}

TEST_F(TimelineTest, KindFourWithWordTwoFadesTheScreen) {
    FakeRoutine fade(&framework::FadeStart);
    Start({{4, 1, 3, 1, 5, {0.1f, 0.2f, 0.3f}}});
    Frames(3);
    ASSERT_EQ(fade.callCount(), 1u);
    EXPECT_EQ(fade.calls()[0], std::make_tuple(3, 10, 0.1f, 0.2f, 0.3f));
}

TEST_F(TimelineTest, TwoRecordsOnOneFrameRunInListOrder) {
    Start({{5, 1, 0, 0, 7}, {0, 1, 4}, {5, 1, 0, 0, 0}, {0, 1, 5}});
    Frames(3);
    ASSERT_TRUE(Object(4));
    ASSERT_TRUE(Object(5));
    EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(Object(4).Address())->flags} & framework::kTaskKindMask, kSpriteFlagsPlain);
    EXPECT_EQ(uint16_t{GuestPtr<TaskNode>(Object(5).Address())->flags} & framework::kTaskKindMask, kSpriteFlagsClipped);
}

TEST_F(TimelineTest, AWaitRepeatsItsFramesRecords) {
    Start({{0, 1, 0}, {10, 1, 2}, {0, 2, 1}});
    Store32(counters_ + 8, 0);
    Frames(6);  // frames 0, 1, then frame 2 played on every update while counter 2 is 0
    EXPECT_EQ(Counter(), 2u);
    EXPECT_EQ(Children(GUEST_ADDRESS_OF(UpdatePresentationSprite)), 4) << "a new picture on every frame of the wait";
    EXPECT_FALSE(Object(1));
    Store32(counters_ + 8, 1);
    Frames(3);
    EXPECT_EQ(Counter(), 5u);
    EXPECT_TRUE(Object(1));
}

TEST_F(TimelineTest, NegativeAndPassedTimesNeverRun) {
    Start({{0, -1, 0}});
    Frames(3);
    EXPECT_FALSE(Object(0));
    // A record added behind the counter.
    Start({});
    Frames(4);
    GuestPtr<TimelineRecord> late(Alloc(2 * sizeof(TimelineRecord)));
    late->kind = 0u;
    late->time = 1;
    late->word1 = 9;
    (late + 1)->kind = kTimelineEndKind;
    TimelineOf(node_)->script = late;
    Frames(4);
    EXPECT_FALSE(Object(9));
}

TEST_F(TimelineTest, CaptionsTakeTheirLineAndMode) {
    Store32(lines_ + 4 * 3, PlaceString("THIRD"));
    Start({{6, 1, 3, 2, 4, {50.0f, 60.0f}}, {7, 1, 3, 0, 5}, {7, 1, 4, 0, 5}});
    Frames(3);
    std::vector<GuestPtr<TaskNode>> captions;
    for (uint32_t i = 0; i < nodeCount_; ++i)
        if (!framework::IsFreeTask(Node(i)) &&
            framework::TaskSlotRoutine(*Node(i), 1) == GUEST_ADDRESS_OF(UpdateCaptionTask))
            captions.push_back(Node(i));
    ASSERT_EQ(captions.size(), 2u) << "line 4 is null: no caption";
    const CaptionTask& first = *CaptionTaskOf(captions[0]);
    EXPECT_EQ(std::string(first.copy), "THIRD");
    EXPECT_EQ(first.modeByte, 1);
    EXPECT_EQ(first.styleByte, 0);
    EXPECT_EQ(int32_t{first.fadeFrames}, 4);
    EXPECT_EQ(captions[0]->parent.Address(), node_.Address());
    EXPECT_EQ(CaptionTaskOf(captions[1])->modeByte, 0);
}

// The records run on a frame are those whose converted time is the counter,
// for times and counters at the ends of the range, where many times share a
// float, on every side of a truncation, and at factors whose frames are not
// non-decreasing in the time (infinite, NaN, negative). Each record starts a
// fade naming its index, so the fades say which ran and in what order.
TEST_F(TimelineTest, TheRecordsOfAFrameAreThoseWhoseConvertedTimeIsTheCounter) {
    const float steps[] = {1.0f,
                           0.5f,
                           0.4f,
                           2.0f / 3.0f,
                           3.0f,
                           0.3f,
                           1.0e-3f,
                           1.0e3f,
                           1.0e-30f,
                           1.0e30f,
                           -0.5f,
                           0.0f,
                           std::numeric_limits<float>::quiet_NaN()};
    const int32_t times[] = {INT32_MIN,   INT32_MIN + 1,
                             -1073741825, -1073741824,
                             -16777217,   -100,
                             -3,          -2,
                             -1,          0,
                             1,           2,
                             3,           4,
                             5,           7,
                             100,         16777215,
                             16777216,    16777217,
                             16777219,    1073741823,
                             1073741824,  2147483520,
                             INT32_MAX};
    std::vector<Rec> records;
    for (size_t i = 0; i < std::size(times); ++i) records.push_back({4, times[i], static_cast<int32_t>(i), 1});
    FakeRoutine fade(&framework::FadeStart);
    for (float step : steps) {
        input::PadTime()->frameStepFactor = step;
        const float factor = 1.0f / step;
        const auto frames = [&](int32_t time) {
            return guest::ConvertToS32Saturating(static_cast<double>(factor * static_cast<float>(time)));
        };
        std::vector<int32_t> counters = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
        for (int32_t time : times)
            for (int64_t c : {int64_t{frames(time)} - 1, int64_t{frames(time)}, int64_t{frames(time)} + 1})
                if (c >= INT32_MIN && c <= INT32_MAX) counters.push_back(static_cast<int32_t>(c));
        Start(records);
        for (int32_t counter : counters) {
            std::vector<int32_t> expected;
            for (size_t i = 0; i < std::size(times); ++i)
                if (frames(times[i]) == counter) expected.push_back(static_cast<int32_t>(i));
            const size_t before = fade.callCount();
            node_->word44 = static_cast<uint32_t>(counter);
            RunPresentationTimeline(node_);
            std::vector<int32_t> ran;
            const auto calls = fade.calls();
            for (size_t k = before; k < calls.size(); ++k) ran.push_back(std::get<0>(calls[k]));
            EXPECT_EQ(ran, expected) << "step " << step << ", counter " << counter;
            EXPECT_EQ(Counter(), static_cast<uint32_t>(counter) + 1u);
        }
    }
}

// A wait steps the counter back for the records after it in the same frame:
// those of the frame before run, and a second wait steps it back again.
TEST_F(TimelineTest, AWaitMovesTheLaterRecordsOfItsFrameToTheFrameBefore) {
    input::PadTime()->frameStepFactor = 1.0f;
    FakeRoutine fade(&framework::FadeStart);
    Start({{4, 4, 0, 1}, {4, 5, 1, 1}, {10, 5, 2}, {4, 5, 2, 1}, {4, 4, 3, 1}, {10, 4, 2}, {4, 4, 4, 1}, {4, 3, 5, 1}});
    Store32(counters_ + 8, 0);
    node_->word44 = 5u;
    RunPresentationTimeline(node_);
    std::vector<int32_t> ran;
    for (const auto& call : fade.calls()) ran.push_back(std::get<0>(call));
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(Counter(), 4u) << "two frames back, then counted";
}

// Scripts at the ends of the address space: one whose records cross into the
// top range (read at their guest addresses, each word on its own side), one
// that ends exactly at the top of the space without an end record, and one
// whose last record would run past the top, which ends the list.
TEST_F(TimelineTest, ScriptsAcrossTheTopRangeAndAtTheTopOfTheSpace) {
    input::PadTime()->frameStepFactor = 1.0f;
    constexpr uint32_t kSize = sizeof(TimelineRecord);
    // Each word of a record at its own guest address.
    const auto put = [](GuestAddress at, uint32_t kind, int32_t time, int32_t word1, int32_t word2) {
        const uint32_t words[] = {kind, static_cast<uint32_t>(time), static_cast<uint32_t>(word1),
                                  static_cast<uint32_t>(word2)};
        for (uint32_t k = 0; k < 4; ++k) Store32(at + 4 * k, words[k]);
        for (uint32_t k = 4; k < kSize / 4; ++k) Store32(at + 4 * k, 0);
    };
    struct Case {
        GuestAddress script;
        uint32_t records;  // written from the script on
        bool endRecord;    // an end record after them
        std::vector<int32_t> ran;
    };
    const Case cases[] = {
        // The third record holds 0xE0000000 in its word 1 (8 bytes in).
        {0xE0000000u - 2 * kSize - 8, 5, true, {0, 1, 2, 3, 4}},
        {0xE0000000u - 2 * kSize - 24, 4, true, {0, 1, 2, 3}},  // across it in the floats
        {0xE0000000u - 3 * kSize, 4, true, {0, 1, 2, 3}},       // the top range from a record's start
        {0u - 3 * kSize, 3, false, {0, 1, 2}},                  // the last record ends at the top
        {0u - 3 * kSize - 20, 3, false, {0, 1, 2}},             // the next would run past it
    };
    FakeRoutine fade(&framework::FadeStart);
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < c.records; ++i) put(c.script + i * kSize, 4, 7, static_cast<int32_t>(i), 1);
        if (c.endRecord) put(c.script + c.records * kSize, kTimelineEndKind, 0, 0, 0);
        if (c.script + c.records * kSize == 0u - 20) {  // a matching kind and time in what fits
            Store32(0u - 20, 4);
            Store32(0u - 16, 7);
        }
        Start({});
        TimelineOf(node_)->script = GuestPtr<TimelineRecord>(c.script);
        const size_t before = fade.callCount();
        node_->word44 = 7u;
        RunPresentationTimeline(node_);
        std::vector<int32_t> ran;
        const auto calls = fade.calls();
        for (size_t k = before; k < calls.size(); ++k) ran.push_back(std::get<0>(calls[k]));
        EXPECT_EQ(ran, c.ran) << std::hex << c.script;
        EXPECT_EQ(Counter(), 8u);
    }
}

// A picture from a record across the top range takes its fields from their
// guest addresses.
TEST_F(TimelineTest, APictureFromARecordAcrossTheTopRangeReadsItsGuestWords) {
    input::PadTime()->frameStepFactor = 1.0f;
    const GuestAddress at = 0xE0000000u - 12;  // word 3 and the floats in the top range
    const uint32_t words[11] = {0, 0, 6, 0, 9, std::bit_cast<uint32_t>(100.0f), std::bit_cast<uint32_t>(50.0f)};
    for (uint32_t k = 0; k < 11; ++k) Store32(at + 4 * k, words[k]);
    Store32(at + sizeof(TimelineRecord), kTimelineEndKind);
    Start({});
    TimelineOf(node_)->script = GuestPtr<TimelineRecord>(at);
    Frame();
    GuestPtr<PresentationSprite> s = Object(6);
    ASSERT_TRUE(s);
    EXPECT_EQ(int32_t{s->lifetimeFrames}, 8) << "word 3, 9 frames, less its first update";
}

// Mended: word 1 indexed the 512 object slots and the 100 lines unchecked; a
// slot or line outside them does nothing.
TEST_F(TimelineTest, SlotsAndLinesOutsideTheirTablesDoNothing) {
    const GuestAddress guard = objects_ + 4 * kTimelineObjectSlots;
    Store32(lines_ + 4 * kTimelineLineSlots, 0);
    Start({{0, 0, kTimelineObjectSlots},
           {0, 0, -1},
           {9, 0, 600, 0, 0, {1.0f, 2.0f}},
           {11, 0, -5},
           {6, 0, kTimelineLineSlots},
           {7, 0, -1},
           {10, 0, 3},
           {10, 0, -1},
           {5, 0, 0, 9, 0},
           {0, 1, 0}});
    const uint32_t before = Load32(guard);
    Frames(3);
    EXPECT_EQ(Load32(guard), before);
    EXPECT_EQ(Counter(), 3u) << "a load counter outside the three waits for nothing";
    EXPECT_EQ(Children(GUEST_ADDRESS_OF(UpdateCaptionTask)), 0);
    // The pictures of slots outside still run; a set index outside the holders gives no holder.
    EXPECT_EQ(Children(GUEST_ADDRESS_OF(UpdatePresentationSprite)), 3);
    EXPECT_EQ(Object(0)->textures.Address(), 0u);
}

// Ending the timeline (state 12) ends its pictures and captions with it.
TEST_F(TimelineTest, EndingTheTimelineEndsItsChildren) {
    Store32(lines_, PlaceString("LINE"));
    Start({{0, 0, 0}, {7, 0, 0, 0, 50}});
    Frames(2);
    EXPECT_EQ(LiveTasks(), 3);
    node_->state = framework::kTaskStateFinish;
    Frames(2);
    EXPECT_EQ(LiveTasks(), 0);
}

}  // namespace
