// The character presentation through the task runner: its loads, the texts'
// line slots, the skip button, the fade-out held at T1, the end after T3, and
// files that do not fit or fail their checks.
#include <string>
#include <vector>

#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/timeline.h"
#include "presentation_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;

namespace {

class CharacterPresentationTest : public game::text::testing::PresentationTest {
protected:
    CharacterPresentationTest() {
        // Characters 0..2; character 2's picture is file 40, its music 33,
        // its texts 3..6.
        table_ = Alloc(3 * sizeof(CharacterPresentationEntry));
        for (int i = 0; i < 3; ++i) {
            GuestPtr<CharacterPresentationEntry> e = GuestPtr<CharacterPresentationEntry>(table_) + i;
            e->pictureFile = static_cast<int16_t>(38 + i);
            e->musicTrack = static_cast<int16_t>(31 + i);
            e->firstText = 1 + 2 * i;
        }
        script_ = Alloc(sizeof(TimelineRecord));
        GuestPtr<TimelineRecord>(script_)->kind = kTimelineEndKind;
        g_characterPresentationImageData = CharacterPresentationImageData{table_, 3, script_, 5.0f, 2.0f, 8.0f};
        fighter_ = Alloc(sizeof(fight::FighterRecord), 16);
        GuestPtr<fight::FighterRecord> f(fighter_);
        f->fighterIndex = 1;
        f->characterId = 2;
        f->padNumber = 3;
        flow::GetGameState()->controllingPlayer = fighter_;
        files_[38] = Picture(0x38);
        files_[39] = Picture(0x39);
        files_[40] = Picture(0x40, 100);
        PlaceTexts({"T1", "T2", "T3", "T4", "A\nB", "ONE\nTWO\nTHREE\nFOUR\nFIVE", "C", "D", "E"});
    }
    ~CharacterPresentationTest() override { g_characterPresentationImageData = CharacterPresentationImageData{}; }

    GuestPtr<TaskNode> Spawn() {
        node_ = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(BeginCharacterPresentation),
                                     GUEST_ADDRESS_OF(RunCharacterPresentation),
                                     GUEST_ADDRESS_OF(EndCharacterPresentation));
        node_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return node_;
    }
    CharacterPresentation& P() const { return *CharacterPresentationOf(node_); }
    uint32_t State() const { return P().state; }
    uint32_t Counter() const { return node_->word44; }
    // Spawns, loads and lets both files arrive: the presentation then plays.
    void StartPlaying() {
        Spawn();
        Frame();  // start, state 0: queued
        ASSERT_EQ(State(), kCharacterPresentationWaiting);
        ArriveAll();
        Frame();  // state 1: installed
        ASSERT_EQ(State(), kCharacterPresentationPlaying);
    }

    Address table_ = 0, script_ = 0, fighter_ = 0;
    GuestPtr<TaskNode> node_;
};

