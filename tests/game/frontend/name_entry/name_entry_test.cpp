// The ranking name entry: the submission to each mode's table, the prompt and
// its blink, the selector's wraps and repeat, the timer, delete, the default
// names, the confirmation, and the name kept within its 20 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fight/motion/pad_input.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class NameEntryTest : public guest::testing::GuestTest {
protected:
    NameEntryTest() {
        f_ = fight::GetFighterRecord(0);
        std::memset(HostPtr(f_.Address()), 0, sizeof(fight::FighterRecord));
        f_->fighterIndex = 0;
        f_->padNumber = 1;
        f_->characterId = 5;
        f_->sideAnchorX = 100.0f;
        f_->hintY = 50.0f;
        for (uint32_t p = 1; p <= 46; ++p) {
            const std::string s = p == 45 ? "<" : p == 46 ? ">" : std::string(1, char('A' + (p - 1) % 26));
            Store32(kNameEntrySelectorTable + 4 * p, PlaceString(s));
        }
        PlaceAt(kNameEntryFirstString, " ");
        Store32(kNameEntryBlanksWord, PlaceString("          "));  // names are filled out to 10
        PlaceAt(image::kNameEntrySharedDefaultName, "SHARED");
        Store32(flow::kCharacterInfoWordAddress + flow::kCharacterInfoRecordSize * 5, PlaceString("HERO"));
        text_.Invokes([this](uint32_t id, int32_t) { return PlaceString("t" + std::to_string(id)); });
        insert_.Returns(3);
        flow::GetGameState()->gameMode = 1;
    }
    void PlaceAt(GuestAddress at, const std::string& s) { std::memcpy(HostPtr(at), s.c_str(), s.size() + 1); }
    // `s` filled out with blanks to ten characters.
    static std::string Filled(const std::string& s) { return s + std::string(s.size() < 10 ? 10 - s.size() : 0, ' '); }
    GuestPtr<NameEntryBlock> N() { return NameEntryOf(f_.Address()); }
    std::string Name() { return std::string(N()->name, strnlen(N()->name, kNameEntryTextBytes)); }
    GuestAddress PadRecord() { return input::kPadTimeStateAddress + 136 * 1; }
    // One update with the pad's held word and pressed bits.
    int32_t Update(uint32_t held = 0, uint32_t pressed = 0) {
        Store32(PadRecord(), held), Store32(PadRecord() + 4, pressed);
        return UpdateNameEntry(f_.Address());
    }
    void Entering() {
        StartNameEntry(f_.Address());
        N()->state = 1, N()->selector = 1, N()->frames = 0;
    }
    // Moves to `position` by repeated single presses and selects it.
    void Choose(int32_t position) {
        N()->selector = position;
        Update(0, 0x40);
    }

    GuestPtr<fight::FighterRecord> f_;
    FakeRoutine<uint32_t(uint32_t, int32_t)> text_{GUEST_ADDRESS_OF(text::LookupText)};
    FakeRoutine<int32_t(GuestAddress, int32_t, int32_t, int32_t, int32_t, GuestAddress, int32_t, int32_t, int32_t,
                        int32_t)>
        insert_{GUEST_ADDRESS_OF(frontend::InsertRecordEntry)};
    FakeRoutine<int32_t(GuestAddress, int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t,
                        int32_t, int32_t)>
        team_{GUEST_ADDRESS_OF(frontend::SubmitTimeRecord)};
    FakeRoutine<void(GuestAddress, int32_t)> pads_{GUEST_ADDRESS_OF(fight::ApplyPadAssignments)};
    FakeRoutine<void(int32_t)> soundA_{GUEST_ADDRESS_OF(flow::PlayMenuSoundA)};
    FakeRoutine<void(int32_t)> soundB_{GUEST_ADDRESS_OF(flow::PlayMenuSoundB)};
    FakeRoutine<void(int32_t)> soundC_{GUEST_ADDRESS_OF(flow::PlayMenuSoundC)};
    FakeRoutine<uint32_t()> flag_{GUEST_ADDRESS_OF(progress::SetStateFlag1AA)};
    FakeRoutine<void(GuestAddress, uint32_t)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(float, float, GuestAddress, uint32_t, uint32_t, int32_t, GuestAddress, uint32_t, GuestAddress,
                     GuestAddress, int32_t, int32_t)>
        printAt_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<void(float, float, GuestAddress)> styled_{GUEST_ADDRESS_OF(render::DebugPrintAtStyledText)};
};

