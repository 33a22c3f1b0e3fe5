// The menus' availability tests, each called through the address the menu
// tables name it by: the slot readers, the kind aggregates, the character
// loops and the new-first and seen-first combinations.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "game/fight/records/character_info.h"
#include "game/flow/match/character_tables.h"
#include "game/progress/menu_availability.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "support/character_tables.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

class MenuAvailabilityTest : public guest::testing::GuestTest {
protected:
    MenuAvailabilityTest() {
        ClearStatusTable();
        // Roster: index i holds code 1 + i (codes 1..25).
        for (int32_t i = 0; i < flow::kRosterSize; ++i)
            Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<uint16_t>(1 + i));
        // Ids 1..21 available, the others not: the roster's codes past index 20 fall
        // after the status table's 21 character slots and, like the ids past the
        // roster, read as seen.
        for (int32_t id = 0; id < fight::kAvailabilityRows; ++id)
            fight::testing::SetCharacterAvailability(id, id >= 1 && id <= 21 ? 1 : 0);
    }
    ~MenuAvailabilityTest() override { g_unlockImageData = {}; }

    void SetSlot(int32_t slot, int8_t value) {
        StatusTable()->slots[slot] = value;
        PackStatusTable();
    }
    static int32_t Ask(GuestAddress test) { return CallGuest<int32_t>(test); }
    // A table of 34 slot numbers by character id, every id on `slot`.
    GuestAddress EntrySlotTable(int16_t slot) {
        GuestAddress at = Alloc(68);
        for (uint32_t i = 0; i < 34; ++i) Store16(at + 2 * i, static_cast<uint16_t>(slot));
        return at;
    }
};

TEST_F(MenuAvailabilityTest, EachSingleTestReadsItsOwnSlot) {
    // Options are read raw (a pending 1 stays 1); plain slots read a pending 1 as 0.
    struct Case {
        const char* name;
        GuestAddress test;
        int32_t slot;
        bool raw;
    } cases[] = {
        {"option one", GUEST_ADDRESS_OF(OptionOneAvailable), 62, true},
        {"option three", GUEST_ADDRESS_OF(OptionThreeAvailable), 63, true},
        {"option two/4", GUEST_ADDRESS_OF(OptionTwoSubFourAvailable), 64, true},
        {"option two/5", GUEST_ADDRESS_OF(OptionTwoSubFiveAvailable), 65, true},
        {"option two/6", GUEST_ADDRESS_OF(OptionTwoSubSixAvailable), 66, true},
        {"option six/8", GUEST_ADDRESS_OF(OptionSixSubEightAvailable), 67, true},
        {"option six/9", GUEST_ADDRESS_OF(OptionSixSubNineAvailable), 68, true},
        {"option six/10", GUEST_ADDRESS_OF(OptionSixSubTenAvailable), 69, true},
        {"option four", GUEST_ADDRESS_OF(OptionFourAvailable), 70, true},
        {"option five", GUEST_ADDRESS_OF(OptionFiveAvailable), 71, true},
        {"option seven", GUEST_ADDRESS_OF(OptionSevenAvailable), 72, true},
        {"slot 73", GUEST_ADDRESS_OF(SlotSeventyThreeAvailable), 73, false},
        {"slot 74", GUEST_ADDRESS_OF(SlotSeventyFourAvailable), 74, false},
        {"slot 75", GUEST_ADDRESS_OF(SlotSeventyFiveAvailable), 75, false},
        {"slot 76", GUEST_ADDRESS_OF(SlotSeventySixAvailable), 76, false},
        {"slot 77", GUEST_ADDRESS_OF(SlotSeventySevenAvailable), 77, false},
        {"slot 78", GUEST_ADDRESS_OF(SlotSeventyEightAvailable), 78, false},
        {"slot 79", GUEST_ADDRESS_OF(SlotSeventyNineAvailable), 79, false},
        {"slot 80", GUEST_ADDRESS_OF(SlotEightyAvailable), 80, false},
        {"slot 81", GUEST_ADDRESS_OF(SlotEightyOneAvailable), 81, false},
        {"slot 82", GUEST_ADDRESS_OF(SlotEightyTwoAvailable), 82, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The neighbouring slots hold other states, so a test reading the wrong one shows.
        ClearStatusTable();
        SetSlot(c.slot - 1, 3);
        SetSlot(c.slot + 1, 2);
        for (int8_t state : {0, 1, 2, 3}) {
            SetSlot(c.slot, state);
            EXPECT_EQ(Ask(c.test), state == 1 && !c.raw ? 0 : state) << int{state};
        }
    }
}

TEST_F(MenuAvailabilityTest, NewFirstAndSeenFirstOverThreeMembers) {
    struct Group {
        const char* name;
        GuestAddress newFirst, seenFirst;
        int32_t firstSlot;
        bool raw;
    } groups[] = {
        {"option two", GUEST_ADDRESS_OF(OptionTwoNewFirst), GUEST_ADDRESS_OF(OptionTwoSeenFirst), 64, true},
        {"option six", GUEST_ADDRESS_OF(OptionSixNewFirst), GUEST_ADDRESS_OF(OptionSixSeenFirst), 67, true},
        {"slots 73-75", GUEST_ADDRESS_OF(SlotsSeventyThreeToFiveNewFirst),
         GUEST_ADDRESS_OF(SlotsSeventyThreeToFiveSeenFirst), 73, false},
    };
    struct Case {
        int8_t a, b, c;
        int32_t newFirst, seenFirst;
    } cases[] = {
        {0, 2, 3, 2, 3}, {3, 2, 0, 2, 3}, {3, 0, 0, 3, 3}, {0, 0, 2, 2, 2},
        {2, 0, 0, 2, 2}, {0, 0, 0, 0, 0}, {1, 0, 0, 1, 1},  // the raw first answer
    };
    for (const Group& g : groups) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << g.name << " " << int{k.a} << int{k.b} << int{k.c});
            SetSlot(g.firstSlot, k.a);
            SetSlot(g.firstSlot + 1, k.b);
            SetSlot(g.firstSlot + 2, k.c);
            // A plain slot reads a pending first member as 0.
            const int32_t pendingFirst = g.raw ? 1 : 0;
            EXPECT_EQ(Ask(g.newFirst), k.newFirst == 1 ? pendingFirst : k.newFirst);
            EXPECT_EQ(Ask(g.seenFirst), k.seenFirst == 1 ? pendingFirst : k.seenFirst);
        }
    }
}

