// The two scripted presentations run as element screens (a task whose three
// routines are the presentation's, the flags polled): their loads, the skip
// windows, the restart at frame 31, the end at T3 or Tc, the hold at Tb, the
// reveal, record 69, and files that do not fit or fail their checks.
#include <string>
#include <vector>

#include "game/text/presentations/presentation_data.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/text_list.h"
#include "game/text/presentations/timeline.h"
#include "presentation_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;

namespace {

class SequenceTest : public game::text::testing::PresentationTest {
protected:
    SequenceTest() {
        files_[200] = Picture(0x20);
        files_[201] = Picture(0x21);
        files_[202] = Picture(0x22);
        files_[250] = Picture(0x25);
        // File 64: the second picture, then the text list's script.
        files_[64] = Picture(0x64, 32, {0, 1, 0, 4, 'A', 'B', 'C', 0, 0, 0, 0, 0});
        PlaceTexts({"ONE", "TWO\nLINES", "3", "4", "5", "6", "SEVEN", "EIGHT", "NINE", "TEN"});
        // Seventy do-nothing records, then the end.
        script_ = Alloc(71 * sizeof(TimelineRecord));
        for (uint32_t i = 0; i < 70; ++i) {
            GuestPtr<TimelineRecord> r = GuestPtr<TimelineRecord>(script_) + i;
            r->kind = 1;
            r->time = 100000;
            r->word2 = 7;
        }
        (GuestPtr<TimelineRecord>(script_) + 70)->kind = kTimelineEndKind;
        PresentationSequenceImageData& k = g_presentationSequenceImageData;
        k = PresentationSequenceImageData{};
        k.scriptOne = script_;
        k.oneT1 = 20.0f, k.oneT2 = 25.0f, k.oneT3 = 30.0f;  // frames 40, 50, 60
        k.scriptTwo = script_;
        k.twoTa = 10.0f, k.twoTd = 15.0f, k.twoTb = 20.0f, k.twoD = 10.0f, k.twoTc = 30.0f;  // 20, 30, 40, 20, 60
        k.revealLeft = 100.0f, k.revealRight = 200.0f, k.revealTop = 50.0f, k.revealBottom = 60.0f;
        k.revealH = 10.0f, k.revealV = 4.0f;
    }
    ~SequenceTest() override { g_presentationSequenceImageData = PresentationSequenceImageData{}; }