TEST_F(NameEntryTest, SubmissionTakesEachModesTableAndTheRecordsValues) {
    f_->characterId = 7, f_->appearanceSelector = 2;
    f_->timerMinutes = 3, f_->timerSeconds = 41, f_->timerFrames = 30, f_->timerFramesPerSecond = 60;
    f_->listA.pushCount = 9;
    struct ModeCase {
        int16_t mode;
        int32_t course, flag, table;
    };
    const std::vector<ModeCase> cases = {{1, 0, 0, 0},  {1, 0, 1, 6},  {2, 2, 0, 2},   {2, 3, 0, 3},
                                         {2, 4, 0, 7},  {2, 5, 0, 8},  {2, 6, 0, 9},   {2, 9, 0, 1},
                                         {6, 8, 0, 10}, {6, 9, 0, 11}, {6, 10, 0, 12}, {6, 1, 0, 4}};
    for (const ModeCase& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        flow::GetGameState()->word24 = c.course;
        Store32(kRankingModeFlagWord, uint32_t(c.flag));
        EXPECT_EQ(SubmitRankingResult(f_.Address(), 1), 3) << c.mode << " " << c.course;
        const auto call = insert_.calls().back();
        EXPECT_EQ(std::get<0>(call), frontend::kRecordsBlockAddress);
        EXPECT_EQ(std::get<1>(call), 1) << "filling the record only asks for the rank";
        EXPECT_EQ(std::get<2>(call), c.table) << c.mode << " " << c.course;
        EXPECT_EQ(std::get<3>(call), 7);
        EXPECT_EQ(std::get<4>(call), 2);
        EXPECT_EQ(std::get<5>(call), f_.Address() + kNameEntryNameOffset);
        EXPECT_EQ(std::get<6>(call), 3);
        EXPECT_EQ(std::get<7>(call), 41);
        EXPECT_EQ(std::get<8>(call), 50) << "30 of 60 frames";
        EXPECT_EQ(std::get<9>(call), 9);
    }
    GuestPtr<ResultRecord> r(kResultRecordsAddress);
    EXPECT_EQ(r->gameMode, 6);
    EXPECT_EQ(r->course, 1);
    // The hundredths: 99 on overflow, 0 with no frames per second.
    f_->timerOverflow = 1;
    SubmitRankingResult(f_.Address(), 1);
    EXPECT_EQ(r->hundredths, 99);
    f_->timerOverflow = 0, f_->timerFramesPerSecond = 0;
    SubmitRankingResult(f_.Address(), 1);
    EXPECT_EQ(r->hundredths, 0);
    // Without fill the record is what it was, and the result goes in.
    f_->timerMinutes = 8;
    SubmitRankingResult(f_.Address(), 0);
    EXPECT_EQ(r->minutes, 3);
    EXPECT_EQ(std::get<1>(insert_.calls().back()), 0);
}

TEST_F(NameEntryTest, TeamModeSubmitsTheMembersAndOtherModesHaveNoTable) {
    flow::GetGameState()->gameMode = 4;
    f_->progressTotal = 2;
    f_->teamMembers[0].character = 11, f_->teamMembers[0].entry = 1;
    f_->teamMembers[1].character = 12, f_->teamMembers[1].entry = 0;
    team_.Invokes([](GuestAddress, int32_t, int32_t kind, int32_t n, GuestAddress codes, GuestAddress bytes,
                     GuestAddress, int32_t, int32_t, int32_t) {
        EXPECT_EQ(Load8(codes), 11);
        EXPECT_EQ(Load8(codes + 1), 12);
        EXPECT_EQ(Load8(bytes), 1);
        EXPECT_EQ(n, 2);
        return kind;
    });
    for (int32_t flag : {0, 1}) {
        Store32(kRankingModeFlagWord, uint32_t(flag));
        EXPECT_EQ(SubmitRankingResult(f_.Address(), 1), flag ? 13 : 5);
    }
    for (int16_t mode : {3, 5, 7, 0}) {
        flow::GetGameState()->gameMode = mode;
        EXPECT_EQ(SubmitRankingResult(f_.Address(), 1), 0) << mode;
    }
    EXPECT_EQ(insert_.callCount(), 0u);
    // The controlling player's record stands for fighter 0.
    flow::GetGameState()->gameMode = 1;
    flow::GetGameState()->controllingPlayer = f_.Address();
    EXPECT_EQ(SubmitRankingResult(0, 1), 3);
}

