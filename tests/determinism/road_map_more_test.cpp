// Two more roads of the map's menu flow on the fixture game, from the image's
// entry point, each run twice at once (one run per heap and stack fill, each
// in a process of its own, shared by its suite's checks):
// - map-grid-lost: the grid's fights next to its start cell, a won fight of
//   two opponents in turn whose first round asks the price choice, then a
//   fight side 1 loses with the lessons running in it;
// - map-switch: after the map-grid road's booked grid fight, the grid's
//   entry's right link to the second category (its intro first), whose own
//   link switches back to the first category's entry menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "game/records/layout_records.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/grid_files.h"
#include "tools/fixture_game/map_files.h"

namespace map_more_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxNotes = 160;
constexpr uint32_t kNoteChars = 160;
constexpr int kFills[2] = {0xA5, 0x5A};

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
    BoutSeen bouts[kMaxBouts];
    uint32_t boutCount = 0;
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteCount = 0;
    // The flow's words, the grid's marks and the category states as the road ends.
    uint32_t menuState = 0, subState = 0, result = 0, gridSource = 0;
    int32_t category = -1, entry = -1, gridRow = -1, gridColumn = -1;
    uint8_t priceCellMark = 0, lostCellMark = 0;
    uint8_t categoryStates[2] = {};
};

RoadSeen RunMapRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = name;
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
    const fe::MapPageRecord& page = *guest::GuestPtr<fe::MapPageRecord>(fe::kMapPageRecordsAddress);
    s.priceCellMark = page.movePermission[fixture::kGridPriceFightRow][fixture::kGridPriceFightColumn];
    s.lostCellMark = page.movePermission[fixture::kGridLostFightRow][fixture::kGridLostFightColumn];
    const guest::GuestAddress states = fe::ItemMarks()->flags;
    for (uint32_t k = 0; k < 2 && states != 0; ++k) s.categoryStates[k] = guest::Load8(states + k);
    return s;
}

std::vector<RoadSeen> RunBothFills(const char* name) {
    std::vector<std::function<RoadSeen()>> r;
    for (int fill : kFills) r.push_back([name, fill] { return RunMapRoad(name, fill); });
    return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(r, 240);
}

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

// Both fills reach the road's end with the same hash every frame.
void ExpectOneHashStream(const std::vector<RoadSeen>& runs) {
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(b.reachedEnd) << b.failure;
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Notes(a), Notes(b));
}

const std::vector<RoadSeen>& LostRuns() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-grid-lost");
    return runs;
}

TEST(MapGridLostRoad, BothFillsReachTheGridPageAfterTheLostFightAndItsDialogWithOneHashStream) {
    ExpectOneHashStream(LostRuns());
}

// The entry's fight and the price choice's fight are won (outcome 11), the
// fight whose cell drains side 1's own life is lost (13); all three are the
// boxer against the computer in game mode 14.
TEST(MapGridLostRoad, SideOneWinsTwoFightsAndLosesTheLessonsFight) {
    const RoadSeen& a = LostRuns()[0];
    ASSERT_EQ(a.boutCount, 3u);
    const int32_t outcomes[3] = {11, 11, 13};
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        EXPECT_EQ(a.bouts[i].characters[0], fixture::kGridOwnCharacter) << i;
        EXPECT_FALSE(a.bouts[i].computer[0]) << i;
        EXPECT_TRUE(a.bouts[i].computer[1]) << i;
        EXPECT_EQ(a.bouts[i].gameMode, flow::kGameModeMap) << i;
        EXPECT_EQ(a.bouts[i].outcome, outcomes[i]) << i;
    }
}

