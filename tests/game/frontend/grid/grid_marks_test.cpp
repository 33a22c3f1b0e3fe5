// The grid marks of a page record, the entry states a booked fight changes
// and the roster builders over FE2's option runs.
#include "../menu_flow/menu_world.h"

#include "game/flow/match_rules/team_rules.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/pages/character_picks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/settings/item_marks.h"
#include "support/log_capture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

GuestPtr<MapPageRecord> Page() { return GuestPtr<MapPageRecord>(kMapPageRecordsAddress); }

class GridMarksTest : public MenuWorld {
protected:
    // A grid: (0,0) open with a link to (0,1) and (1,0); (0,1) a fight;
    // (1,0) a 0x4B entry; (5,5) a fight with no links.
    GridMarksTest() {
        layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
        map.cells.resize(4);
        map.cells[0].bytes[0] = 0x00;
        map.cells[0].bytes[1] = 1;  // links to the next column
        map.cells[0].bytes[2] = 1;  // and the next row
        map.cells[1].bytes[0] = 0x03;
        map.cells[2].bytes[0] = 0x4B;
        map.cells[3].bytes[0] = 0x0E;
        map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
        map.cellGrid[map.MapIndex(0, 0, 1)] = 1;
        map.cellGrid[map.MapIndex(0, 1, 0)] = 2;
        map.cellGrid[map.MapIndex(0, 5, 5)] = 3;
        BindPage(0, map);
    }
};

TEST_F(GridMarksTest, MarkClassesByKindWithTheFlagBitIgnored) {
    EXPECT_EQ(GetGridEntryMark(Page(), 0, 0), 0);
    EXPECT_EQ(GetGridEntryMark(Page(), 0, 1), 1);
    EXPECT_EQ(GetGridEntryMark(Page(), 1, 0), 6);  // 0x4B reads as 0x0B
    EXPECT_EQ(GetGridEntryMark(Page(), 5, 5), 9);
    EXPECT_EQ(GetGridEntryMark(Page(), 2, 2), 0);  // empty
    EXPECT_EQ(GetGridEntryMark(Page(), 10, 0), 0);
}

TEST_F(GridMarksTest, ResettingTheMarksOpensTheFirstOpenEntryAndItsLinkedNeighbours) {
    Page()->movePermission[9][0] = 0x77;  // an empty cell keeps its byte
    ResetGridCellMarks(Page(), 2);
    EXPECT_EQ(Page()->movePermission[0][0], 3);
    EXPECT_EQ(Page()->movePermission[0][1], 3);
    EXPECT_EQ(Page()->movePermission[1][0], 3);
    EXPECT_EQ(Page()->movePermission[5][5], 2);  // filled: the value only
    EXPECT_EQ(Page()->movePermission[9][0], 0x77);
}

TEST_F(GridMarksTest, ResettingTheCountersLeavesTheRecordsBoundsAlone) {
    const uint32_t cells = Page()->cellCount, options = Page()->optionCount;
    ResetGridCellCounters(Page(), 5);
    EXPECT_EQ(Page()->visited[0][1], 5);
    EXPECT_EQ(Page()->visited[2][2], 0);
    EXPECT_EQ(*GridVisitCounter(Page(), 5, 5), 5);
    EXPECT_EQ(*GridVisitCounter(Page(), 2, 2), 0);
    EXPECT_EQ(Page()->cellCount, cells);
    EXPECT_EQ(Page()->optionCount, options);
    EXPECT_FALSE(GridVisitCounter(Page(), 10, 0));
    EXPECT_FALSE(GridVisitCounter(GuestPtr<MapPageRecord>(kMapPageRecordsAddress + 4), 0, 0));
}

TEST_F(GridMarksTest, TheEntryStatesOfAClearOrAReset) {
    PlaceCategory(8, 0, 0, 0, {}, {Entry(0, 0), Entry(0, 0), Entry(0, 0), Entry(0, 0), Entry(0, 0)});
    PlaceCategory(2, 2, 0, 0, {}, {Entry(0, 0), Entry(0, 0)});
    const GuestAddress words = Alloc(2 * 58 * 4);
    GuestPtr<ItemMarkHolder> holder = ItemMarks();
    holder->words = words;
    for (int k = 0; k < 16; ++k) Store8(kMenuItemBaseIndexTable + uint32_t(k), uint8_t(3 * k));
    struct Case {
        int32_t category, entry, book, mode;
        uint8_t before, after;
    } cases[] = {
        {8, 0, 0, 1, 0, 1},                      // a first clear makes a hidden category new
        {8, 2, 0, 1, 2, 4},                      // category 8 ends at entry 2 whatever its count
        {2, 1, 0, 1, 2, 4},                      // the last entry by the table
        {2, 0, 0, 1, 2, 2}, {2, 1, 1, 0, 4, 3},  // a reset of the last entry
        {2, 0, 0, 0, 4, 4}, {2, 1, 0, 7, 4, 4},  // other modes change nothing
    };
    for (const Case& c : cases) {
        Store8(categoryStates_ + uint32_t(c.category), c.before);
        MarkGridCellState(holder, c.category, c.entry, c.book, c.mode);
        EXPECT_EQ(CategoryState(c.category), c.after) << c.category << " " << c.entry << " " << c.mode;
    }
    EXPECT_EQ(Load32(words + 4 * 24), 0x08000001u);  // category 8's entry 0 cleared once in book 0
}

