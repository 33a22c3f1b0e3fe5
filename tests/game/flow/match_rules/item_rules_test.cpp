// The items and the borrowed characters of the single-player modes: the item
// draws, the items by mode, the special unlocks and the borrowed character.
#include <set>
#include <vector>

#include "opponent_rules_fixture.h"
#include "game/flow/match_rules/item_rules.h"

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

// ---- items and borrowed characters --------------------------------------------------------

class BorrowRulesTest : public OpponentRulesTest {
protected:
    BorrowRulesTest() {
        StoreFloat(game::flow::kItemDrawRangeAddress, 8.0f);
        game().modeSetB = 1;
        game().gameMode = 5;
    }
    static uint8_t Cooldown(int side, int id) { return Load8(game::flow::kBorrowCooldownAddress + 33 * side + id); }
    static void FirePair(int pair) {
        Store32(game::fight::kPlayerSetupTableAddress, 0x1u);
        GetPlayerSetupTable()->entries[0].*game::flow::kOptionPairWords[pair] = 0x1u;
    }
};

TEST_F(BorrowRulesTest, WithTheBasicSetsEveryItemIsOne) {
    game().modeSetB = 0;
    EXPECT_EQ(game::flow::PickRandomByStatus(4, 6, 1), 1);
    EXPECT_EQ(game::flow::SelectEntriesForMode(4), 1);
    EXPECT_EQ(game::flow::GetCourseStepItem(1), 1);
    for (int16_t character : {19, 24, 7}) {
        f0->characterId = character;
        f0->short8C = 5;
        game::flow::ChooseFighterItem(f0.Address());
        EXPECT_EQ(f0->short8C, 1) << character;
    }
}

TEST_F(BorrowRulesTest, ItemDrawsSkipItemOneAndLockedItems) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(game::flow::PickRandomByStatus(4, 6, 1));
    EXPECT_EQ(seen.count(1), 0u);
    EXPECT_EQ(seen.count(2) + seen.count(3), 2u);
    // A draw that only ever meets the excluded item: the bound, then the
    // lowest allowed item.
    StoreFloat(game::flow::kItemDrawRangeAddress, 0.0f);
    EXPECT_EQ(game::flow::PickRandomByStatus(4, 6, 1), 2);
    EXPECT_EQ(game::flow::PickRandomByStatus(4, 0, 1), 1);
}

TEST_F(BorrowRulesTest, ItemsByMode) {
    const GuestAddress steps = Alloc(8);
    Store8(steps + 1, 7);
    Store8(steps + 5, 9);
    GuestPtr<game::flow::CourseRecord> course(game::flow::kCourseRecordTableAddress + 12 * 2);
    course->stepCount = 2;
    course->stepList = steps;
    game().word24 = 2;
    game().word204 = 2;
    game().gameMode = 2;
    EXPECT_EQ(game::flow::SelectEntriesForMode(4), 9);
    EXPECT_EQ(game::flow::GetCourseStepItem(1), 7);
    EXPECT_EQ(game::flow::GetCourseStepItem(3), 1);  // past the course
    game().gameMode = 6;
    EXPECT_EQ(game::flow::SelectEntriesForMode(4), 1);
    // Character 19's item in mode 2 follows the course.
    struct Case {
        int32_t course;
        int32_t item;
    } cases[] = {{4, 3}, {5, 4}, {6, 6}, {7, 1}};
    game().gameMode = 2;
    for (const Case& c : cases) {
        game().word24 = c.course;
        EXPECT_EQ(game::flow::ChooseItemForCharacter19(), c.item) << c.course;
    }
    // Mode 14: the later option pair overrides.
    game().gameMode = 14;
    EXPECT_EQ(game::flow::ChooseItemForCharacter19(), 1);
    FirePair(1);
    EXPECT_EQ(game::flow::ChooseItemForCharacter19(), 9);
    FirePair(2);
    EXPECT_EQ(game::flow::ChooseItemForCharacter19(), 10);
}