TEST_F(MenuAvailabilityTest, KindTestsAggregateTheRawStatesOfTheirKind) {
    // Descriptors of slots below 88 are game data: slots 10 and 20 are of kind 2,
    // 30 of kind 3; the character slots 288.. are kind 9.
    auto kind = [](int32_t slot, int16_t k) {
        GuestPtr<UnlockEntry>(kUnlockEntryTableAddress + 8 * static_cast<uint32_t>(slot))->kind = k;
    };
    kind(10, 2);
    kind(20, 2);
    kind(30, 3);
    struct Case {
        int8_t s10, s20, s30, s290;
        int32_t kindTwo, kindThree, kindNine;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {3, 1, 1, 0, 3, 1, 0},  // seen stays seen; a raw pending reads 1
        {1, 0, 2, 3, 0, 2, 3},  // the last of locked or pending states answers
        {0, 1, 3, 2, 1, 3, 2},
        {3, 2, 0, 1, 2, 0, 0},  // new anywhere makes the group new; the later 0s follow a pending 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.s10} << int{c.s20} << int{c.s30} << int{c.s290});
        SetSlot(10, c.s10);
        SetSlot(20, c.s20);
        SetSlot(30, c.s30);
        SetSlot(290, c.s290);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(KindTwoAvailable)), c.kindTwo);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(KindThreeAvailable)), c.kindThree);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(KindNineAvailable)), c.kindNine);
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(AggregateEntryKind), 2), c.kindTwo);
    }
    // No slot of a kind: 0.
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(AggregateEntryKind), 5), 0);
}

TEST_F(MenuAvailabilityTest, CharacterLoopsSkipUnavailableCharacters) {
    // Table B puts every id on slot 30 and id 4 on slot 31; the code slots are 288 + index.
    g_unlockImageData.entrySlotTableB = EntrySlotTable(30);
    Store16(g_unlockImageData.entrySlotTableB + 2 * 4, 31);
    struct Case {
        const char* name;
        int8_t slot30, slot31, code4, code5;
        bool id4Available;
        int32_t entriesB, codes;
    } cases[] = {
        {"all locked", 0, 0, 0, 0, true, 0, 0},
        {"pending reads locked", 1, 1, 1, 1, true, 0, 0},
        {"one new", 0, 2, 0, 2, true, 2, 2},
        {"one seen", 2, 3, 3, 2, true, 3, 3},
        {"seen only on an unavailable id", 0, 3, 3, 0, false, 0, 0},
        {"new only on an unavailable id", 0, 2, 2, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSlot(30, c.slot30);
        SetSlot(31, c.slot31);
        SetSlot(kFirstCharacterSlot + 3, c.code4);  // code 4 is roster index 3
        SetSlot(kFirstCharacterSlot + 4, c.code5);
        fight::testing::SetCharacterAvailability(4, c.id4Available ? 1 : 0);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(CharacterEntriesBSeenFirst)), c.entriesB);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(CharacterSlotsSeenFirst)), c.codes);
    }
}

TEST_F(MenuAvailabilityTest, CombinationsOverGroupsAndSlots) {
    // Every character entry on slot 30 (A and B), so the loops answer slot 30's state.
    g_unlockImageData.entrySlotTableA = EntrySlotTable(30);
    g_unlockImageData.entrySlotTableB = EntrySlotTable(30);
    // Column 3 decides table A's availability; every roster id has it.
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int8_t>> slots;
        int32_t charactersNew, charactersSeen, groupsSeen;
    } cases[] = {
        {"nothing", {}, 0, 0, 0},
        {"a new character", {{kFirstCharacterSlot + 6, 2}}, 2, 2, 2},
        {"a seen character", {{kFirstCharacterSlot + 6, 3}}, 3, 3, 3},
        {"a new slot beside a seen character", {{kFirstCharacterSlot + 6, 3}, {81, 2}}, 2, 3, 3},
        {"a new last slot", {{82, 2}}, 2, 2, 2},
        {"a pending slot", {{78, 1}}, 0, 0, 0},
        {"only slot 76 seen", {{76, 3}}, 0, 0, 3},
        {"only slot 77 new", {{77, 2}}, 0, 0, 2},
        {"only slot 74 seen", {{74, 3}}, 0, 0, 3},
        {"only the entries new", {{30, 2}}, 0, 0, 2},
        {"entries new, slot 79 seen", {{30, 2}, {79, 3}}, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStatusTable();
        for (auto [slot, state] : c.slots) SetSlot(slot, state);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(CharactersAndSlotsNewFirst)), c.charactersNew);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(CharactersAndSlotsSeenFirst)), c.charactersSeen);
        EXPECT_EQ(Ask(GUEST_ADDRESS_OF(SlotGroupsSeenFirst)), c.groupsSeen);
    }
}

}  // namespace
}  // namespace game::progress
