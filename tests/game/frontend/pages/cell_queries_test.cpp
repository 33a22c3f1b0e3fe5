// The current-cell queries over bound list and map layouts, in both modes,
// and their defaults before anything is bound.
#include <cmath>
#include <limits>

#include "game/frontend/pages/cell_queries.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "page_layer_fixture.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::PageLayerTest;
using namespace layout_test;

namespace {

constexpr int kPage = 1;
constexpr int kListRow = 2, kListColumn = 3;
constexpr int kMapRow = 4, kMapColumn = 5;

class CellQueryTest : public PageLayerTest {
protected:
    void SetUp() override {
        LayoutPlan list = LayoutPlan::List();
        list.cells.push_back(MakeCell(1));
        for (uint32_t i = 0; i < 4; ++i) list.options.push_back(MakeOption(i + 1, i == 2, i == 3));
        list.cellGrid[list.ListIndex(kListRow, kListColumn)] = 0;
        list.optionGrid[list.ListIndex(kListRow, kListColumn)] = 0;
        BindList(kPage, list);

        LayoutPlan map = LayoutPlan::Map();
        map.cells.push_back(MakeCell(2));
        map.cells.back().halves[2] = 0xFFFE;  // shortB -2
        map.cells.back().bytes[0] = 0x40;     // flags
        map.cells.back().bytes[3] = 5;        // level
        for (uint32_t i = 0; i < 4; ++i) map.options.push_back(MakeOption(i + 11, i == 2, i == 3));
        map.cellGrid[map.MapIndex(0, kMapRow, kMapColumn)] = 0;
        map.optionGrid[map.MapIndex(0, kMapRow, kMapColumn)] = 0;
        mapPlan_ = map;
        BindMap(kPage, map);

        FrontEndState& s = *State();
        s.bookIndex = kPage;
        s.category = kListRow;
        s.entry = kListColumn;
        s.gridRow = kMapRow;
        s.gridColumn = kMapColumn;
    }
    void MapMode(int32_t menuItem) {
        State()->gridSource = 0x82001234;
        State()->category = menuItem;
    }
    MapLayoutCell& MapCell() { return *GuestPtr<MapLayoutCell>(MapRecord(kPage)->cells.get()); }
    int8_t& Visited() { return MapRecord(kPage)->visited[kMapRow][kMapColumn]; }
    LayoutOption& MapOption(int i) { return GuestPtr<LayoutOption>(MapRecord(kPage)->options.get())[i]; }