TEST_F(CharacterPresentationTest, LoadsTheCharactersFilesAndShowsThem) {
    Spawn();
    Frame();
    EXPECT_EQ(view_.callCount(), 1u);
    EXPECT_EQ(int32_t{P().character}, 2);
    EXPECT_EQ(int32_t{P().player}, 1) << "the index byte, not the pad byte";
    ASSERT_EQ(loads_.size(), 2u);
    EXPECT_EQ(loads_[0].file, 40);
    EXPECT_EQ(loads_[0].buffer, arena_);
    EXPECT_EQ(loads_[1].file, 901) << "the text file of language 1";
    EXPECT_EQ(loads_[1].buffer, arena_ + 2048);
    EXPECT_EQ(GuestAddress{P().lineArea}, arena_ + 4096);
    EXPECT_EQ(IsCharacterPresentationSkippable(), 0);
    // Waiting: one file alone does not start it.
    Arrive(0);
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationWaiting);
    Arrive(1);
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationPlaying);
    EXPECT_EQ(IsCharacterPresentationSkippable(), 1);
    EXPECT_EQ(Counter(), 0u) << "the frames count from the start of playing";
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(music_.calls()[0], std::make_tuple(33, 0, 0, 0));
    ASSERT_EQ(texture_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(texture_.calls()[0]), 100u) << "the texture set with its entry's size";
    EXPECT_EQ(Load8(std::get<0>(texture_.calls()[0])), 0x40);
    EXPECT_NE(GuestAddress{P().holders[0]}, 0u);
    const GuestPtr<TaskNode> timeline(GuestAddress{P().timeline});
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->parent.Address(), node_.Address());
    EXPECT_EQ(TimelineOf(timeline)->lineTable.Address(), GuestAddress{P().lineArea});
    EXPECT_EQ(TimelineOf(timeline)->loadCounters.Address(), node_.Address() + framework::kTaskWorkOffset + 0x30);
    // Texts 5..8: two lines, five lines cut to three, one line, one line.
    const Address lines = P().lineArea;
    const std::vector<std::string> expected{"A", "B",      "<null>", "ONE", "TWO",    "THREE",
                                            "C", "<null>", "<null>", "D",   "<null>", "<null>"};
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Line(lines, i), expected[i]) << "slot " << i;
}

TEST_F(CharacterPresentationTest, WithoutAPlayerItShowsCharacterOneAndReadsPadZero) {
    flow::GetGameState()->controllingPlayer = 0u;
    StartPlaying();
    EXPECT_EQ(int32_t{P().character}, 1);
    EXPECT_EQ(int32_t{P().player}, 0);
    EXPECT_EQ(loads_[0].file, 39);
    Press(1, 0x8000);
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationPlaying) << "pad 1 is not the player's";
    Press(0, 0x8000);
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationFinishedState);
    EXPECT_EQ(IsCharacterPresentationFinished(), 1);
}

TEST_F(CharacterPresentationTest, TheSkipButtonCountsOnlyWhilePlayingAndTheTestWordIsZero) {
    Press(1, 0x8000);
    Spawn();
    Frame();
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationWaiting) << "not read while loading";
    ArriveAll();
    testWord_.Returns(1);
    Frame();
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationPlaying) << "not while the test word answers non-zero";
    testWord_.Returns(0);
    const GuestPtr<TaskNode> timeline(GuestAddress{P().timeline});
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationFinishedState);
    EXPECT_EQ(IsCharacterPresentationFinished(), 1);
    EXPECT_EQ(GuestAddress{P().timeline}, 0u);
    EXPECT_TRUE(framework::IsFreeTask(timeline)) << "the timeline ended with the skip";
    Press(1, 0);
    Store8(kCharacterPresentationFinishedAddress, 0);
    Frame();
    EXPECT_EQ(IsCharacterPresentationFinished(), 1) << "state 3 sets the flag every frame";
}

