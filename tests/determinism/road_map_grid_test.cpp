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
#include <functional>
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
#include "support/child_run.h"
#include "tools/fixture_game/grid_files.h"

namespace map_grid_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;

constexpr uint32_t kMaxFrames = 5'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxNotes = 128;
constexpr uint32_t kNoteChars = 160;
constexpr int kFills[2] = {0xA5, 0x5A};
// The slot a win that clears every category unlocks.
constexpr int32_t kAllCategoriesSlot = 5;

struct BoutSeen {
    int32_t characters[2] = {-1, -1};
    bool computer[2] = {false, false};
    int32_t gameMode = -1, outcome = -1;
};

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeCount = 0;
    BoutSeen bouts[kMaxBouts];
    uint32_t boutCount = 0;
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteCount = 0;
    // The flow's words, the grid's record and the progress as the road ends.
    uint32_t menuState = 0, subState = 0, result = 0, gridSource = 0;
    int32_t category = -1, entry = -1, gridRow = -1, gridColumn = -1, group = -1;
    uint32_t points = 0;
    int32_t funds = -1;
    uint8_t categoryState = 0;
    int32_t allCategoriesSlot = -1;
};

RoadSeen RunGridRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "map-grid";
    run.roadToEnd = true;
    run.frames = kMaxFrames;
    run.world.fillByte = fill;
    run.marks = {static_cast<uint8_t>(kFills[0]), static_cast<uint8_t>(kFills[1])};
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    s.ran = road.ran;
    s.reachedEnd = road.reachedEnd;
    road.failure.copy(s.failure, sizeof s.failure - 1);
    s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kMaxFrames));
    for (uint32_t f = 0; f < s.frames; ++f) s.hashes[f] = static_cast<uint32_t>(road.hashes[f]);
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.boutCount = static_cast<uint32_t>(std::min<size_t>(road.bouts.size(), kMaxBouts));
    for (uint32_t i = 0; i < s.boutCount; ++i) {
        const matchrun::RoadBout& b = road.bouts[i];
        for (int k = 0; k < 2; ++k) {
            s.bouts[i].characters[k] = b.characters[k];
            s.bouts[i].computer[k] = b.computer[k];
        }
        s.bouts[i].gameMode = b.gameMode;
        s.bouts[i].outcome = b.outcome;
    }
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteChars - 1);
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
    static const std::vector<RoadSeen> runs = [] {
        std::vector<std::function<RoadSeen()>> r;
        for (int fill : kFills) r.push_back([fill] { return RunGridRoad(fill); });
        return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(r, 240);
    }();
    return runs;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) {
    std::vector<std::string> notes;
    for (uint32_t i = 0; i < s.noteCount; ++i) notes.emplace_back(s.notes[i]);
    return notes;
}
bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }
// The notes beginning with each of `texts`, in that order (others between them).
testing::AssertionResult NotedInOrder(const RoadSeen& s, const std::vector<std::string>& texts) {
    const std::vector<std::string> notes = Notes(s);
    size_t at = 0;
    for (const std::string& t : texts) {
        while (at < notes.size() && !StartsWith(notes[at], t)) ++at;
        if (at == notes.size()) return testing::AssertionFailure() << "no note \"" << t << "\" in its place";
        ++at;
    }
    return testing::AssertionSuccess();
}

TEST(MapGridRoad, BothFillsReachTheEntryMenuAfterTheGridsFightWithOneHashStream) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(b.reachedEnd) << b.failure;
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(Notes(a), Notes(b));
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