TEST_F(BorrowRulesTest, ModeSixGivesTheComputersBorrowerItemOne) {
    game().gameMode = 6;
    f1->characterId = 24;
    f1->colourA = 4;
    game::flow::ChooseFighterItem(f1.Address());
    EXPECT_EQ(f1->short8C, 1);
    f0->characterId = 24;
    f0->colourA = 4;
    for (int i = 0; i < 20; ++i) {
        game::flow::ChooseFighterItem(f0.Address());
        EXPECT_GE(f0->short8C, 2);
        EXPECT_LE(f0->short8C, 8);
    }
    f0->characterId = 7;  // not a borrower: nothing stored
    f0->short8C = 42;
    game::flow::ChooseFighterItem(f0.Address());
    EXPECT_EQ(f0->short8C, 42);
}

TEST_F(BorrowRulesTest, SpecialUnlockBitsOfTheFightersMask) {
    const int32_t ids[] = {15, 24, 20, 6, 2, 31, 30, 32};
    for (int bit = 0; bit < 8; ++bit) {
        f0->card.specialUnlockMask = 1u << bit;
        for (int other = 0; other < 8; ++other)
            EXPECT_EQ(game::flow::GetFighterSpecialUnlock(f0.Address(), ids[other]), other == bit ? 3 : 0)
                << bit << " " << other;
    }
    f0->card.specialUnlockMask = 0;
    EXPECT_EQ(game::flow::GetFighterSpecialUnlock(f0.Address(), 4), 3);
}

TEST_F(BorrowRulesTest, BorrowedCharacterByMode) {
    for (int32_t id : {4, 5, 8}) SetCharacterAvailability(id, 1);
    // Not a borrower: nothing changes.
    f1->characterId = 7;
    f1->colourA = 3;
    game::flow::ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 3);
    // Mode 9 always borrows 24.
    f1->characterId = 19;
    game().gameMode = 9;
    game::flow::ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 24);
    EXPECT_EQ(f1->characterNumber, 24);
    // Mode 4: never the player's character; the pick's cooldown is 10 and the
    // row falls by one each draw.
    game().gameMode = 4;
    f0->characterId = 5;
    Store8(game::flow::kBorrowCooldownAddress + 33 + 8, 4);
    game::flow::ChooseBorrowedCharacter(f1.Address());
    const int32_t first = f1->colourA;
    EXPECT_TRUE(first == 4 || first == 8) << first;
    EXPECT_EQ(Cooldown(1, first), 10);
    if (first == 4) {
        EXPECT_EQ(Cooldown(1, 8), 3);
    }
    for (int i = 0; i < 50; ++i) {
        game::flow::ChooseBorrowedCharacter(f1.Address());
        EXPECT_NE(f1->colourA, 5);
        EXPECT_EQ(f1->characterNumber, f1->colourA);
    }
    EXPECT_EQ(Cooldown(0, 4), 0);  // the other side's row is untouched
    game::flow::ClearBorrowCooldowns(f1.Address());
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
        GetPlayerSetupTable()->entries[0].*game::flow::kOptionPairWords[1] = 0u;
        GetPlayerSetupTable()->entries[0].*game::flow::kOptionPairWords[2] = 0u;
        FirePair(c.pair);
        game().short104 = c.q;
        game().short102 = c.r;
        game::flow::ChooseBorrowedCharacter(f1.Address());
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
    game::flow::ChooseBorrowedCharacter(f1.Address());
    EXPECT_EQ(f1->colourA, 17);  // nothing drawable: the bound, then 17
    f1->card.specialUnlockMask = 1u << 3;
    game::flow::ClearBorrowCooldowns(f1.Address());
    game::flow::ChooseBorrowedCharacter(f1.Address());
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
        game::flow::ChooseBorrowedCharacter(f1.Address());
        EXPECT_EQ(f1->colourA, c.expected) << c.opponent;
    }
}

}  // namespace
