// The id list lookup, the stage list cursor and the page cursor.
#include <climits>
#include <cstring>

#include "game/frontend/selection/selection_lists.h"
#include "selection_fixture.h"

using namespace guest;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;

namespace {

class SelectionListTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        list_ = GuestPtr<StageList>(Alloc(sizeof(StageList) + 16));
        std::memset(HostPtr(list_.Address() + sizeof(StageList)), 0xEE, 16);  // a fence past the record
    }
    void Usable(std::initializer_list<int> flags) {
        int i = 0;
        for (int f : flags) list_->selectable[i++] = uint8_t(f);
    }
    bool FenceIntact() {
        for (uint32_t k = 0; k < 16; ++k)
            if (Load8(list_.Address() + sizeof(StageList) + k) != 0xEE) return false;
        return true;
    }
    GuestPtr<StageList> list_;
};

TEST_F(SelectionListTest, IdListEntryCases) {
    table_->rows[19].variantCount = 2;
    table_->rows[5].variantCount = 3;
    struct Case {
        int id, variant, want;
    } cases[] = {
        {0, -5, 73},
        {19, 7, 33},
        {19, -1, -1},
        {33, 0, -1},
        {-1, 0, -1},
        {5, 3, -1},               // the count
        {5, 2, 100 + 5 * 8 + 2},  // count - 1: the last image of the list
        {5, -1, -1},
        {5, 0, 140},
    };
    for (const Case& c : cases) EXPECT_EQ(GetIdListEntry(c.id, c.variant), c.want) << c.id << "," << c.variant;
}

TEST_F(SelectionListTest, IdListEntryStaysInsideTheRow) {
    table_->rows[5].variantCount = 12;  // more than the eight images a row has
    EXPECT_EQ(GetIdListEntry(5, 8), -1);
    table_->rowIndex[6] = 40;  // a row index past the 30 rows
    EXPECT_EQ(GetIdListEntry(6, 0), -1);
}

TEST_F(SelectionListTest, IdListEntryWithoutTheTableHasNoImage) {
    const GuestAddress table = g_selectionImageData.idListTable;
    g_selectionImageData.idListTable = 0;
    EXPECT_EQ(GetIdListEntry(5, 0), -1);
    EXPECT_EQ(GetIdListEntry(19, 0), 33) << "the fixed image needs no table";
    EXPECT_EQ(GetIdListEntry(0, 0), 73);
    g_selectionImageData.idListTable = table;
}

TEST_F(SelectionListTest, StepAvailableEntryCases) {
    Usable({1, 0, 0, 1});
    list_->highest = 3;
    struct Case {
        int current, steps, want;
    } cases[] = {
        {0, 1, 3},  {0, 2, 0},       {0, -1, 3},        {0, 0, 0},         {3, 1, 0},
        {3, -1, 0}, {0, 1000001, 3}, {0, INT32_MIN, 0}, {0, INT32_MAX, 3},
    };
    for (const Case& c : cases) {
        list_->current = int16_t(c.current);
        EXPECT_EQ(StepAvailableEntry(list_, c.steps), c.want) << c.current << " by " << c.steps;
        EXPECT_EQ(list_->current, c.current);
    }
}

// The console searched without end here and read past the 20 entries.
TEST_F(SelectionListTest, StepAvailableEntryEndsWhenNothingIsUsable) {
    struct Case {
        int highest, current;
    } cases[] = {{3, 2}, {-1, 0}, {40, 5}};
    for (const Case& c : cases) {
        std::memset(list_->selectable, 0, sizeof list_->selectable);
        list_->highest = int16_t(c.highest);
        list_->current = int16_t(c.current);
        EXPECT_EQ(StepAvailableEntry(list_, 1), c.current);
        EXPECT_EQ(StepAvailableEntry(list_, -2), c.current);
    }
    Usable({0, 1});
    list_->highest = 40;  // entries past 19 are never usable
    list_->current = 1;
    EXPECT_EQ(StepAvailableEntry(list_, 1), 1);
    EXPECT_TRUE(FenceIntact());
}

TEST_F(SelectionListTest, MoveStageListCursorCases) {
    GuestPtr<StageEntryRow> rows(Alloc(20 * sizeof(StageEntryRow)));
    Selection()->stageEntryTablePointer = rows;
    for (int i = 0; i < 20; ++i) rows[i].variantCount = 3;
    Usable({1, 1, 1, 1, 1, 1});
    list_->first = 2;
    list_->highest = 5;
    struct Case {
        int current, variant;
        uint32_t bits;
        int wantCurrent, wantVariant;
    } cases[] = {
        {5, 0, 0x1000, 2, 0},                                // wraps to the first entry
        {2, 0, 0x2000, 5, 0}, {3, 1, 0x1000 | 0x400, 4, 0},  // the cursor only
        {3, 2, 0x400, 3, 0},                                 // a count of 3: 2 -> 0
        {3, 0, 0x800, 3, 2},                                 // 0 -> 2
        {3, 1, 0, 3, 1},                                     // no bit: the value as it stands
    };
    for (const Case& c : cases) {
        list_->current = int16_t(c.current);
        std::memset(list_->value, 0, sizeof list_->value);
        list_->value[c.current] = int8_t(c.variant);
        int32_t got = MoveStageListCursor(list_, c.bits);
        EXPECT_EQ(list_->current, c.wantCurrent) << c.bits;
        EXPECT_EQ(list_->value[c.wantCurrent], c.wantVariant) << c.bits;
        EXPECT_EQ(got, (c.wantVariant << 24) | c.wantCurrent);
    }
    // Past the first entry's wrap the next usable entry is taken.
    list_->selectable[2] = 0;
    list_->current = 5;
    MoveStageListCursor(list_, 0x1000);
    EXPECT_EQ(list_->current, 3);
}

TEST_F(SelectionListTest, MoveStageListCursorKeepsTheEntryWhenNoneIsUsable) {
    list_->first = 2;
    list_->highest = 5;
    list_->current = 4;
    EXPECT_EQ(MoveStageListCursor(list_, 0x1000), 4);
    EXPECT_EQ(MoveStageListCursor(list_, 0x2000), 4);
    list_->highest = 30;
    list_->current = 25;  // outside the 20: no value byte is read or written
    EXPECT_EQ(MoveStageListCursor(list_, 0x400), 25);
    EXPECT_TRUE(FenceIntact());
}

TEST_F(SelectionListTest, StepScreenPageIndexCases) {
    GuestPtr<InfoPanelTask> panel(Alloc(sizeof(InfoPanelTask)));
    struct Case {
        std::initializer_list<int> usable;
        int page;
        uint32_t bits;
        int want;
    } cases[] = {
        {{3}, 3, 0x800, 3},         {{3}, 3, 0x400, 3},         {{0, 3, 10}, 3, 0x800, 0},
        {{0, 3, 10}, 3, 0x400, 10}, {{0, 3, 10}, 10, 0x400, 0}, {{0, 3, 10}, 3, 0xC00, 0},  // 0x800 first
        {{0, 3, 10}, 3, 0, 3},      {{}, 50, 0x400, 50},                                    // no page: the walk ends
    };
    for (const Case& c : cases) {
        std::memset(panel->pageUsable, 0, sizeof panel->pageUsable);
        for (int p : c.usable) panel->pageUsable[p] = 1;
        panel->page = int16_t(c.page);
        EXPECT_EQ(StepScreenPageIndex(panel, c.bits), c.want);
        EXPECT_EQ(panel->page, c.want);
    }
}

}  // namespace