TEST_F(CharacterPresentationTest, TheFadeOutWaitsAtT1WhileTheTestWordIsSet) {
    StartPlaying();
    // frames(T1) = 10, frames(T2) = 4, frames(T3) = 16.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(Counter(), 9u);
    testWord_.Returns(1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Counter(), 9u) << "held at frames(T1): stepped back every frame";
    EXPECT_EQ(fade_.callCount(), 0u);
    EXPECT_EQ(State(), kCharacterPresentationPlaying);
    testWord_.Returns(0);
    Frame();
    EXPECT_EQ(Counter(), 10u);
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(fade_.calls()[0], std::make_tuple(1, 4, 0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(State(), kCharacterPresentationPlaying) << "frame 16 is frames(T3) itself";
    Frame();
    EXPECT_EQ(State(), kCharacterPresentationFinishedState);
    EXPECT_EQ(GuestAddress{P().timeline}, 0u);
    Frame();
    EXPECT_EQ(IsCharacterPresentationFinished(), 1);
    EXPECT_EQ(fade_.callCount(), 1u);
}

TEST_F(CharacterPresentationTest, WithT3BelowT1ItEndsWithoutAFadeOut) {
    g_characterPresentationImageData.end = 3.0f;  // 6 frames
    StartPlaying();
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(State(), kCharacterPresentationFinishedState);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(fade_.callCount(), 0u);
}

TEST_F(CharacterPresentationTest, ATransitionFadeHoldsEverything) {
    dim_.Returns(1);
    Spawn();
    Frame();
    Frame();
    EXPECT_EQ(loads_.size(), 0u);
    EXPECT_EQ(Counter(), 0u);
    dim_.Returns(0);
    Frame();
    EXPECT_EQ(loads_.size(), 2u);
}

TEST_F(CharacterPresentationTest, ALayoutPastArenaZeroLoadsNothingAndFinishesAtOnce) {
    files_[40] = Picture(0x40, kArenaBytes);
    Spawn();
    Frame();
    EXPECT_EQ(loads_.size(), 0u);
    EXPECT_EQ(State(), kCharacterPresentationFinishedState);
    EXPECT_EQ(IsCharacterPresentationFinished(), 1);
    EXPECT_EQ(music_.callCount(), 0u);
}

TEST_F(CharacterPresentationTest, RefusedFilesInstallNothingButThePresentationRunsToItsEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> picture;
        std::vector<uint8_t> text;
        bool refuse;  // no file-load task could be started
        bool pictureUsable;
        bool textsUsable;
    };
    std::vector<uint8_t> outside = Picture(0x40);
    outside[7] = 0xF0;  // entry 0 begins past the file
    std::vector<uint8_t> badText = game::text::testing::TextTableBytes(1, {"X\nY"});
    badText[8] = 0xFF;  // the first text starts past the table
    const Case cases[] = {
        {"a good pair", Picture(0x40), game::text::testing::TextTableBytes(1, {"a", "b", "c", "d", "e\nf"}), false,
         true, true},
        {"a picture entry outside its file", outside, game::text::testing::TextTableBytes(1, {"a", "b", "c", "d", "e"}),
         false, false, true},
        {"a text table whose text lies outside it", Picture(0x40), badText, false, true, false},
        {"loads that could not start", Picture(0x40), game::text::testing::TextTableBytes(1, {"a"}), true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files_[40] = c.picture;
        files_[901] = c.text;
        refuseSpawns_ = c.refuse;
        loads_.clear();
        const size_t textures = texture_.callCount();
        std::memset(HostPtr(arena_), 0, 3 * 2048);
        Spawn();
        Frame();
        ArriveAll();
        Frame();
        ASSERT_EQ(State(), kCharacterPresentationPlaying) << "the presentation runs on";
        EXPECT_EQ(texture_.callCount() - textures, c.pictureUsable ? 1u : 0u);
        EXPECT_EQ(GuestAddress{P().holders[0]} != 0, c.pictureUsable);
        EXPECT_EQ(Load32(P().lineArea + 12) != 0, c.textsUsable) << "text 5's first slot";
        for (int i = 0; i < 18; ++i) Frame();
        EXPECT_EQ(IsCharacterPresentationFinished(), 1);
        node_->command = framework::kTaskCommandEnd;
        Frame();
        EXPECT_TRUE(framework::IsFreeTask(node_));
    }
}

TEST_F(CharacterPresentationTest, EndingItReleasesThePictureAndTheTimelineOnce) {
    StartPlaying();
    const GuestPtr<TaskNode> timeline(GuestAddress{P().timeline});
    const GuestAddress holder = P().holders[0];
    for (int i = 0; i < 3; ++i) Frame();
    node_->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node_));
    EXPECT_TRUE(framework::IsFreeTask(timeline));
    EXPECT_EQ(stop_.callCount(), 1u);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), holder);
    EXPECT_EQ(delete_.callCount(), 1u);
    EXPECT_EQ(IsCharacterPresentationSkippable(), 0);
    EXPECT_EQ(IsCharacterPresentationFinished(), 0);
    EXPECT_EQ(LiveTasks(), 0);
}

}  // namespace
