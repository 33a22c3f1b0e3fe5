// The map road on the fixture game, from the image's entry point: the hub's
// map entry begins game mode 14 in the map's set-up mode, which switches to
// the menu flow's mode, whose flow restarts its menus, loads their files,
// boots, passes the intro and the loading screen and runs its category menu
// and its dialog; an A chooses the category, whose intro and guide pages
// lead to its entry menu, and the entry's book starts a fight against the
// computer; after the fight's result and the unlock scene the flow comes
// back and returns to the entry menu, whose dialog's leave box leaves the map
// for the hub. The road runs
// twice at once, one run per heap and stack fill, each in a process of its
// own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/map_files.h"

namespace map_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 96;
constexpr uint32_t kNoteChars = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteChars> {
    uint32_t boutCount = 0;
    int32_t characters[2] = {-1, -1};
    bool computer[2] = {false, false};
    int32_t boutGameMode = -1, outcome = -1;
    int32_t gameMode = -1;
};

RoadSeen RunMapRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    if (!road.bouts.empty()) {
        const matchrun::RoadBout& b = road.bouts.front();
        for (int k = 0; k < 2; ++k) {
            s.characters[k] = b.characters[k];
            s.computer[k] = b.computer[k];
        }
        s.boutGameMode = b.gameMode;
        s.outcome = b.outcome;
    }
    s.gameMode = road.gameMode;
    return s;
}

const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = RunWithBothFills<RoadSeen>(RunMapRoad, "map");
    return runs;
}

TEST(MapRoad, BothFillsFightFromTheFlowAndLeaveTheMapWithOneHashStream) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .modes = true, .notes = true});
}

// The hub's map entry asks for the map's set-up (mode 24) with game mode 14,
// which switches to the menu flow's mode (28); the flow's fight is the match
// (mode 7), after which the unlock scene (16) leaves for the flow's mode
// again; the map left from its leave box passes the unlock scene once more,
// which leaves for the title (5), whose press opens the hub (40) again.
TEST(MapRoad, TheMapsModesRunFromTheSetUpToTheFlowTheFightAndBack) {
    const RoadSeen& a = BothFills()[0];
    const std::vector<int32_t> modes = {
        flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
        flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub,    flow::kFlowModeSettings,
        flow::kFlowModeMatch,    flow::kFlowModeFrontEnd,      flow::kFlowModeSettings,     flow::kFlowModeFrontEnd,
        flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry};
    EXPECT_EQ(Modes(a), modes);
}

// The flow's task starts as a re-entered front end (the restart to the
// boot), boots, shows the intro and the loading screen, and runs the
// category menu; start there opens the dialog and B in the dialog returns to
// the running menu. An A then chooses the category (the pad pass's copy of
// the A into a start taken back): the category is new, so its intro and its
// guide pages come first (the flow boots again with the entry menu as its
// return state), and A on the last page leads to the entry menu, where an A
// opens the entry's book.
TEST(MapRoad, TheFlowGoesFromItsCategoryMenuAndDialogToTheChosenCategorysEntryAndItsBook) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_TRUE(NotedInOrder(
        a, {"menu flow: restart to boot", "menu flow: boot", "menu flow: intro", "menu flow: loading",
            "menu flow: category menu, sub-state 0x100", "menu flow: category menu, sub-state 0x105",
            "menu flow: category menu, sub-state 0x104", "menu flow: category menu, sub-state 0x105",
            "menu flow: the dialog closed", "menu flow: entry menu, sub-state 0x100", "menu flow: boot",
            "menu flow: intro", "menu flow: loading, sub-state 0x102", "menu flow: entry menu, sub-state 0x100",
            "menu flow: entry menu, sub-state 0x105", "menu flow: entry menu, sub-state 0x106"}));
}

// The book's confirm starts the entry's fight: side 1's character from the
// entry's first line-up against its one opponent, the computer's, in game
// mode 14; it runs to the round's ten seconds. Its result counts out, and
// the flow restarts to its return state (0x10F, as it waited for the match
// in 0x10A), returns and runs the entry menu again.
TEST(MapRoad, TheBooksConfirmStartsTheEntrysFightAndTheFlowReturnsToTheEntryMenu) {
    const RoadSeen& a = BothFills()[0];
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.characters[0], fixture::kMapFightCharacter);
    EXPECT_EQ(a.characters[1], fixture::kMapFightOpponent);
    EXPECT_FALSE(a.computer[0]);
    EXPECT_TRUE(a.computer[1]);
    EXPECT_EQ(a.boutGameMode, flow::kGameModeMap);
    EXPECT_TRUE(a.outcome == 11 || a.outcome == 13) << a.outcome;
    EXPECT_TRUE(NotedInOrder(a, {"menu flow: entry menu, sub-state 0x106", "map fight: the result has counted out",
                                 "menu flow: restart to return", "menu flow: return, sub-state 0x100",
                                 "menu flow: entry menu, sub-state 0x100", "menu flow: entry menu, sub-state 0x105"}));
}

// Back on the entry menu, start opens its dialog, whose own page's confirm
// (two screens open) asks whether to leave the map: the leave box opens on
// its "no", up moves it to "yes" and A confirms, which raises the mode flow's
// exit; the unlock scene then leaves for the title.
TEST(MapRoad, TheEntryMenusDialogLeavesTheMapThroughItsLeaveBoxForTheHub) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_TRUE(NotedInOrder(a, {"menu flow: return, sub-state 0x100", "menu flow: entry menu, sub-state 0x105",
                                 "menu flow: entry menu, sub-state 0x104", "menu flow: entry menu, sub-state 0x10b",
                                 "menu flow: the leave box's yes confirmed"}));
}

}  // namespace map_road_testing