TEST_F(NameEntryTest, StartArmsTheEntryWithTheRankCappedAtTwenty) {
    insert_.Returns(25);
    f_->nameEntryState = 0;
    StartNameEntry(f_.Address());
    EXPECT_EQ(f_->nameEntryState, 1);
    EXPECT_EQ(N()->shownRank, 20);
    EXPECT_EQ(N()->characterId, 5);
    EXPECT_EQ(N()->secondsLeft, 99);
    EXPECT_EQ(N()->framesToSecond, 60);
    EXPECT_EQ(flag_.callCount(), 1u);
    f_->nameEntryState = 0;
    insert_.Returns(-1);
    StartNameEntry(f_.Address());
    EXPECT_EQ(f_->nameEntryState, 0) << "a result that does not rank arms nothing";
    EXPECT_EQ(flag_.callCount(), 1u);
    EXPECT_EQ(UpdateNameEntry(f_.Address()), 0);
}

TEST_F(NameEntryTest, PromptLasts129FramesAndBlinksByMode) {
    for (int32_t mode : {11, 3}) {
        flow::GetModeControl()->currentMode = mode;
        StartNameEntry(f_.Address());
        const size_t before = styled_.callCount();
        std::vector<int> shown;
        for (int i = 0; i < 129; ++i) {
            const size_t n = styled_.callCount();
            EXPECT_EQ(Update(), 1);
            shown.push_back(styled_.callCount() > n ? 1 : 0);
            ASSERT_EQ(N()->state, 0) << i;
        }
        const int blink = mode == 11 ? 8 : 16;
        for (int i = 0; i < 129; ++i) EXPECT_EQ(shown[size_t(i)], (i & blink) ? 1 : 0) << mode << " " << i;
        EXPECT_GT(styled_.callCount(), before);
        Update();
        EXPECT_EQ(N()->state, 1);
        EXPECT_EQ(N()->selector, 1);
    }
}

TEST_F(NameEntryTest, KindTwoLineIsFormattedBoundedWithTheModeNameAsAnArgument) {
    // Phase bytes: entry word 1, phases 0..3 all kind 2.
    for (uint32_t i = 0; i < 4; ++i) Store8(kNameEntryMessageKinds + 4 + i, 2);
    PlaceAt(kNameEntryModeLineFormat, "%s / %s");
    text_.Invokes(
        [this](uint32_t id, int32_t) { return PlaceString(id == 0x01000002 ? "MODE%s%n" : "t" + std::to_string(id)); });
    StartNameEntry(f_.Address());
    N()->frames = 16;
    Update();
    ASSERT_EQ(styled_.callCount(), 1u);
    const GuestAddress line = std::get<2>(styled_.calls()[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(line))), "MODE%s%n / t117440630");
}

TEST_F(NameEntryTest, SelectorWrapsAndAFullNameOnlyReachesDeleteAndEnd) {
    Entering();
    struct Wrap {
        int32_t length, from;
        uint32_t press;
        int32_t to;
    };
    for (const Wrap& w : {Wrap{0, 0, 0x1000, 46}, Wrap{0, 46, 0x2000, 0}, Wrap{0, 5, 0x2000, 6},
                          Wrap{10, 45, 0x1000, 46}, Wrap{10, 46, 0x2000, 45}}) {
        N()->length = w.length, N()->selector = w.from;
        Update(0, w.press);
        EXPECT_EQ(N()->selector, w.to) << w.length << " " << w.from;
    }
    EXPECT_EQ(soundC_.callCount(), 5u);
}

TEST_F(NameEntryTest, AHeldDirectionRepeatsOnItsSixteenthFrameThenEverySix) {
    Entering();
    std::vector<int> moved;
    for (int frame = 0; frame < 34; ++frame) {
        const int32_t before = N()->selector;
        Update(0x2000, frame == 0 ? 0x2000 : 0);
        if (N()->selector != before) moved.push_back(frame);
    }
    EXPECT_EQ(moved, (std::vector<int>{0, 15, 21, 27, 33}));
}

TEST_F(NameEntryTest, TypingDeletingAndConfirming) {
    Entering();
    Choose(3);  // 'C'
    EXPECT_EQ(N()->selector, 1) << "the selector returns to 1";
    Choose(8);  // 'H'
    EXPECT_EQ(Name(), "CH");
    EXPECT_EQ(N()->length, 2);
    Update(0, 0x20);  // delete
    EXPECT_EQ(Name(), "C");
    EXPECT_EQ(N()->length, 1);
    EXPECT_EQ(soundB_.callCount(), 1u);
    Choose(46);
    EXPECT_EQ(N()->state, 2);
    EXPECT_EQ(Name(), Filled("C")) << "filled out with the blanks for its length";
    EXPECT_EQ(N()->confirmedEntry, 1);
    EXPECT_EQ(insert_.callCount(), 2u) << "submitted again with the name";
    // Shown for 241 frames, blinking on bit 4.
    int shown = 0, expected = 0;
    for (int frames = 1; frames <= 240; ++frames) {
        const size_t n = printAt_.callCount();
        ASSERT_EQ(Update(), -1) << frames;
        shown += printAt_.callCount() > n;
        expected += (frames & 16) != 0;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Update(), 0) << "the entry ends after 241 frames";
}

