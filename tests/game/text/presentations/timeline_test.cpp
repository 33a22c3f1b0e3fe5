// The presentation timeline through the task runner: the timing rule, the
// record kinds and the slots and lines outside their tables.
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