    LayoutPlan mapPlan_;
};

TEST_F(CellQueryTest, CellFieldsFollowTheCurrentObject) {
    EXPECT_EQ(GetFrontEndObject(), 0u);
    EXPECT_EQ(GetPageGridValue(), 0x1001);
    EXPECT_EQ(GetCurrentCellShortA(), 0x2001);
    EXPECT_EQ(GetCurrentCellShortB(), 0x3001);
    EXPECT_EQ(GetCurrentOptionShort10(1), 0x102);
    MapMode(0);
    EXPECT_EQ(GetFrontEndObject(), 0x82001234u);
    EXPECT_EQ(GetPageGridValue(), 0x1002);
    EXPECT_EQ(GetCurrentCellShortA(), 0x2002);
    EXPECT_EQ(GetCurrentCellShortB(), -2);
    EXPECT_EQ(GetCurrentOptionShort10(1), 0x10C);
}

TEST_F(CellQueryTest, OptionQueriesForwardToTheirReaders) {
    struct Case {
        const char* name;
        int32_t (*query)(int32_t);
        int32_t n, list, map;
    };
    const Case cases[] = {
        {"plain 16 (flagged values)", GetCurrentOptionPlain16, 0, -1, -1},
        {"flagged 16", GetCurrentOptionFlagged16, 2, 0x403, 0x40D},
        {"short 12", GetCurrentOptionShort12, 2, 0x203, 0x20D},
        {"short 12 past list B", GetCurrentOptionShort12, 3, -1, -1},
        {"plain 14", GetCurrentOptionPlain14, 1, 0x302, 0x30C},
        {"flagged 14 (plain values)", GetCurrentOptionFlagged14, 1, -1, -1},
        {"option 18", GetCurrentCellOption18, 2, 0x503, 0x50D},
        {"flagged 18", GetCurrentOptionFlagged18, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State()->gridSource = 0;
        State()->category = kListRow;
        EXPECT_EQ(c.query(c.n), c.list);
        MapMode(0);
        EXPECT_EQ(c.query(c.n), c.map);
    }
    GuestPtr<be<int32_t>> out(Alloc(12));
    State()->gridSource = 0;
    State()->category = kListRow;
    EXPECT_EQ(GetCurrentOptionTriple(1, out, out + 1, out + 2), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], -2);
}

TEST_F(CellQueryTest, MapItemFiveVisitsACellOnce) {
    flow::GetGameState()->timerSeconds = 1000;
    MapMode(5);
    EXPECT_EQ(IsMapMenuItemFive(), 1);
    EXPECT_EQ(GetCurrentCellOption18(1), 0x50C);
    EXPECT_EQ(State()->optionValue, 0x50C);
    EXPECT_EQ(Visited(), 1);
    EXPECT_EQ(GetCurrentCellOption18(1), 1000);
    EXPECT_EQ(GetCurrentCellOption18(0), 1000);
    EXPECT_EQ(GetCurrentOptionFlagged18(0), -1);
}

TEST_F(CellQueryTest, MapItemFiveWithAFlaggedValueAddsOptionZerosFlaggedValue) {
    flow::GetGameState()->timerSeconds = 1000;
    MapMode(5);
    MapOption(1).flaggedBoth = 0x4002;
    MapOption(0).flaggedBoth = 0x4007;
    State()->optionValue = 77;
    EXPECT_EQ(GetCurrentCellOption18(1), 1007);
    EXPECT_EQ(State()->optionValue, 77);  // not stored
    Visited() = 0;
    MapOption(0).flaggedBoth = 0x0007;
    EXPECT_EQ(GetCurrentCellOption18(1), 1000);
}

TEST_F(CellQueryTest, MapItemsTenAndThirteenUseTheKeptFloat) {
    for (int32_t item : {10, 13}) {
        SCOPED_TRACE(item);
        MapMode(item);
        Visited() = 1;
        State()->visitedValue = -7.9f;
        EXPECT_EQ(GetCurrentOptionShort10(1), -7);  // without reading options
        State()->visitedValue = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(GetCurrentOptionShort10(1), 0x7FFFFFFF);
        State()->visitedValue = 3e9f;
        EXPECT_EQ(GetCurrentOptionShort10(1), 0x7FFFFFFF);
        Visited() = 0;
        State()->visitedValue = 42.5f;
        EXPECT_EQ(GetCurrentOptionShort10(1), 0x10C);  // option 0 positive: option n
        MapOption(0).shortA = 0;
        EXPECT_EQ(GetCurrentOptionShort10(1), 42);
        MapOption(0).shortA = 0x10B;
    }
}

TEST_F(CellQueryTest, LayoutSlotWords) {
    ListRecord(kPage)->layoutSlots[3] = 33;
    MapRecord(kPage)->layoutSlots[3] = 44;
    EXPECT_EQ(GetLayoutSlotWord(3), 33);
    EXPECT_EQ(GetLayoutSlotWord(8), -1);
    EXPECT_EQ(GetLayoutSlotWord(-1), -1);
    MapMode(0);
    EXPECT_EQ(GetLayoutSlotWord(3), 44);
    EXPECT_EQ(GetLayoutSlotWord(8), -1);
}

TEST_F(CellQueryTest, PlayerProgressSlot) {
    GuestPtr<game::fight::FighterRecord> player(Alloc(sizeof(game::fight::FighterRecord)));
    EXPECT_EQ(GetPlayerProgressSlot(), 0u);  // no controlling player
    flow::GetGameState()->controllingPlayer = player.Address();
    ListRecord(kPage)->progressSlots[2] = -48;
    MapRecord(kPage)->progressSlots[2] = 5;
    MapRecord(kPage)->progressSlots[7] = -48;
    struct Case {
        int16_t index;
        bool map;
        uint32_t expected;
    };
    for (const Case& c : {Case{2, false, 1}, Case{2, true, 0}, Case{7, true, 1}, Case{8, true, 0}, Case{-1, false, 0},
                          Case{3, false, 0}}) {
        SCOPED_TRACE(c.index);
        player->progressIndex = c.index;
        State()->gridSource = c.map ? 1 : 0;
        EXPECT_EQ(GetPlayerProgressSlot(), c.expected);
    }
}

TEST_F(CellQueryTest, CellLevelAndAttributeInTheMapMode) {
    g_frontEndImageData.gridLevelScale = 0.125f;
    struct Case {
        int8_t level;
        int32_t clamped;
        float attribute;
    };
    SetGameMode(14);
    for (const Case& c : {Case{-3, 0, 0.0f}, Case{-1, 0, 0.0f}, Case{5, 5, 0.625f}, Case{12, 9, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.level));
        MapCell().level = c.level;
        EXPECT_EQ(GetCurrentCellLevel(), c.clamped);  // whatever the current object holds
        EXPECT_FLOAT_EQ(ReadGridEntryAttribute(), c.attribute);
    }
    g_frontEndImageData.gridLevelScale = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ReadGridEntryAttribute(), 0.0f);
    SetGameMode(3);
    EXPECT_EQ(GetCurrentCellLevel(), 0);
    const float drawn = ReadGridEntryAttribute();
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 1.0f);
}