TEST_F(NameEntryTest, RejectedBlankAndUnknownCharactersTakeADefaultName) {
    struct DefaultCase {
        int16_t character;
        const char* typed;
        std::string name;
    };
    for (const DefaultCase& c : {DefaultCase{5, "", Filled("HERO")}, DefaultCase{5, "AAAA", Filled("HERO")},
                                 DefaultCase{2, "", Filled("SHARED")}, DefaultCase{40, "", Filled("SHARED")},
                                 DefaultCase{-3, "", Filled("SHARED")}, DefaultCase{5, "AB", Filled("AB")}}) {
        f_->characterId = c.character;
        Entering();
        for (const char* p = c.typed; *p; ++p) Choose(*p - 'A' + 1);
        Update(0, 0x8000);
        EXPECT_EQ(N()->state, 2);
        EXPECT_EQ(Name(), c.name) << c.character << " '" << c.typed << "'";
    }
}

TEST_F(NameEntryTest, TheTimerRunningOutConfirmsTheName) {
    Entering();
    Choose(2);
    N()->secondsLeft = 1, N()->framesToSecond = 0;
    Update();
    EXPECT_EQ(N()->secondsLeft, 0);
    EXPECT_EQ(N()->state, 1);
    for (int i = 0; i < 60; ++i) Update();
    EXPECT_EQ(N()->state, 1);
    Update();
    EXPECT_EQ(N()->state, 2) << "the 99-second timer confirms at zero";
    EXPECT_EQ(Name(), Filled("B"));
}

TEST_F(NameEntryTest, TheNameStaysWithinItsTwentyBytesAndKeepsDoubleByteCharactersWhole) {
    // Three-byte selector strings: six fit in 19 bytes, the seventh is refused.
    Store32(kNameEntrySelectorTable + 4 * 1, PlaceString("XYZ"));
    f_->word4BDC = 0x5A5A5A5A;
    Entering();
    for (int i = 0; i < 10; ++i) Choose(1);
    EXPECT_EQ(N()->length, 6);
    EXPECT_EQ(Name(), "XYZXYZXYZXYZXYZXYZ");
    Update(0, 0x8000);
    EXPECT_EQ(Name(), "XYZXYZXYZXYZXYZXYZ ") << "of the four blanks one fits";
    EXPECT_EQ(f_->word4BDC, 0x5A5A5A5A) << "the field after the name is untouched";
    // A double-byte default name is cut between characters, never inside one.
    Store32(flow::kCharacterInfoWordAddress + flow::kCharacterInfoRecordSize * 5,
            PlaceString("\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1\x82\xB3"));
    Entering();
    Update(0, 0x8000);
    EXPECT_EQ(Name().size(), 18u) << "nine of the eleven characters fit";
    EXPECT_EQ(uint8_t(N()->name[16]), 0x82);
    // Delete takes a whole double-byte character.
    N()->state = 1, N()->length = 9;
    Update(0, 0x20);
    EXPECT_EQ(Name().size(), 16u);
}

}  // namespace
}  // namespace game::frontend

