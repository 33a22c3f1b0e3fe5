// Opponent selection of the single-player modes: the mode dispatch, course
// rules of mode 1, the character and entry pickers with their cooldowns and
// draw bounds, and the mode 6 step tables.
#include <set>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/match_rules/opponent_rules.h"
#include "game/fight/match_rules/item_rules.h"
#include "game/fight/match_rules/team_rules.h"
#include "game/fight/match_rules/stage_rules.h"
#include "game/framework/random.h"
#include "game/platform/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::PlaceCharacterInfo;
using game::fight::testing::SetCharacterAvailability;
using guest::testing::FakeRoutine;

namespace {

constexpr uint16_t kUntouched = 0x5A5A;

class OpponentRulesTest : public FighterTest {
protected:
    OpponentRulesTest() {
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(kCharacterDrawRangeAddress, 33.0f);
        StoreFloat(kCooldownDrawRangeAddress, 10.0f);
        StoreFloat(kForcedEntryChanceAddress, 0.25f);
        StoreFloat(kKeepAvoidedEntryChanceAddress, 0.5f);
        game().controllingPlayer = f0.Address();
        game().opponentFighter = f1.Address();
        f1->requestedCharacter = -1;
        for (int32_t id = 0; id < kSelectableCharacters; ++id) SetCharacterAvailability(id, 0);
        framework::MersenneTwisterSeed(1234);
    }
    ~OpponentRulesTest() override { progress::g_unlockImageData = {}; }

    static flow::GameState& game() { return *flow::GetGameState(); }
    static SelectionTables& tables() { return *GetSelectionTables(); }

    // Characters that pass availability, each with `entries` entries.
    void Offer(std::initializer_list<int32_t> ids, int16_t entries = 2) {
        for (int32_t id : ids) {
            SetCharacterAvailability(id, 1);
            progress::SetCharacterUnlockStatus(id, 3);
            PlaceCharacterInfo(id, entries);
        }
    }