TEST_F(CellQueryTest, CellFlags) {
    EXPECT_EQ(IsCursorEntryFlagged(), 1u);  // the map cursor's cell, in list mode too
    EXPECT_EQ(IsCellFlagClear(MapRecord(kPage), kMapRow, kMapColumn), 1);
    MapCell().flags = 0x41;
    EXPECT_EQ(IsCellFlagClear(MapRecord(kPage), kMapRow, kMapColumn), 0);
    MapCell().flags = 0x01;
    EXPECT_EQ(IsCursorEntryFlagged(), 0u);
    EXPECT_EQ(IsCellFlagClear(MapRecord(kPage), 0, 0), 0);  // no cell there
    State()->gridRow = 0;
    EXPECT_EQ(IsCursorEntryFlagged(), 0u);
}

TEST_F(CellQueryTest, PhaseWord) {
    EXPECT_EQ(IsMenuPhaseFour(), 0);
    State()->panelMode = 4;
    EXPECT_EQ(IsMenuPhaseFour(), 1);
    EXPECT_EQ(IsMapMenuItemFive(), 0);
}

TEST_F(CellQueryTest, TheFightsPerFrameQueriesAllocateNothing) {
    GuestPtr<game::fight::FighterRecord> player(Alloc(sizeof(game::fight::FighterRecord)));
    player->progressIndex = 2;
    flow::GetGameState()->controllingPlayer = player.Address();
    g_frontEndImageData.gridLevelScale = 0.125f;
    SetGameMode(14);
    MapMode(0);
    constexpr GuestAddress kHook = 0x82FF0300;
    guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> guestAllocations(kHook);
    Store32(game::platform::kAllocationHook, kHook);
    uint32_t answers = 0;
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 120; ++frame) {
        answers += GetFrontEndObject() != 0 ? 1 : 0;
        answers += IsCursorEntryFlagged();
        answers += GetPlayerProgressSlot();
        answers += ReadGridEntryAttribute() > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    Store32(game::platform::kAllocationHook, 0);
    EXPECT_EQ(guestAllocations.callCount(), 0u);
    EXPECT_EQ(answers, 120u * 3);  // the cell is marked, level 5: every answer but the progress slot
}

// Each page and form reads its own record's slot; other page indices read none.
TEST_F(CellQueryTest, PlayerProgressSlotReadsTheCurrentPagesRecord) {
    GuestPtr<game::fight::FighterRecord> player(Alloc(sizeof(game::fight::FighterRecord)));
    flow::GetGameState()->controllingPlayer = player.Address();
    player->progressIndex = 3;
    ListRecord(0)->progressSlots[3] = -48;
    ListRecord(1)->progressSlots[3] = 5;
    MapRecord(0)->progressSlots[3] = 5;
    MapRecord(1)->progressSlots[3] = -48;
    struct Case {
        int32_t page;
        bool map;
        uint32_t expected;
    };
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 0}, Case{0, true, 0}, Case{1, true, 1}, Case{2, true, 0},
                          Case{-1, false, 0}, Case{0x100, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.page << "/" << c.map);
        State()->bookIndex = c.page;
        State()->gridSource = c.map ? 1 : 0;
        EXPECT_EQ(GetPlayerProgressSlot(), c.expected);
    }
}

// Before the layouts are loaded the fight and the sound front-end still ask.
class UnboundQueryTest : public PageLayerTest {};

TEST_F(UnboundQueryTest, EveryQueryGivesItsDefault) {
    for (uint32_t object : {0u, 1u}) {
        for (int32_t page : {0, 1, 2, -1}) {
            SCOPED_TRACE(::testing::Message() << object << "/" << page);
            State()->gridSource = object;
            State()->bookIndex = page;
            State()->category = 5;
            SetGameMode(14);
            EXPECT_EQ(GetCurrentOptionShort10(0), -1);
            EXPECT_EQ(GetCurrentCellOption18(0), object != 0 && page >= 0 && page <= 1 ? 0 : -1);
            EXPECT_EQ(GetCurrentOptionPlain16(0), -1);
            EXPECT_EQ(GetPageGridValue(), 0);
            EXPECT_EQ(GetCurrentCellShortA(), 0);
            EXPECT_EQ(GetCurrentCellShortB(), 0);
            EXPECT_EQ(IsCursorEntryFlagged(), 0u);
            EXPECT_EQ(GetCurrentCellLevel(), 0);
            EXPECT_EQ(ReadGridEntryAttribute(), 0.0f);
            if (page > 1 || page < 0) {
                EXPECT_EQ(GetLayoutSlotWord(0), -1);
            }
            flow::GetGameState()->timerSeconds = 0;
        }
    }
}

}  // namespace
