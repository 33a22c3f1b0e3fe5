// Opponent selection of the single-player modes: the mode dispatch, course
// rules of mode 1, the character and entry pickers with their cooldowns and
// draw bounds, and the mode 6 step tables.
#include <set>
#include <vector>

#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/character_tables.h"
#include "support/fake_routine.h"
#include "opponent_rules_fixture.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::PlaceCharacterInfo;
using game::fight::testing::SetCharacterAvailability;
using guest::testing::FakeRoutine;

namespace {

using game::flow::testing::kUntouched;
using game::flow::testing::OpponentRulesTest;

// ---- the mode dispatch ---------------------------------------------------------------------

TEST_F(OpponentRulesTest, ModesWithoutARuleAnswerMinusOneAndLeaveTheEntry) {
    const GuestAddress entry = Alloc(2);
    for (int16_t mode : {3, 7, 9, 12, 14, 15}) {
        SCOPED_TRACE(mode);
        game().gameMode = mode;
        Store16(entry, kUntouched);
        EXPECT_EQ(game::flow::ResolveRandomSelections(entry), -1);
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
        EXPECT_EQ(game::flow::ResolveRandomSelections(entry), 4);
        EXPECT_LT(static_cast<int16_t>(Load16(entry)), 2);
        EXPECT_EQ(game::flow::ResolveRandomSelections(0), 4);  // no entry address: the character only
    }
}

TEST_F(OpponentRulesTest, ModeTwoFollowsTheCourseStep) {
    const GuestAddress steps = Alloc(12);
    const uint8_t opponents[] = {7, 11, 13};
    for (uint32_t i = 0; i < 3; ++i) Store8(steps + 4 * i, opponents[i]);
    GuestPtr<game::flow::CourseRecord> course(game::flow::kCourseRecordTableAddress + 12 * 3);
    course->stepCount = 3;
    course->stepList = steps;
    game().gameMode = 2;
    game().word24 = 3;
    game().word204 = 2;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 11);
    game().word204 = 4;  // past the course's steps
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), -1);
}

TEST_F(OpponentRulesTest, ModeFourTakesTheDrawnTeamsFirstMember) {
    // One team in the basic table: 12, 13, 14; character 12 has one entry.
    GuestPtr<game::flow::TeamRecord> team(game::flow::kTeamTableAddress);
    team->members[0] = 12;
    team->members[1] = 13;
    team->members[2] = 14;
    GuestPtr<game::flow::TeamRecord>(game::flow::kTeamTableAddress + 8)->members[0] = -1;
    Store16(game::flow::kTeamPickTableAddress + 2, 0xFFFF);
    PlaceCharacterInfo(12, 1);
    game().gameMode = 4;
    game().word204 = 1;
    const GuestAddress entry = Alloc(2);
    Store16(entry, kUntouched);
    EXPECT_EQ(game::flow::ResolveRandomSelections(entry), 12);
    EXPECT_EQ(Load16(entry), 0);
    EXPECT_EQ(f1->teamMembers[0].character, 12);
    EXPECT_EQ(f1->teamMembers[2].character, 14);
}

TEST_F(OpponentRulesTest, ModeSixScriptedOrDrawnOpponent) {
    Offer({8});
    game().gameMode = 6;
    game().word24 = 2;
    game().word204 = 3;
    GuestPtr<game::flow::Mode6StepEntry> step(game::flow::kMode6StepTableAddress + 8 * 3);
    step->opponent = 21;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 21);
    step->opponent = -2;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 8);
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
        for (int32_t k = 0; k < game::flow::kCourseSteps; ++k) tables().coursePickTable[k] = -1;
        // Sentinel rows: the basic rows hold 20 + row, the extended ones 26 - row.
        for (uint32_t row = 0; row < 6; ++row)
            for (uint32_t i = 0; i < game::flow::kCourseCandidateRowLength; ++i) {
                Store8(game::flow::kCourseCandidateRowsAddress + 9 * row + i,
                       static_cast<uint8_t>(i == 0 ? 20 + row : 0xFF));
                Store8(game::flow::kCourseCandidateRowsExtendedAddress + 9 * row + i,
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
        EXPECT_EQ(game::flow::ResolveRandomSelections(0), c.expected);
        EXPECT_EQ(tables().coursePickTable[c.step], c.expected);
        EXPECT_EQ(tables().opponentPickCount[c.expected], before + 1);
    }
}