    std::set<int32_t> Picks(int32_t avoid, int n = 200) {
        std::set<int32_t> seen;
        for (int i = 0; i < n; ++i) seen.insert(PickRandomCharacter(avoid, 0));
        return seen;
    }
};

// ---- the mode dispatch ---------------------------------------------------------------------

TEST_F(OpponentRulesTest, ModesWithoutARuleAnswerMinusOneAndLeaveTheEntry) {
    const GuestAddress entry = Alloc(2);
    for (int16_t mode : {3, 7, 9, 12, 14, 15}) {
        SCOPED_TRACE(mode);
        game().gameMode = mode;
        Store16(entry, kUntouched);
        EXPECT_EQ(ResolveRandomSelections(entry), -1);
        EXPECT_EQ(Load16(entry), kUntouched);
    }
}

TEST_F(OpponentRulesTest, DrawingModesPickACharacterAndAnEntry) {
    Offer({4});
    f0->characterId = 9;
    const GuestAddress entry = Alloc(2);
    for (int16_t mode : {5, 8, 10, 11, 13, 16, 17}) {
        SCOPED_TRACE(mode);
        game().gameMode = mode;
        Store16(entry, kUntouched);
        EXPECT_EQ(ResolveRandomSelections(entry), 4);
        EXPECT_LT(static_cast<int16_t>(Load16(entry)), 2);
        EXPECT_EQ(ResolveRandomSelections(0), 4);  // no entry address: the character only
    }
}

TEST_F(OpponentRulesTest, ModeTwoFollowsTheCourseStep) {
    const GuestAddress steps = Alloc(12);
    const uint8_t opponents[] = {7, 11, 13};
    for (uint32_t i = 0; i < 3; ++i) Store8(steps + 4 * i, opponents[i]);
    GuestPtr<CourseRecord> course(kCourseRecordTableAddress + 12 * 3);
    course->stepCount = 3;
    course->stepList = steps;
    game().gameMode = 2;
    game().word24 = 3;
    game().word204 = 2;
    EXPECT_EQ(ResolveRandomSelections(0), 11);
    game().word204 = 4;  // past the course's steps
    EXPECT_EQ(ResolveRandomSelections(0), -1);
}

TEST_F(OpponentRulesTest, ModeFourTakesTheDrawnTeamsFirstMember) {
    // One team in the basic table: 12, 13, 14; character 12 has one entry.
    GuestPtr<TeamRecord> team(kTeamTableAddress);
    team->members[0] = 12;
    team->members[1] = 13;
    team->members[2] = 14;
    GuestPtr<TeamRecord>(kTeamTableAddress + 8)->members[0] = -1;
    Store16(kTeamPickTableAddress + 2, 0xFFFF);
    PlaceCharacterInfo(12, 1);
    game().gameMode = 4;
    game().word204 = 1;
    const GuestAddress entry = Alloc(2);
    Store16(entry, kUntouched);
    EXPECT_EQ(ResolveRandomSelections(entry), 12);
    EXPECT_EQ(Load16(entry), 0);
    EXPECT_EQ(f1->teamMembers[0].character, 12);
    EXPECT_EQ(f1->teamMembers[2].character, 14);
}

TEST_F(OpponentRulesTest, ModeSixScriptedOrDrawnOpponent) {
    Offer({8});
    game().gameMode = 6;
    game().word24 = 2;
    game().word204 = 3;
    GuestPtr<Mode6StepEntry> step(kMode6StepTableAddress + 8 * 3);
    step->opponent = 21;
    EXPECT_EQ(ResolveRandomSelections(0), 21);
    step->opponent = -2;
    EXPECT_EQ(ResolveRandomSelections(0), 8);
}

// ---- mode 1's course ----------------------------------------------------------------------

class CourseRulesTest : public OpponentRulesTest {
protected:
    CourseRulesTest() {
        game().gameMode = 1;
        f0->characterId = 3;
        info_ = PlaceCharacterInfo(3, 2);
        info_->courseStep7Character = 14;
        f0->link7C = GuestPtr<FighterLinkRecord>(info_.Address());
        for (int32_t k = 0; k < kCourseSteps; ++k) tables().coursePickTable[k] = -1;
        // Sentinel rows: the basic rows hold 20 + row, the extended ones 26 - row.
        for (uint32_t row = 0; row < 6; ++row)
            for (uint32_t i = 0; i < kCourseCandidateRowLength; ++i) {
                Store8(kCourseCandidateRowsAddress + 9 * row + i, static_cast<uint8_t>(i == 0 ? 20 + row : 0xFF));
                Store8(kCourseCandidateRowsExtendedAddress + 9 * row + i,
                       static_cast<uint8_t>(i == 0 ? 26 - row : 0xFF));
            }
    }
    GuestPtr<CharacterInfoRecord> info_;
};

TEST_F(CourseRulesTest, StepsSevenAndLaterAreScripted) {
    struct Case {
        int32_t step;
        int16_t stepSeven;
        int32_t expected;
    } cases[] = {{7, 14, 14}, {7, 3, 3}, {8, 14, 19}, {12, 14, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        info_->courseStep7Character = c.stepSeven;
        game().word204 = c.step;
        const int16_t before = tables().opponentPickCount[c.expected];
        EXPECT_EQ(ResolveRandomSelections(0), c.expected);
        EXPECT_EQ(tables().coursePickTable[c.step], c.expected);
        EXPECT_EQ(tables().opponentPickCount[c.expected], before + 1);
    }
}

TEST_F(CourseRulesTest, DrawsFromTheStepsRowAndRemembersIt) {
    for (int32_t id : {22, 24}) Offer({id});
    game().word204 = 3;  // row 2: 22 basic, 24 extended
    EXPECT_EQ(ResolveRandomSelections(0), 22);
    EXPECT_EQ(tables().coursePickTable[3], 22);
    EXPECT_EQ(tables().opponentPickCount[22], 1);
    // A replayed step meets the same opponent, whatever the row holds now.
    game().modeSetB = 1;
    EXPECT_EQ(ResolveRandomSelections(0), 22);
    EXPECT_EQ(tables().opponentPickCount[22], 2);
    // A remembered pick equal to the player's character draws anew (the extended row).
    tables().coursePickTable[3] = 3;
    EXPECT_EQ(ResolveRandomSelections(0), 24);
}

TEST_F(CourseRulesTest, AnEmptyRowFallsBackToTheRandomPickOtherThanStepSeven) {
    Offer({14, 5});  // 14 is the step-7 character; the row's 21 is unavailable
    game().word204 = 2;
    for (int i = 0; i < 20; ++i) {
        tables().coursePickTable[2] = -1;
        tables().opponentPickCount[5] = 0;
        EXPECT_EQ(ResolveRandomSelections(0), 5);
    }
    // Nothing but the step-7 character left: a bounded search, then none.
    SetCharacterAvailability(5, 0);
    tables().coursePickTable[2] = -1;
    EXPECT_EQ(ResolveRandomSelections(0), -1);
    EXPECT_EQ(tables().coursePickTable[2], -1);
}

// ---- the character picker -----------------------------------------------------------------

TEST_F(OpponentRulesTest, NeverNineteenAndTheAvoidedIdOnlyInModeSixAfterStepOne) {
    Offer({4, 5, 19});
    game().modeSetB = 1;
    struct Case {
        int16_t mode;
        int16_t subMode;
        bool avoidedSeen;
    } cases[] = {{5, 2, false}, {6, 1, false}, {6, 2, true}, {1, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " sub-mode " << c.subMode);
        game().gameMode = c.mode;
        game().boutNumber = c.subMode;
        for (int32_t id = 0; id < kSelectableCharacters; ++id) tables().characterCooldown[id] = 0;
        std::set<int32_t> seen;
        for (int i = 0; i < 100; ++i) {
            tables().opponentPickCount[4] = 0;
            tables().opponentPickCount[5] = 0;
            seen.insert(PickRandomCharacter(5, 0));
        }
        EXPECT_EQ(seen.count(19), 0u);
        EXPECT_EQ(seen.count(5) != 0, c.avoidedSeen);
        EXPECT_EQ(seen.count(4), 1u);
    }
}

TEST_F(OpponentRulesTest, BasicSetsAndModeRulesByMode) {
    Offer({2, 6, 25, 27, 28, 29, 30, 31, 32});
    struct Case {
        int16_t mode;
        int32_t extended;
        std::set<int32_t> expected;
    } cases[] = {
        {1, 0, {27}},
        {1, 1, {2, 6, 25, 27, 28, 29, 30, 31, 32}},
        {6, 0, {27}},
        {6, 1, {2, 6, 27, 30, 31, 32}},
        {5, 0, {2, 6, 25, 27, 28, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " extended " << c.extended);
        game().gameMode = c.mode;
        game().modeSetB = c.extended;
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i) {
            for (int32_t id = 0; id < kSelectableCharacters; ++id) tables().opponentPickCount[id] = 0;
            seen.insert(PickRandomCharacter(-1, 0));
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(OpponentRulesTest, CooldownIsSetOnAPickAndFallsEveryCall) {
    Offer({4, 7});
    game().gameMode = 5;
    tables().characterCooldown[7] = 3;
    tables().characterCooldown[9] = 0;
    const int32_t r = PickRandomCharacter(-1, 0);
    EXPECT_EQ(tables().characterCooldown[r], 10);
    EXPECT_EQ(tables().opponentPickCount[r], 1);
    if (r == 4) {
        EXPECT_EQ(tables().characterCooldown[7], 2);
    }
    EXPECT_EQ(tables().characterCooldown[9], 0);
    tables().opponentPickCount[4] = 0x7FFF;
    tables().characterCooldown[4] = 0;
    tables().characterCooldown[7] = 0;
    SetCharacterAvailability(7, 0);
    EXPECT_EQ(PickRandomCharacter(-1, 0), 4);
    EXPECT_EQ(tables().opponentPickCount[4], 0x7FFF);  // the count stops there
}

TEST_F(OpponentRulesTest, FiltersOnTheInfoKindAndColumnFour) {
    Offer({4, 5});
    PlaceCharacterInfo(5, 2, 1);
    game().gameMode = 5;
    EXPECT_EQ(Picks(-1), (std::set<int32_t>{4, 5}));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(PickRandomCharacter(-1, 1), 4);
        EXPECT_EQ(PickRandomCharacter(-1, 2), 5);
    }
    EXPECT_EQ(IsCharacterInFilter(4, 0), 1);
    EXPECT_EQ(IsCharacterInFilter(4, 7), 1);
    EXPECT_EQ(IsCharacterInFilter(40, 1), 0);  // no record
    SetCharacterAvailability(4, 0);
    EXPECT_EQ(IsCharacterInFilter(4, 3), 0);
}

// The drawn range reaches past id 32: such draws are refused before any table
// is read (the plain rule "accept r > 32" let them through).
TEST_F(OpponentRulesTest, DrawsPastTheLastIdAreRefused) {
    StoreFloat(kCharacterDrawRangeAddress, 64.0f);
    Offer({3});
    const GuestAddress after = kSelectionTablesAddress + offsetof(SelectionTables, pad_042);
    for (uint32_t i = 0; i < 6; ++i) Store8(after + i, 0xA5);
    // (Ids 30..32 pass the availability test as they stand; these mode rules refuse them.)
    for (int16_t mode : {1, 5, 6}) {
        game().gameMode = mode;
        game().modeSetB = 0;
        for (int i = 0; i < 100; ++i) {
            tables().opponentPickCount[3] = 0;
            EXPECT_EQ(PickRandomCharacter(-1, 0), 3);
        }
    }
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Load8(after + i), 0xA5);
}

// Tables with nothing acceptable: each draw loop stops at its bound.
TEST_F(OpponentRulesTest, CharacterDrawBoundAndItsFallback) {
    game().gameMode = 5;
    // Nothing available at all: none.
    EXPECT_EQ(PickRandomCharacter(-1, 0), -1);
    // One character whose cooldown never lets a draw through (cooldown draws of
    // range 0): the first acceptable id, the cooldown ignored.
    Offer({4, 9});
    StoreFloat(kCooldownDrawRangeAddress, 0.0f);
    tables().characterCooldown[4] = 10;
    tables().characterCooldown[9] = 10;
    EXPECT_EQ(PickRandomCharacter(-1, 0), 4);
    EXPECT_EQ(tables().characterCooldown[4], 10);
    // Mode 1 with every candidate already met: the counts are ignored too.
    game().gameMode = 1;
    game().modeSetB = 1;
    StoreFloat(kCooldownDrawRangeAddress, 10.0f);
    for (int32_t id : {4, 9, 30, 31, 32}) tables().opponentPickCount[id] = 1;
    EXPECT_EQ(PickRandomCharacter(4, 0), 9);
}

TEST_F(OpponentRulesTest, SameSeedSameSelections) {
    Offer({1, 4, 5, 8, 11, 12, 20}, 3);
    game().gameMode = 5;
    f0->characterId = 4;
    auto run = [this] {
        framework::MersenneTwisterSeed(77);
        for (int32_t id = 0; id < kSelectableCharacters; ++id) tables().characterCooldown[id] = 0;
        std::vector<int32_t> out;
        const GuestAddress entry = Alloc(2);
        for (int i = 0; i < 40; ++i) {
            out.push_back(ResolveRandomSelections(entry));
            out.push_back(static_cast<int16_t>(Load16(entry)));
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}

// ---- the entry picker ---------------------------------------------------------------------

TEST_F(OpponentRulesTest, EntryRules) {
    PlaceCharacterInfo(5, 3);
    PlaceCharacterInfo(6, 3);
    progress::SetEntryStatusByIndex(5, 2, 3);
    progress::SetEntryStatusByIndex(6, 2, 3);
    struct Case {
        int32_t extended;
        int16_t mode;
        int32_t player;
        int32_t avoid;
        int32_t preset;
        std::set<int32_t> expected;
    } cases[] = {
        {0, 5, 9, -1, -1, {0, 1}},     // basic: entries 0 and 1 only, entry 2 never forced
        {1, 5, 9, -1, -1, {0, 1, 2}},  // extended: all three
        {0, 5, 5, 1, -1, {0}},         // the same character never shares the player's entry
        {0, 5, 5, 1, 1, {0}},          // not even through a preset
        {1, 5, 5, 0, 2, {2}},          // a preset other than the avoided entry stands
        {0, 5, 9, 1, 0, {0}},          // another character: the preset stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "extended " << c.extended << " player " << c.player << " avoid " << c.avoid
                                          << " preset " << c.preset);
        game().modeSetB = c.extended;
        game().gameMode = c.mode;
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) seen.insert(PickRandomAllowedEntry(c.player, c.avoid, 5, c.preset));
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_EQ(PickRandomAllowedEntry(3, -1, 19, 1), 0);  // the borrowing character
}

TEST_F(OpponentRulesTest, ExtendedModeTwoForcesEntryTwoOnTheFirstDraw) {
    PlaceCharacterInfo(5, 3);
    progress::SetEntryStatusByIndex(5, 2, 3);
    game().modeSetB = 1;
    game().gameMode = 2;
    f1->requestedCharacter = 5;
    f1->requestedEntry = 0;  // the opponent's request is dropped with the forced entry
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickRandomAllowedEntry(9, 2, 5, -1), 2);
}

TEST_F(OpponentRulesTest, TheOpponentsRequestIsThePreset) {
    PlaceCharacterInfo(5, 2);
    f1->requestedCharacter = 5;
    f1->requestedEntry = 1;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickRandomAllowedEntry(9, -1, 5, -1), 1);
    f1->requestedEntry = 2;  // past the unlocked entries: not a preset
    std::set<int32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(PickRandomAllowedEntry(9, -1, 5, -1));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

// Both players on a character with one unlocked entry: the draw loop stops at
// its bound and answers entry 0, the only one there is.
TEST_F(OpponentRulesTest, EntryDrawBoundAndItsFallback) {
    PlaceCharacterInfo(5, 1);
    EXPECT_EQ(PickRandomAllowedEntry(5, 0, 5, -1), 0);
    // Two entries, the second never drawn past the keep chance of 1.0 on the
    // other character: entry 0 is the first unlocked one.
    PlaceCharacterInfo(6, 2);
    StoreFloat(kKeepAvoidedEntryChanceAddress, 2.0f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickRandomAllowedEntry(9, 1, 6, -1), 0);
    // No unlocked entry at all.
    EXPECT_EQ(PickRandomAllowedEntry(9, -1, 40, -1), 0);
}

// ---- mode 6 step tables -------------------------------------------------------------------

TEST_F(OpponentRulesTest, ModeSixStepTablesFoldLongCourses) {
    struct Case {
        int32_t course;
        int32_t step;
        GuestAddress expected;
    } cases[] = {
        {9, 121, kMode6StepTableCourse9Address + 8 * 91}, {9, 150, kMode6StepTableCourse9Address + 8 * 120},
        {9, 151, kMode6StepTableCourse9Address + 8 * 91}, {9, 120, kMode6StepTableCourse9Address + 8 * 120},
        {8, 181, kMode6StepTableCourse8Address + 8 * 91}, {10, 5, kMode6StepTableCourse10Address + 8 * 5},
        {3, 150, kMode6StepTableAddress + 8 * 150},
    };
    for (const Case& c : cases) {
        game().word24 = c.course;
        EXPECT_EQ(GetMode6StepEntry(c.step).Address(), c.expected) << c.course << " " << c.step;
    }
}

// ---- items and borrowed characters --------------------------------------------------------

class BorrowRulesTest : public OpponentRulesTest {
protected:
    BorrowRulesTest() {
        StoreFloat(kItemDrawRangeAddress, 8.0f);
        game().modeSetB = 1;
        game().gameMode = 5;
    }
    static uint8_t Cooldown(int side, int id) { return Load8(kBorrowCooldownAddress + 33 * side + id); }
    static void FirePair(int pair) {
        Store32(game::fight::kPlayerSetupTableAddress, 0x1u);
        GetPlayerSetupTable()->entries[0].*kOptionPairWords[pair] = 0x1u;
    }
};

TEST_F(BorrowRulesTest, WithTheBasicSetsEveryItemIsOne) {
    game().modeSetB = 0;
    EXPECT_EQ(PickRandomByStatus(4, 6, 1), 1);
    EXPECT_EQ(SelectEntriesForMode(4), 1);
    EXPECT_EQ(GetCourseStepItem(1), 1);
    for (int16_t character : {19, 24, 7}) {
        f0->characterId = character;
        f0->short8C = 5;
        ChooseFighterItem(f0.Address());
        EXPECT_EQ(f0->short8C, 1) << character;
    }
}

TEST_F(BorrowRulesTest, ItemDrawsSkipItemOneAndLockedItems) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(PickRandomByStatus(4, 6, 1));
    EXPECT_EQ(seen.count(1), 0u);
    EXPECT_EQ(seen.count(2) + seen.count(3), 2u);
    // A draw that only ever meets the excluded item: the bound, then the
    // lowest allowed item.
    StoreFloat(kItemDrawRangeAddress, 0.0f);
    EXPECT_EQ(PickRandomByStatus(4, 6, 1), 2);
    EXPECT_EQ(PickRandomByStatus(4, 0, 1), 1);
}

TEST_F(BorrowRulesTest, ItemsByMode) {
    const GuestAddress steps = Alloc(8);
    Store8(steps + 1, 7);
    Store8(steps + 5, 9);
    GuestPtr<CourseRecord> course(kCourseRecordTableAddress + 12 * 2);
    course->stepCount = 2;
    course->stepList = steps;
    game().word24 = 2;
    game().word204 = 2;
    game().gameMode = 2;
    EXPECT_EQ(SelectEntriesForMode(4), 9);
    EXPECT_EQ(GetCourseStepItem(1), 7);
    EXPECT_EQ(GetCourseStepItem(3), 1);  // past the course
    game().gameMode = 6;
    EXPECT_EQ(SelectEntriesForMode(4), 1);
    // Character 19's item in mode 2 follows the course.
    struct Case {
        int32_t course;
        int32_t item;
    } cases[] = {{4, 3}, {5, 4}, {6, 6}, {7, 1}};
    game().gameMode = 2;
    for (const Case& c : cases) {
        game().word24 = c.course;
        EXPECT_EQ(ChooseItemForCharacter19(), c.item) << c.course;
    }
    // Mode 14: the later option pair overrides.
    game().gameMode = 14;
    EXPECT_EQ(ChooseItemForCharacter19(), 1);
    FirePair(1);
    EXPECT_EQ(ChooseItemForCharacter19(), 9);
    FirePair(2);
    EXPECT_EQ(ChooseItemForCharacter19(), 10);
}

TEST_F(BorrowRulesTest, ModeSixGivesTheComputersBorrowerItemOne) {
    game().gameMode = 6;
    f1->characterId = 24;
    f1->colourA = 4;
    ChooseFighterItem(f1.Address());
    EXPECT_EQ(f1->short8C, 1);
    f0->characterId = 24;
    f0->colourA = 4;
    for (int i = 0; i < 20; ++i) {
        ChooseFighterItem(f0.Address());
        EXPECT_GE(f0->short8C, 2);
        EXPECT_LE(f0->short8C, 8);
    }
    f0->characterId = 7;  // not a borrower: nothing stored
    f0->short8C = 42;
    ChooseFighterItem(f0.Address());
    EXPECT_EQ(f0->short8C, 42);
}

TEST_F(BorrowRulesTest, SpecialUnlockBitsOfTheFightersMask) {
    const int32_t ids[] = {15, 24, 20, 6, 2, 31, 30, 32};
    for (int bit = 0; bit < 8; ++bit) {
        f0->card.specialUnlockMask = 1u << bit;
        for (int other = 0; other < 8; ++other)
            EXPECT_EQ(GetFighterSpecialUnlock(f0.Address(), ids[other]), other == bit ? 3 : 0) << bit << " " << other;
    }
    f0->card.specialUnlockMask = 0;
    EXPECT_EQ(GetFighterSpecialUnlock(f0.Address(), 4), 3);
}

TEST_F(BorrowRulesTest, BorrowedCharacterByMode) {
    for (int32_t id : {4, 5, 8}) SetCharacterAvailability(id, 1);
    // Not a borrower: nothing changes.
    f1->characterId = 7;
    f1->colourA = 3;
    ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 3);
    // Mode 9 always borrows 24.
    f1->characterId = 19;
    game().gameMode = 9;
    ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 24);
    EXPECT_EQ(f1->characterNumber, 24);
    // Mode 4: never the player's character; the pick's cooldown is 10 and the
    // row falls by one each draw.
    game().gameMode = 4;
    f0->characterId = 5;
    Store8(kBorrowCooldownAddress + 33 + 8, 4);
    ChooseBorrowedCharacter(f1.Address());
    const int32_t first = f1->colourA;
    EXPECT_TRUE(first == 4 || first == 8) << first;
    EXPECT_EQ(Cooldown(1, first), 10);
    if (first == 4) {
        EXPECT_EQ(Cooldown(1, 8), 3);
    }
    for (int i = 0; i < 50; ++i) {
        ChooseBorrowedCharacter(f1.Address());
        EXPECT_NE(f1->colourA, 5);
        EXPECT_EQ(f1->characterNumber, f1->colourA);
    }
    EXPECT_EQ(Cooldown(0, 4), 0);  // the other side's row is untouched
    ClearBorrowCooldowns(f1.Address());
    for (int id = 0; id < 33; ++id) EXPECT_EQ(Cooldown(1, id), 0);
}