    // The element-screen protocol: a task with the presentation's three routines.
    void Spawn(GuestAddress begin, GuestAddress run, GuestAddress end) {
        owner_ = framework::SpawnTask(nullptr, 0, 0, 0, begin, run, end);
        owner_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }
    void SpawnOne() {
        Spawn(GUEST_ADDRESS_OF(BeginPresentationOne), GUEST_ADDRESS_OF(RunPresentationOne),
              GUEST_ADDRESS_OF(EndPresentationOne));
    }
    void SpawnTwo() {
        Spawn(GUEST_ADDRESS_OF(BeginPresentationTwo), GUEST_ADDRESS_OF(RunPresentationTwo),
              GUEST_ADDRESS_OF(EndPresentationTwo));
    }
    PresentationControl& C() const { return *PresentationControlOf(owner_); }
    uint32_t Counter() const { return owner_->word44; }
    std::vector<int32_t> Files() const {
        std::vector<int32_t> out;
        for (const Load& l : loads_) out.push_back(l.file);
        return out;
    }
    // Frames until `done` holds (at most `limit`); the number run.
    template <typename F>
    int RunUntil(F done, int limit = 400) {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    Address script_ = 0;
    GuestPtr<TaskNode> owner_;
};

TEST_F(SequenceTest, OnePlaysItsFilesAndEndsAtT3) {
    arriveAtOnce_ = true;
    SpawnOne();
    Frame();  // begin, load: 200 and the text file, both counted into counter 1
    EXPECT_EQ(view_.callCount(), 1u);
    EXPECT_EQ(Files(), (std::vector<int32_t>{200, 901}));
    EXPECT_EQ(loads_[0].buffer, arena_);
    EXPECT_EQ(GuestAddress{C().textFileBuffer}, arena_ + 3 * 2048);
    EXPECT_EQ(GuestAddress{C().scratch}, arena_ + 4 * 2048);
    EXPECT_EQ(GuestAddress{C().textArea}, arena_ + 5 * 2048);
    EXPECT_EQ(GetScreenFlagByteA(), 0u);
    Frame();  // both in: playing
    EXPECT_EQ(uint16_t{C().state}, kPresentationPlaying);
    EXPECT_EQ(int32_t{C().loadCounters[0]}, 3);
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 18);
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(fade_.calls()[0], std::make_tuple(2, 60, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Line(C().textArea, 12), "TWO");
    EXPECT_EQ(Line(C().textArea, 13), "LINES");
    EXPECT_EQ(Line(C().textArea, 60), "6");
    const GuestPtr<TaskNode> timeline(GuestAddress{C().timeline});
    ASSERT_TRUE(timeline);
    EXPECT_EQ(TimelineOf(timeline)->objectTable.Address(), GuestAddress{C().scratch});
    // The restart request is still pending: the counter runs on from frame 2
    // and is consumed at frame 31, which starts the count again.
    EXPECT_EQ(Counter(), 2u);
    RunUntil([&] { return C().restart == 0; });
    EXPECT_EQ(Counter(), 0u);
    RunUntil([&] { return loads_.size() == 3; });
    EXPECT_EQ(Counter(), 40u) << "file 201 at frames(T1)";
    EXPECT_EQ(loads_[2].file, 201);
    EXPECT_EQ(loads_[2].buffer, arena_ + 2048);
    EXPECT_EQ(GetScreenFlagByteA(), 0u) << "no skip while 201 is in flight";
    Frame();
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    EXPECT_NE(GuestAddress{C().holders[1]}, 0u);
    RunUntil([&] { return loads_.size() == 4; });
    EXPECT_EQ(Counter(), 50u);
    EXPECT_EQ(loads_[3].file, 202);
    RunUntil([&] { return GetScreenFlagByteB() != 0; });
    EXPECT_EQ(Counter(), 60u);
    EXPECT_EQ(GuestAddress{C().timeline}, 0u);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(timeline)) << "T3 ends the timeline";
    EXPECT_EQ(texture_.callCount(), 3u);
    // The owner ends it: music stopped, three holders released once each.
    owner_->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(stop_.callCount(), 1u);
    EXPECT_EQ(release_.callCount(), 3u);
    EXPECT_EQ(delete_.callCount(), 3u);
    EXPECT_EQ(GetScreenFlagByteA(), 0u);
    EXPECT_EQ(GetScreenFlagByteB(), 0u);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(SequenceTest, OneQueuesOnlyFile201WhenT1AndT2AreOneFrame) {
    arriveAtOnce_ = true;
    g_presentationSequenceImageData.oneT2 = 20.0f;
    SpawnOne();
    RunUntil([&] { return GetScreenFlagByteB() != 0; });
    EXPECT_EQ(Files(), (std::vector<int32_t>{200, 901, 201}));
}

TEST_F(SequenceTest, OneStartsCountingAtTheInstallWhenTheFilesComeAfterFrame31) {
    SpawnOne();
    for (int i = 0; i < 35; ++i) Frame();
    EXPECT_EQ(C().restart, 0) << "consumed at frame 31 while still waiting";
    EXPECT_EQ(uint16_t{C().state}, kPresentationWaiting);
    ArriveAll();
    Frame();
    EXPECT_EQ(uint16_t{C().state}, kPresentationPlaying);
    EXPECT_EQ(Counter(), 0u);
}

TEST_F(SequenceTest, OneIgnoresSkipsWhileALoadIsInFlight) {
    SpawnOne();
    Frame();
    ArriveAll();
    Frame();
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    RunUntil([&] { return loads_.size() == 3; });
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_EQ(GetScreenFlagByteA(), 0u);
        EXPECT_EQ(uint16_t{C().state}, kPresentationWaiting);
    }
    const uint32_t held = Counter();
    ArriveAll();
    Frame();
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    EXPECT_EQ(Counter(), held + 1);
}

TEST_F(SequenceTest, LayoutsPastArenaZeroLoadNothingAndFinishAtOnce) {
    files_[202] = Picture(0x22, kArenaBytes);
    files_[64] = Picture(0x64, kArenaBytes);
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two" : "one");
        loads_.clear();
        if (two) SpawnTwo();
        else SpawnOne();
        Frame();
        EXPECT_TRUE(loads_.empty());
        EXPECT_EQ(GetScreenFlagByteB(), 1u);
        EXPECT_EQ(music_.callCount(), 0u);
        owner_->command = framework::kTaskCommandEnd;
        Frame();
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(SequenceTest, RefusedFilesInstallNothingAndTheSequencesStillEnd) {
    // Entry 0 of every picture outside its file; the text file's table cut.
    for (int32_t f : {200, 201, 202, 250, 64}) files_[f][7] = 0xF0;
    files_[901].resize(6);
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two" : "one");
        arriveAtOnce_ = true;
        loads_.clear();
        const size_t textures = texture_.callCount();
        if (two) SpawnTwo();
        else SpawnOne();
        EXPECT_LT(RunUntil([&] { return GetScreenFlagByteB() != 0; }), 200);
        EXPECT_EQ(texture_.callCount(), textures);
        EXPECT_EQ(Load32(C().textArea), 0u) << "no caption lines";
        owner_->command = framework::kTaskCommandEnd;
        Frame();
        EXPECT_EQ(release_.callCount(), 0u);
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(SequenceTest, TwoHoldsAtTbUntilFile64IsInAndRevealsItsPicture) {
    arriveAtOnce_ = true;
    SpawnTwo();
    Frame();  // load: 250 into counter 1, the text file into counter 3
    EXPECT_EQ(Files(), (std::vector<int32_t>{250, 901}));
    Frame();
    EXPECT_EQ(uint16_t{C().state}, kPresentationPlaying);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 19);
    EXPECT_EQ(Line(C().textArea, 0), "SEVEN");
    EXPECT_EQ(Line(C().textArea, 36), "TEN");
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    // The picture in object slot 0 (the record list would have made it): a
    // task of the timeline's.
    const GuestPtr<TaskNode> timeline(GuestAddress{C().timeline});
    const GuestPtr<TaskNode> pictureNode = framework::SpawnTask(timeline, 0, 0, 0, 0, 0, 0);
    pictureNode->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store32(C().scratch, pictureNode.Address());
    const GuestPtr<PresentationSprite> sprite(pictureNode.Address());
    arriveAtOnce_ = false;
    RunUntil([&] { return loads_.size() == 3; });
    EXPECT_EQ(Counter(), 20u) << "file 64 at frames(Ta)";
    EXPECT_EQ(loads_[2].file, 64);
    EXPECT_EQ(GetScreenFlagByteA(), 0u);
    RunUntil([&] { return Counter() == 31u; });
    EXPECT_FLOAT_EQ(float{sprite->clipLeft}, 100.0f - 0.05f * 10.0f) << "p > 0 at frames(Td) + 1";
    EXPECT_FLOAT_EQ(float{sprite->clipBottom}, 60.0f + 0.05f * 4.0f);
    RunUntil([&] { return Counter() == 39u; });
    const float before = sprite->clipRight;
    for (int i = 0; i < 6; ++i) {
        Frame();
        EXPECT_EQ(Counter(), 39u) << "held at frames(Tb)";
    }
    EXPECT_EQ(float{sprite->clipRight}, before) << "the reveal waits too";
    EXPECT_EQ(music_.callCount(), 1u) << "music 70 has not started";
    EXPECT_EQ(GetScreenFlagByteA(), 0u);
    ArriveAll();
    Frame();
    EXPECT_EQ(Counter(), 40u);
    ASSERT_EQ(music_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(music_.calls()[1]), 70);
    EXPECT_NE(GuestAddress{C().holders[1]}, 0u);
    EXPECT_EQ(GetScreenFlagByteA(), 1u);
    EXPECT_FLOAT_EQ(float{sprite->clipTop}, 50.0f - 0.5f * 4.0f);
    // The text list, a child of the timeline over entry 1 of file 64.
    GuestPtr<TaskNode> list;
    for (uint32_t i = 0; i < nodeCount_; ++i)
        if (!framework::IsFreeTask(Node(i)) && Node(i)->parent.Address() == GuestAddress{C().timeline} &&
            Node(i)->descriptor.Address() == text::kTextListDescriptorAddress)
            list = Node(i);
    ASSERT_TRUE(list);
    EXPECT_EQ(uint32_t{TextListOf(list)->scriptSize}, 12u);
    const float opened = sprite->clipRight;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(float{sprite->clipRight}, opened) << "after frames(Tb) the window keeps its size";
    RunUntil([&] { return GetScreenFlagByteB() != 0; });
    EXPECT_EQ(Counter(), 60u);
    EXPECT_EQ(uint16_t{C().state}, kPresentationFinished);
    // The owner's end: the timeline ends with the list and both holders go.
    ASSERT_EQ(GuestAddress{C().timeline}, timeline.Address());
    owner_->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(timeline));
    EXPECT_TRUE(framework::IsFreeTask(list));
    EXPECT_EQ(release_.callCount(), 2u);
    EXPECT_EQ(stop_.callCount(), 1u);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(SequenceTest, TwoPatchesRecord69ByRegionAndStampsTheDate) {
    guest::testing::FakeRoutine<decltype(input::GetPackedDateTime)> date{&input::GetPackedDateTime};
    date.Invokes([](GuestAddress out) {
        for (uint32_t i = 0; i < 7; ++i) Store8(out + i, static_cast<uint8_t>(10 + i));
    });
    const GuestPtr<TimelineRecord> record69 = GuestPtr<TimelineRecord>(script_) + 69;
    for (auto [region, word] : {std::pair{3, 20}, std::pair{0, 0}, std::pair{3, 20}, std::pair{1, 0}}) {
        input::PadTime()->region = static_cast<uint8_t>(region);
        SpawnTwo();
        Frame();
        EXPECT_EQ(int32_t{record69->word2}, word) << "region " << region;
        EXPECT_EQ(int32_t{(GuestPtr<TimelineRecord>(script_) + 68)->word2}, 7) << "only record 69";
        owner_->command = framework::kTaskCommandEnd;
        Frame();
    }
    EXPECT_EQ(text::Presentations()->dateStamp.month, 15);
    EXPECT_EQ(text::Presentations()->dateStamp.year, 16);
    // A list without a record 69 is left alone.
    (GuestPtr<TimelineRecord>(script_) + 40)->kind = kTimelineEndKind;
    record69->word2 = 5;
    SpawnTwo();
    Frame();
    EXPECT_EQ(int32_t{record69->word2}, 5);
}

}  // namespace

namespace {

TEST_F(SequenceTest, TwoRevealsNothingIntoAPictureThatHasEnded) {
    arriveAtOnce_ = true;
    SpawnTwo();
    Frame();
    Frame();
    const GuestPtr<TaskNode> timeline(GuestAddress{C().timeline});
    const GuestPtr<TaskNode> pictureNode = framework::SpawnTask(timeline, 0, 0, 0, 0, 0, 0);
    pictureNode->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store32(C().scratch, pictureNode.Address());
    pictureNode->command = framework::kTaskCommandEnd;  // the sprite's lifetime is over; the slot keeps it
    Frame();
    ASSERT_TRUE(framework::IsFreeTask(pictureNode));
    // The node serves another task now.
    const GuestPtr<TaskNode> other = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(other.Address(), pictureNode.Address());
    const GuestPtr<PresentationSprite> sprite(pictureNode.Address());
    sprite->clipLeft = 7.0f;
    RunUntil([&] { return Counter() == 35u; });
    EXPECT_EQ(float{sprite->clipLeft}, 7.0f) << "the other task's bytes are left alone";
}

}  // namespace
