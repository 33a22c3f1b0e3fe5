// The pause-toggle road on the fixture game, from the image's entry point:
// practice's fight, whose start opens the pause menu and whose start again
// closes it through the fight's pause control, and the fight goes on. The
// road runs twice at once, one run per heap and stack fill, each in a process
// of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace pause_toggle_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 64;
constexpr uint32_t kNoteChars = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteChars> {
    uint32_t boutCount = 0;
    // The screen stack and the game mode as the road ends.
    int32_t openScreens = -1;
    int32_t gameMode = -1;
};

RoadSeen RunPauseRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    s.openScreens = fe::Screens()->openCount;
    if (!road.bouts.empty()) s.gameMode = road.bouts.front().gameMode;
    return s;
}

const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = RunWithBothFills<RoadSeen>(RunPauseRoad, "pause-toggle");
    return runs;
}

// The pause menu opens on the first start; the second start closes it from
// the fight's pause control within a few frames, the fight (scene state 2)
// goes on with no screen open, and both fills hash alike every frame.
TEST(PauseToggleRoad, TheSecondStartClosesThePauseMenuAndTheFightGoesOn) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .notes = true});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(
        NotedInOrder(a, {"pause: the pause menu is up (1 screens open)", "pause: start again on the open menu",
                         "pause: the pause button closed the menu, scene state 2", "pause: the fight went on"}));
    EXPECT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.gameMode, static_cast<int32_t>(flow::kGameModePractice));
    EXPECT_EQ(a.openScreens, 0);
    EXPECT_EQ(a.modes[a.modeCount - 1], flow::kFlowModeMatch);
}

}  // namespace pause_toggle_road_testing