TEST_F(BorrowRulesTest, ModeFourteenTakesTheOptionPairsCharacter) {
    game().gameMode = 14;
    f1->characterId = 19;
    f1->controlKind = 1;
    struct Case {
        int pair;
        int16_t q;
        int16_t r;
        int32_t expected;
    } cases[] = {{1, 3, 3, 17}, {1, 4, 3, 20}, {1, 5, 3, 21}, {2, 3, 3, 22}, {2, 4, 3, 17}, {2, 5, 3, 13}};
    for (const Case& c : cases) {
        GetPlayerSetupTable()->entries[0].*kOptionPairWords[1] = 0u;
        GetPlayerSetupTable()->entries[0].*kOptionPairWords[2] = 0u;
        FirePair(c.pair);
        game().short104 = c.q;
        game().short102 = c.r;
        ChooseBorrowedCharacter(f1.Address());
        EXPECT_EQ(f1->colourA, c.expected) << c.pair << " " << c.q;
    }
}

TEST_F(BorrowRulesTest, ModeSeventeenUsesTheFightersOwnUnlockMask) {
    platform::ConstructGlobalMersenneTwister();
    platform::SeedMersenneTwister(99);
    game().gameMode = 17;
    f1->characterId = 19;
    SetCharacterAvailability(6, 1);  // special character 6: bit 3 of the mask
    progress::SetCharacterUnlockStatus(6, 3);
    f1->card.specialUnlockMask = 0;
    ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 17);  // nothing drawable: the bound, then 17
    f1->card.specialUnlockMask = 1u << 3;
    ClearBorrowCooldowns(f1.Address());
    ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 6);
}