TEST_F(CourseRulesTest, DrawsFromTheStepsRowAndRemembersIt) {
    for (int32_t id : {22, 24}) Offer({id});
    game().word204 = 3;  // row 2: 22 basic, 24 extended
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 22);
    EXPECT_EQ(tables().coursePickTable[3], 22);
    EXPECT_EQ(tables().opponentPickCount[22], 1);
    // A replayed step meets the same opponent, whatever the row holds now.
    game().modeSetB = 1;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 22);
    EXPECT_EQ(tables().opponentPickCount[22], 2);
    // A remembered pick equal to the player's character draws anew (the extended row).
    tables().coursePickTable[3] = 3;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), 24);
}

TEST_F(CourseRulesTest, AnEmptyRowFallsBackToTheRandomPickOtherThanStepSeven) {
    Offer({14, 5});  // 14 is the step-7 character; the row's 21 is unavailable
    game().word204 = 2;
    for (int i = 0; i < 20; ++i) {
        tables().coursePickTable[2] = -1;
        tables().opponentPickCount[5] = 0;
        EXPECT_EQ(game::flow::ResolveRandomSelections(0), 5);
    }
    // Nothing but the step-7 character left: a bounded search, then none.
    SetCharacterAvailability(5, 0);
    tables().coursePickTable[2] = -1;
    EXPECT_EQ(game::flow::ResolveRandomSelections(0), -1);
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
        for (int32_t id = 0; id < game::flow::kSelectableCharacters; ++id) tables().characterCooldown[id] = 0;
        std::set<int32_t> seen;
        for (int i = 0; i < 100; ++i) {
            tables().opponentPickCount[4] = 0;
            tables().opponentPickCount[5] = 0;
            seen.insert(game::flow::PickRandomCharacter(5, 0));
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
            for (int32_t id = 0; id < game::flow::kSelectableCharacters; ++id) tables().opponentPickCount[id] = 0;
            seen.insert(game::flow::PickRandomCharacter(-1, 0));
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(OpponentRulesTest, CooldownIsSetOnAPickAndFallsEveryCall) {
    Offer({4, 7});
    game().gameMode = 5;
    tables().characterCooldown[7] = 3;
    tables().characterCooldown[9] = 0;
    const int32_t r = game::flow::PickRandomCharacter(-1, 0);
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
    EXPECT_EQ(game::flow::PickRandomCharacter(-1, 0), 4);
    EXPECT_EQ(tables().opponentPickCount[4], 0x7FFF);  // the count stops there
}

TEST_F(OpponentRulesTest, FiltersOnTheInfoKindAndColumnFour) {
    Offer({4, 5});
    PlaceCharacterInfo(5, 2, 1);
    game().gameMode = 5;
    EXPECT_EQ(Picks(-1), (std::set<int32_t>{4, 5}));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(game::flow::PickRandomCharacter(-1, 1), 4);
        EXPECT_EQ(game::flow::PickRandomCharacter(-1, 2), 5);
    }
    EXPECT_EQ(game::flow::IsCharacterInFilter(4, 0), 1);
    EXPECT_EQ(game::flow::IsCharacterInFilter(4, 7), 1);
    EXPECT_EQ(game::flow::IsCharacterInFilter(40, 1), 0);  // no record
    SetCharacterAvailability(4, 0);
    EXPECT_EQ(game::flow::IsCharacterInFilter(4, 3), 0);
}

// The drawn range reaches past id 32: such draws are refused before any table
// is read (the plain rule "accept r > 32" let them through).
TEST_F(OpponentRulesTest, DrawsPastTheLastIdAreRefused) {
    StoreFloat(game::flow::kCharacterDrawRangeAddress, 64.0f);
    Offer({3});
    const GuestAddress after = game::flow::kSelectionTablesAddress + offsetof(game::flow::SelectionTables, pad_042);
    for (uint32_t i = 0; i < 6; ++i) Store8(after + i, 0xA5);
    // (Ids 30..32 pass the availability test as they stand; these mode rules refuse them.)
    for (int16_t mode : {1, 5, 6}) {
        game().gameMode = mode;
        game().modeSetB = 0;
        for (int i = 0; i < 100; ++i) {
            tables().opponentPickCount[3] = 0;
            EXPECT_EQ(game::flow::PickRandomCharacter(-1, 0), 3);
        }
    }
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Load8(after + i), 0xA5);
}

