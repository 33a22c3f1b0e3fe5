// The map-grid road on the fixture game, from the image's entry point: the
// map's menu flow leads to the entry menu, a won fight opens the link to the
// grid's entry, whose grid page starts a fight from its first fight's cell;
// the grid's result books the cell and the flow returns to the entry menu.
// The road runs twice at once, one run per heap and stack fill, each in a
// process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "game/records/layout_records.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/grid_files.h"

namespace map_grid_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 5'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxNotes = 128;
constexpr uint32_t kNoteChars = 160;
// The slot a win that clears every category unlocks.
constexpr int32_t kAllCategoriesSlot = 5;

using BoutSeen = road_kit::BoutSeen<>;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, BoutsSeen<kMaxBouts>, NotesSeen<kMaxNotes, kNoteChars> {
    // The flow's words, the grid's record and the progress as the road ends.
    uint32_t menuState = 0, subState = 0, result = 0, gridSource = 0;
    int32_t category = -1, entry = -1, gridRow = -1, gridColumn = -1, group = -1;
    uint32_t points = 0;
    int32_t funds = -1;
    uint8_t categoryState = 0;
    int32_t allCategoriesSlot = -1;
};

RoadSeen RunGridRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    const fe::FrontEndState& state = *fe::FrontEndStateBlock();
    s.menuState = state.menuState;
    s.subState = state.subState;
    s.result = state.result;
    s.gridSource = state.gridSource;
    s.category = state.category;
    s.entry = state.entry;
    s.gridRow = state.gridRow;
    s.gridColumn = state.gridColumn;
    s.group = guest::GuestPtr<fe::MapPageRecord>(fe::kMapPageRecordsAddress)->group;
    const guest::GuestPtr<fe::FrontEndSettingsBlock> profile(state.settings);
    if (profile) {
        s.points = profile->settingsWord;
        s.funds = profile->funds;
    }
    const guest::GuestAddress states = fe::ItemMarks()->flags;
    if (states != 0) s.categoryState = guest::Load8(states + static_cast<uint32_t>(fixture::kGridCategory));
    s.allCategoriesSlot = game::progress::GetSlotStatus(kAllCategoriesSlot, 0);
    return s;
}

const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = RunWithBothFills<RoadSeen>(RunGridRoad, "map-grid");
    return runs;
}

TEST(MapGridRoad, BothFillsReachTheEntryMenuAfterTheGridsFightWithOneHashStream) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .modes = true, .notes = true});
}

// Both fights are the boxer against the computer's kicker in game mode 14,
// and side 1 wins both (the computer's life drains away: outcome 11): the
// first from the entry's book, the second from the grid; after each the
// front end's hand-over (mode 16) leads back to the menu flow's mode.
TEST(MapGridRoad, SideOneWinsTheEntrysFightAndTheGridsFight) {
    const RoadSeen& a = BothFills()[0];
    ASSERT_EQ(a.boutCount, 2u);
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        const BoutSeen& bout = a.bouts[i];
        EXPECT_EQ(bout.characters[0], fixture::kGridOwnCharacter) << i;
        EXPECT_EQ(bout.characters[1], fixture::kGridOpponent) << i;
        EXPECT_FALSE(bout.computer[0]) << i;
        EXPECT_TRUE(bout.computer[1]) << i;
        EXPECT_EQ(bout.gameMode, flow::kGameModeMap) << i;
        EXPECT_EQ(bout.outcome, 11) << i;
    }
    const std::vector<int32_t> modes = Modes(a);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), flow::kFlowModeMatch), 2);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), flow::kFlowModeFrontEnd), 2);
    EXPECT_EQ(modes.back(), flow::kFlowModeSettings);
}

// The first fight's clear opens the link right of the first entry: a step
// right makes the grid's entry the current one, and A chooses it (its book
// first): the grid page opens on its group's start cell, whose B opens the
// choice box asking whether to leave the grid, and A on its "no" keeps the
// page running; a step right (the
// next row) puts the cursor on the first fight, and A starts it from the
// grid. The grid's result counts out, the flow returns to the entry menu.
TEST(MapGridRoad, TheGridsEntryOpensItsPageWhoseFightStartsFromTheGrid) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_TRUE(
        NotedInOrder(a, {"menu flow: entry menu, sub-state 0x105",
                         "grid: the first entry's fight starts",
                         "grid: the first fight's result has counted out (result 0, grid source 0",
                         "menu flow: restart to return",
                         "menu flow: return, sub-state 0x100",
                         "grid: the entry menu runs again after the first fight",
                         "grid: the grid's entry (0, 1)",
                         "menu flow: entry menu, sub-state 0x106, category 0, entry 1",
                         "menu flow: grid page, sub-state 0x100",
                         "grid: cursor at row 0, column 0 of group 1",
                         "grid: the grid page runs",
                         "grid: the choice box asks whether to leave the grid",
                         "grid: the choice box's no keeps the grid page",
                         "grid: cursor at row 1, column 0 of group 1",
                         "grid: the cursor is on the first fight",
                         "grid: the fight starts from the grid (source 1, cell row 1, column 0)",
                         "grid: the grid fight's countdown gives its cue",
                         "grid: the grid fight's result has counted out (result 2, grid source 1, cell mark 0x3)",
                         "menu flow: return, sub-state 0x100",
                         "menu flow: entry menu, sub-state 0x105, category 0, entry 1",
                         "grid: back on the entry menu after the fight"}));
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowEntryMenu));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
    EXPECT_EQ(a.category, fixture::kGridCategory);
    EXPECT_EQ(a.entry, fixture::kGridEntry);
    EXPECT_EQ(a.group, fixture::kGridGroup);
    EXPECT_EQ(a.gridRow, 1);
    EXPECT_EQ(a.gridColumn, 0);
}

// The grid fight's booking: a bookable cell won, so its entry is cleared;
// as the category's last entry, the result is 2 (the category completed, its
// state byte 4), and with every category complete slot 5 unlocks. The cell's
// points (1,200: the profile's first points band passed) and its currency
// (500) are the profile's.
TEST(MapGridRoad, TheGridsResultBooksTheCellsPointsAndCurrencyAndCompletesTheCategory) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_EQ(a.result, 2u);
    EXPECT_EQ(a.gridSource, 1u);
    EXPECT_EQ(a.points, static_cast<uint32_t>(fixture::kGridFightPoints));
    EXPECT_EQ(a.funds, static_cast<int32_t>(fixture::kGridFightFunds));
    EXPECT_EQ(a.categoryState, 4);
    EXPECT_NE(a.allCategoriesSlot, 0);
    EXPECT_TRUE(NotedInOrder(a, {"grid: back on the entry menu after the fight (result 2, points 1200, funds 500)"}));
}

}  // namespace map_grid_road_testing