TEST_F(BorrowRulesTest, CharacterNineteenCopiesTheOpponentsBorrowedCharacter) {
    game().matchPhase = 2;
    game().short100 = 1;
    f1->characterId = 19;
    struct Case {
        int16_t opponent;
        int16_t borrowed;
        int32_t expected;
    } cases[] = {{7, 9, 9}, {24, 9, 17}, {19, 9, 17}, {30, 9, 17}, {28, 9, 17}};
    for (const Case& c : cases) {
        f0->characterId = c.opponent;
        f0->colourA = c.borrowed;
        ChooseBorrowedCharacter(f1.Address());
        EXPECT_EQ(f1->colourA, c.expected) << c.opponent;
    }
}

// ---- teams ------------------------------------------------------------------------------

class TeamRulesTest : public OpponentRulesTest {
protected:
    TeamRulesTest() {
        game().gameMode = 4;
        game().short0A = 1;  // members keep their item
        for (int32_t id : {4, 5, 6, 7, 8, 9}) PlaceCharacterInfo(id, 2);
        // Sentinel teams: the basic table's record i holds 4 + i, 5 + i, 6 + i.
        for (uint32_t i = 0; i < 3; ++i) {
            GuestPtr<TeamRecord> r(kTeamTableAddress + 8 * i);
            for (uint32_t j = 0; j < 3; ++j) r->members[j] = static_cast<int16_t>(4 + i + j);
            r->used = 0;
        }
        GuestPtr<TeamRecord>(kTeamTableAddress + 24)->members[0] = -1;
        for (uint32_t k = 0; k < kTeamPickSteps; ++k) Store16(kTeamPickTableAddress + 2 * k, 0xFFFF);
        framework::CrtSrand(5);
    }
    static int16_t Pick(int k) { return static_cast<int16_t>(Load16(kTeamPickTableAddress + 2 * k)); }
};