// The price choice's fight is not bookable: its win visits the cell (result
// 4, its mark 0x3), which opens the next column; the lost fight counts as a
// failure (result 1) and leaves its cell open but not visited. The lessons'
// notice shows, side 1's start takes it away, and the lesson runs until side
// 1 falls (the round's end notice). The flow returns to the grid page,
// whose dialog's one row (action code 6) closes every open screen and goes
// back to the running page.
TEST(MapGridLostRoad, TheWonVisitOpensTheLostFightAndTheLessonsRunInIt) {
    const RoadSeen& a = LostRuns()[0];
    EXPECT_TRUE(NotedInOrder(
        a,
        {"grid: the cursor is on the price choice's fight",
         "grid: the fight starts from the grid (source 1, cell row 0, column 1)",
         "grid: back on the grid page after the price choice's fight (result 4",
         "grid: cursor at row 0, column 2 of group 1", "grid: the cursor is on the lost fight",
         "grid: the fight starts from the grid (source 1, cell row 0, column 2)", "lessons: notice kind 0 of lesson 0",
         "lessons: notice kind 1 of lesson 0", "lessons: notice kind 4 of lesson 0",
         "grid: the grid fight's result has counted out (result 1, grid source 1",
         "grid: back on the grid page after the lost fight (result 1", "grid: the grid page's dialog opens",
         "grid: the grid page runs again after its dialog"}));
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowGridPage));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
    EXPECT_EQ(a.result, 1u);
    EXPECT_EQ(a.gridSource, 1u);
    EXPECT_EQ(a.gridRow, fixture::kGridLostFightRow);
    EXPECT_EQ(a.gridColumn, fixture::kGridLostFightColumn);
    EXPECT_EQ(a.priceCellMark, 0x3);
    EXPECT_EQ(a.lostCellMark, 0x1);
}

const std::vector<RoadSeen>& SwitchRuns() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-switch");
    return runs;
}

TEST(MapSwitchRoad, BothFillsReachTheFirstCategoryAfterTheSwitchWithOneHashStream) {
    ExpectOneHashStream(SwitchRuns());
}

// The grid's booked fight opens the grid's entry's right link: the second
// category is new, so the flow boots into its intro and loading screen
// before its entry menu (the intro marks it opened, state 3). Its entry's
// fight drains side 1's own life: lost (outcome 13, result 1), the option
// countdown counting its seconds down in it. Its entry's
// right link is open (its entry word is category 0's first), and the first
// category is opened, so the move runs the category switch (0x10B) and the
// first category's entry menu runs again on its entry 0.
TEST(MapSwitchRoad, TheSecondCategorysLinkSwitchesBackToTheFirst) {
    const RoadSeen& a = SwitchRuns()[0];
    ASSERT_EQ(a.boutCount, 3u);
    EXPECT_EQ(a.bouts[2].outcome, 13);
    EXPECT_TRUE(NotedInOrder(a, {
                                    "grid: back on the entry menu after the fight (result 2",
                                    "menu flow: boot, sub-state 0x105, category 1, entry 0",
                                    "menu flow: intro, sub-state 0x100, category 1",
                                    "menu flow: loading, sub-state 0x100, category 1",
                                    "menu flow: entry menu, sub-state 0x105, category 1, entry 0",
                                    "grid: category 1's entry menu runs (entry 0)",
                                    "grid: category 1's fight starts",
                                    "countdown: 3 seconds left",
                                    "countdown: 2 seconds left",
                                    "grid: the second category's fight's result has counted out (result 1",
                                    "grid: category 1's entry menu runs again after its fight (result 1)",
                                    "menu flow: category switch, sub-state 0x105, category 0, entry 0",
                                    "grid: the switch to category 0's entry 0 runs",
                                    "menu flow: entry menu, sub-state 0x105, category 0, entry 0",
                                    "grid: back on category 0's entry menu after the switch (entry 0)",
                                }));
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowEntryMenu));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
    EXPECT_EQ(a.category, fixture::kMapFightCategory);
    EXPECT_EQ(a.entry, fixture::kMapFightEntry);
    EXPECT_GE(a.categoryStates[fixture::kSwitchCategory], 3);
}

}  // namespace map_more_road_testing