// Tables with nothing acceptable: each draw loop stops at its bound.
TEST_F(OpponentRulesTest, CharacterDrawBoundAndItsFallback) {
    game().gameMode = 5;
    // Nothing available at all: none.
    EXPECT_EQ(game::flow::PickRandomCharacter(-1, 0), -1);
    // One character whose cooldown never lets a draw through (cooldown draws of
    // range 0): the first acceptable id, the cooldown ignored.
    Offer({4, 9});
    StoreFloat(game::flow::kCooldownDrawRangeAddress, 0.0f);
    tables().characterCooldown[4] = 10;
    tables().characterCooldown[9] = 10;
    EXPECT_EQ(game::flow::PickRandomCharacter(-1, 0), 4);
    EXPECT_EQ(tables().characterCooldown[4], 10);
    // Mode 1 with every candidate already met: the counts are ignored too.
    game().gameMode = 1;
    game().modeSetB = 1;
    StoreFloat(game::flow::kCooldownDrawRangeAddress, 10.0f);
    for (int32_t id : {4, 9, 30, 31, 32}) tables().opponentPickCount[id] = 1;
    EXPECT_EQ(game::flow::PickRandomCharacter(4, 0), 9);
}

TEST_F(OpponentRulesTest, SameSeedSameSelections) {
    Offer({1, 4, 5, 8, 11, 12, 20}, 3);
    game().gameMode = 5;
    f0->characterId = 4;
    auto run = [this] {
        framework::MersenneTwisterSeed(77);
        for (int32_t id = 0; id < game::flow::kSelectableCharacters; ++id) tables().characterCooldown[id] = 0;
        std::vector<int32_t> out;
        const GuestAddress entry = Alloc(2);
        for (int i = 0; i < 40; ++i) {
            out.push_back(game::flow::ResolveRandomSelections(entry));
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
        for (int i = 0; i < 200; ++i) seen.insert(game::flow::PickRandomAllowedEntry(c.player, c.avoid, 5, c.preset));
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_EQ(game::flow::PickRandomAllowedEntry(3, -1, 19, 1), 0);  // the borrowing character
}

TEST_F(OpponentRulesTest, ExtendedModeTwoForcesEntryTwoOnTheFirstDraw) {
    PlaceCharacterInfo(5, 3);
    progress::SetEntryStatusByIndex(5, 2, 3);
    game().modeSetB = 1;
    game().gameMode = 2;
    f1->requestedCharacter = 5;
    f1->requestedEntry = 0;  // the opponent's request is dropped with the forced entry
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game::flow::PickRandomAllowedEntry(9, 2, 5, -1), 2);
}

TEST_F(OpponentRulesTest, TheOpponentsRequestIsThePreset) {
    PlaceCharacterInfo(5, 2);
    f1->requestedCharacter = 5;
    f1->requestedEntry = 1;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game::flow::PickRandomAllowedEntry(9, -1, 5, -1), 1);
    f1->requestedEntry = 2;  // past the unlocked entries: not a preset
    std::set<int32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(game::flow::PickRandomAllowedEntry(9, -1, 5, -1));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

// Both players on a character with one unlocked entry: the draw loop stops at
// its bound and answers entry 0, the only one there is.
TEST_F(OpponentRulesTest, EntryDrawBoundAndItsFallback) {
    PlaceCharacterInfo(5, 1);
    EXPECT_EQ(game::flow::PickRandomAllowedEntry(5, 0, 5, -1), 0);
    // Two entries, the second never drawn past the keep chance of 1.0 on the
    // other character: entry 0 is the first unlocked one.
    PlaceCharacterInfo(6, 2);
    StoreFloat(game::flow::kKeepAvoidedEntryChanceAddress, 2.0f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game::flow::PickRandomAllowedEntry(9, 1, 6, -1), 0);
    // No unlocked entry at all.
    EXPECT_EQ(game::flow::PickRandomAllowedEntry(9, -1, 40, -1), 0);
}

// ---- mode 6 step tables -------------------------------------------------------------------

TEST_F(OpponentRulesTest, ModeSixStepTablesFoldLongCourses) {
    struct Case {
        int32_t course;
        int32_t step;
        GuestAddress expected;
    } cases[] = {
        {9, 121, game::flow::kMode6StepTableCourse9Address + 8 * 91},
        {9, 150, game::flow::kMode6StepTableCourse9Address + 8 * 120},
        {9, 151, game::flow::kMode6StepTableCourse9Address + 8 * 91},
        {9, 120, game::flow::kMode6StepTableCourse9Address + 8 * 120},
        {8, 181, game::flow::kMode6StepTableCourse8Address + 8 * 91},
        {10, 5, game::flow::kMode6StepTableCourse10Address + 8 * 5},
        {3, 150, game::flow::kMode6StepTableAddress + 8 * 150},
    };
    for (const Case& c : cases) {
        game().word24 = c.course;
        EXPECT_EQ(game::flow::GetMode6StepEntry(c.step).Address(), c.expected) << c.course << " " << c.step;
    }
}

}  // namespace