TEST_F(TeamRulesTest, AReplayedStepMeetsTheSameTeamAndOthersDoNotRepeat) {
    game().word204 = 2;
    ChooseTeamForMode4(f1.Address());
    const int16_t s = Pick(2);
    ASSERT_GE(s, 0);
    EXPECT_EQ(f1->progressTotal, 3);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(f1->teamMembers[j].character, 4 + s + j);
        EXPECT_LT(f1->teamMembers[j].entry, 2);
        EXPECT_EQ(f1->teamMembers[j].item, 0);  // kept while the item switch is set
        EXPECT_EQ(f1->teamMembers[j].unplayed, 0xFF);
    }
    ChooseTeamForMode4(f1.Address());
    EXPECT_EQ(Pick(2), s);
    EXPECT_EQ(f1->teamMembers[0].character, 4 + s);
    // The other steps draw records not used yet.
    std::set<int16_t> picks = {s};
    for (int k : {3, 4}) {
        game().word204 = k;
        ChooseTeamForMode4(f1.Address());
        picks.insert(Pick(k));
    }
    EXPECT_EQ(picks.size(), 3u);
}

TEST_F(TeamRulesTest, EveryTeamUsedOrNoneAtAll) {
    for (uint32_t i = 0; i < 3; ++i) GuestPtr<TeamRecord>(kTeamTableAddress + 8 * i)->used = 1;
    game().word204 = 1;
    ChooseTeamForMode4(f1.Address());  // the draw bound, then the first record
    EXPECT_EQ(Pick(1), 0);
    EXPECT_EQ(f1->teamMembers[0].character, 4);
    GuestPtr<TeamRecord>(kTeamTableAddress)->members[0] = -1;  // a table without records
    game().word204 = 2;
    f1->progressTotal = 3;
    ChooseTeamForMode4(f1.Address());
    EXPECT_EQ(f1->progressTotal, 0);
    EXPECT_EQ(Pick(2), -1);
}