namespace game::frontend {
namespace {

void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }
constexpr GuestAddress kTextWord = 0x20000010;
void AnswerText(guest::GuestContext& context, uint8_t*) { context.r3 = Load32(kTextWord); }

// 600 frames of a name entry (the prompt, then the selector moving, typing
// and deleting, the entry line printed through the real debug text layer)
// allocate nothing on the host.
class NameEntryAllocationTest : public guest::testing::GuestTest {};

TEST_F(NameEntryAllocationTest, SixHundredFramesAllocateNothing) {
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
    std::memset(HostPtr(f.Address()), 0, sizeof(fight::FighterRecord));
    f->padNumber = 0, f->characterId = 5;
    for (uint32_t p = 1; p <= 46; ++p) Store32(kNameEntrySelectorTable + 4 * p, PlaceString("A"));
    Store32(kNameEntryBlanksWord, PlaceString("          "));
    Store32(kTextWord, PlaceString("text"));
    flow::GetGameState()->gameMode = 1;
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    };
    std::vector<Swap> swaps;
    for (GuestAddress at : {GUEST_ADDRESS_OF(fight::ApplyPadAssignments), GUEST_ADDRESS_OF(flow::PlayMenuSoundA),
                            GUEST_ADDRESS_OF(flow::PlayMenuSoundB), GUEST_ADDRESS_OF(flow::PlayMenuSoundC),
                            GUEST_ADDRESS_OF(frontend::InsertRecordEntry), GUEST_ADDRESS_OF(progress::SetStateFlag1AA)})
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, &AnswerZero)});
    swaps.push_back({GUEST_ADDRESS_OF(text::LookupText),
                     zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &AnswerText)});
    StartNameEntry(f.Address());
    ASSERT_EQ(f->nameEntryState, 1);
    // Right, type, right, type, delete, delete: the name never fills and End is never chosen.
    const uint32_t presses[6] = {0x2000, 0x40, 0x2000, 0x40, 0x20, 0x20};
    UpdateNameEntry(f.Address());
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) {
        Store32(input::kPadTimeStateAddress + 4, frame % 5 == 0 ? presses[(frame / 5) % 6] : 0u);
        UpdateNameEntry(f.Address());
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    for (const Swap& s : swaps) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(NameEntryOf(f.Address())->state, 1);
    EXPECT_GE(NameEntryOf(f.Address())->length, 0);
}

}  // namespace
}  // namespace game::frontend

namespace game::frontend {
namespace {

// A team result through the real team table: ranked on the first submission,
// named by the one after the confirmation.
class NameEntryTeamTableTest : public guest::testing::GuestTest {
protected:
    FakeRoutine<uint32_t(uint32_t, int32_t)> text_{GUEST_ADDRESS_OF(text::LookupText)};
    FakeRoutine<void(GuestAddress, int32_t)> pads_{GUEST_ADDRESS_OF(fight::ApplyPadAssignments)};
    FakeRoutine<uint32_t()> flag_{GUEST_ADDRESS_OF(progress::SetStateFlag1AA)};
};

TEST_F(NameEntryTeamTableTest, TheTeamResultIsRankedAndThenNamed) {
    GuestPtr<frontend::RecordsBlock> block(frontend::kRecordsBlockAddress);
    const GuestAddress table = frontend::GetRecordTable(block, 5);
    ASSERT_NE(table, 0u);
    for (int i = 0; i < 21; ++i) {  // an empty team table
        GuestPtr<frontend::RecordEntry> e(table + 28 * uint32_t(i));
        e->members[0] = e->members[1] = e->members[2] = 0xFF;
        e->minutes = 20;
    }
    text_.Invokes([this](uint32_t, int32_t) { return PlaceString("t"); });
    Store32(kNameEntrySelectorTable + 4, PlaceString("K"));
    Store32(kNameEntryBlanksWord, PlaceString("          "));
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
    std::memset(HostPtr(f.Address()), 0, sizeof(fight::FighterRecord));
    flow::GetGameState()->gameMode = 4;
    Store32(kRankingModeFlagWord, 0);
    f->progressTotal = 1;
    f->timerMinutes = 2, f->timerSeconds = 30, f->timerFramesPerSecond = 60;
    StartNameEntry(f.Address());
    ASSERT_EQ(f->nameEntryState, 1);
    EXPECT_EQ(NameEntryOf(f.Address())->shownRank, 0);
    const GuestPtr<frontend::RecordEntry> first(table);
    EXPECT_EQ(first->minutes, 20);
    EXPECT_EQ(first->members[0], 0xFF) << "the start only asks for the rank";
    NameEntryOf(f.Address())->state = 1;
    NameEntryOf(f.Address())->selector = 1;
    Store32(input::kPadTimeStateAddress + 4, 0x40);
    UpdateNameEntry(f.Address());
    Store32(input::kPadTimeStateAddress + 4, 0x8000);
    UpdateNameEntry(f.Address());
    EXPECT_EQ(NameEntryOf(f.Address())->state, 2);
    EXPECT_EQ(first->minutes, 2);
    EXPECT_EQ(first->seconds, 30);
    EXPECT_EQ(std::string(first->name), "K         ") << "placed with the confirmed name";
    EXPECT_EQ(GuestPtr<frontend::RecordEntry>(table + 28)->minutes, 20) << "the result is in the table once";
    EXPECT_EQ(GuestPtr<frontend::RecordEntry>(table + 28)->members[0], 0xFF);
}

}  // namespace
}  // namespace game::frontend