class RosterTest : public MenuWorld {
protected:
    RosterTest() {
        picks_.Invokes([](GuestAddress, int32_t, int32_t, int32_t kind, uint32_t, int32_t index, GuestAddress,
                          GuestAddress) { return (index << 8) | kind; });
        GuestPtr<FrontEndSettingsBlock> profile(state()->settings);
        Store8(profile.Address() + 525, 3);
        Store8(profile.Address() + 528 + 3, 9);
    }
    // A line-up of `a` side-0 and `b` side-1 members at list entry (0, 0).
    void BindLineUp(int a, int b) {
        layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
        list.cells.resize(1);
        list.cellGrid[0] = 0;
        const int n = std::max(a, b) + 1;
        for (int m = 0; m < n; ++m) {
            layout_test::OptionPlan o = layout_test::MakeOption(uint32_t(m + 1), m >= a, m >= b);
            if (m < a) o.itemA = uint8_t(m + 1);
            if (m < b) o.itemB = uint8_t(20 + m);
            o.byte23 = m == 0 ? 0xFF : uint8_t(m);
            list.options.push_back(o);
        }
        list.optionGrid[0] = 0;
        BindList(0, list);
    }
    FakeRoutine<int32_t(GuestAddress, int32_t, int32_t, int32_t, uint32_t, int32_t, GuestAddress, GuestAddress)> picks_{
        &PickRandomCharacterEntry};
    FakeRoutine<void(GuestAddress)> mirrors_{&flow::ResolveTeamDuplicates};
};

TEST_F(RosterTest, BothSidesFollowTheirListsAndAnEmptySideGetsAnEmptyRoster) {
    BindLineUp(0, 2);
    BuildMatchRostersFromList(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress), 0, 3, 1, 0, 0);
    EXPECT_EQ(Player(0)->progressTotal, 0);
    EXPECT_EQ(Player(0)->teamMembers[0].character, -1);
    EXPECT_EQ(Player(1)->progressTotal, 2);
    EXPECT_EQ(Player(1)->teamMembers[0].character, 20);
    EXPECT_EQ(Player(1)->teamMembers[0].item, -1);  // 0xFF reads as -1
    EXPECT_EQ(Player(1)->teamMembers[1].character, 21);
    EXPECT_EQ(Player(1)->teamMembers[1].entry, 1);
    EXPECT_EQ(Player(1)->teamMembers[1].item, 1);
    EXPECT_EQ(mirrors_.callCount(), 1u);
}

TEST_F(RosterTest, SideZeroTakesTheProfilesChosenItem) {
    BindLineUp(2, 1);
    BuildMatchRostersFromList(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress), 0, 3, 1, 0, 0);
    EXPECT_EQ(Player(0)->progressTotal, 2);
    EXPECT_EQ(Player(0)->teamMembers[1].character, 2);
    EXPECT_EQ(Player(0)->teamMembers[1].item, 9);
    ASSERT_EQ(picks_.callCount(), 3u);
    // The profile's character and variant go to every pick.
    EXPECT_EQ(std::get<1>(picks_.calls()[0]), 3);
    EXPECT_EQ(std::get<2>(picks_.calls()[0]), 1);
}

TEST_F(RosterTest, ALineUpLongerThanTheRosterFillsItsEightEntries) {
    guest::testing::LogCapture log("frontend");
    BindLineUp(11, 1);
    BuildMatchRostersFromList(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress), 0, 3, 1, 0, 0);
    EXPECT_EQ(Player(0)->progressTotal, 8);
    EXPECT_EQ(Player(0)->teamMembers[7].character, 8);
    EXPECT_EQ(picks_.callCount(), 9u);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
    EXPECT_EQ(Player(0)->word4098, 0);  // the word after the roster is untouched
}

TEST_F(RosterTest, TheGridBuilderReadsTheCellsLineUp) {
    layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
    map.cells.resize(1);
    map.cellGrid[map.MapIndex(0, 2, 3)] = 0;
    layout_test::OptionPlan o = layout_test::MakeOption(1);
    o.itemA = 4;
    o.itemB = 6;
    o.byte23 = 3;
    map.options = {o, layout_test::MakeOption(2, true, true)};
    map.optionGrid[map.MapIndex(0, 2, 3)] = 0;
    BindPage(0, map);
    BuildMatchRostersFromGrid(Page(), 0, 3, 1, 2, 3);
    EXPECT_EQ(Player(0)->teamMembers[0].character, 4);
    EXPECT_EQ(Player(0)->teamMembers[0].item, 9);
    EXPECT_EQ(Player(1)->teamMembers[0].character, 6);
    EXPECT_EQ(Player(1)->teamMembers[0].item, 3);
    EXPECT_EQ(Page()->layoutSlots[0], -1);
}

}  // namespace
}  // namespace game::frontend::testing