TEST_F(TeamRulesTest, DuplicatesAcrossTeamsTakeAnotherEntry) {
    f0->progressTotal = 1;
    SetTeamMember(f0.Address(), 0, 6, 1, 1);
    f1->progressTotal = 3;
    SetTeamMember(f1.Address(), 0, 6, 1, 1);
    SetTeamMember(f1.Address(), 1, 6, 1, 1);
    SetTeamMember(f1.Address(), 2, 7, 1, 1);
    ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[0].entry, 0);  // the only other entry
    EXPECT_EQ(f1->teamMembers[1].entry, 0);  // the first member's entry again
    EXPECT_EQ(f1->teamMembers[2].entry, 1);  // no clash
    // One entry only: the draw bound; the entry stays.
    PlaceCharacterInfo(6, 1);
    SetTeamMember(f0.Address(), 0, 6, 0, 1);
    SetTeamMember(f1.Address(), 0, 6, 0, 1);
    ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[0].entry, 0);
    // With the item switch off, items follow the mode (basic sets: 1).
    game().short0A = 0;
    SetTeamMember(f1.Address(), 2, 19, 0, 0);
    ResolveTeamDuplicates(f1.Address());
    EXPECT_EQ(f1->teamMembers[2].item, 1);
}

TEST_F(TeamRulesTest, TeamSettersAndTheAppliedMember) {
    f0->teamMembers[3].byte7 = 9;
    ClearTeam(f0.Address());
    EXPECT_EQ(f0->progressTotal, 0);
    EXPECT_EQ(f0->teamMembers[3].character, -1);
    EXPECT_EQ(f0->teamMembers[3].item, -1);
    EXPECT_EQ(f0->teamMembers[3].byte7, 9);  // untouched
    SetTeamMember(f0.Address(), 2, 11, 1, 3);
    SetTeamMember(f0.Address(), 8, 11, 1, 3);  // past the team: refused
    f0->teamMembers[2].unplayed = 0;
    f0->teamMembers[2].byte7 = 4;
    ResetTeamMemberFlags(f0.Address());
    EXPECT_EQ(f0->teamMembers[2].unplayed, 0xFF);
    EXPECT_EQ(f0->teamMembers[2].byte7, 0);
    f1->progressIndex = 2;  // the other side has beaten two members
    ApplyTeamMember(f0.Address(), -1);
    EXPECT_EQ(f0->characterId, 11);
    EXPECT_EQ(f0->appearanceSelector, 1);
    EXPECT_EQ(f0->short8C, 3);
    f1->progressIndex = 12;  // past the team: nothing applied
    f0->characterId = 5;
    ApplyTeamMember(f0.Address(), -1);
    EXPECT_EQ(f0->characterId, 5);
}

TEST_F(TeamRulesTest, ResetTeamProgressRestartsBothSides) {
    FakeRoutine stage(&ChooseMatchStage);
    stage.Returns(7);
    FakeRoutine select(&progress::SelectStage);
    f0->progressIndex = 2;
    f1->progressIndex = 1;
    f0->teamMembers[1].unplayed = 0;
    flow::CurrentStage()->stageKind = 11;
    ResetTeamProgress();
    EXPECT_EQ(f0->progressIndex, 0);
    EXPECT_EQ(f1->progressIndex, 0);
    EXPECT_EQ(f0->teamMembers[1].unplayed, 0xFF);
    ASSERT_EQ(select.callCount(), 1u);
    EXPECT_EQ(std::get<0>(select.calls()[0]), 7);
    flow::CurrentStage()->stageKind = 3;
    ResetTeamProgress();
    EXPECT_EQ(select.callCount(), 1u);
}

}  // namespace
