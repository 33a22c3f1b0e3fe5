// The pause-toggle road on the fixture game, from the image's entry point:
// practice's fight, whose start opens the pause menu and whose start again
// closes it through the fight's pause control, and the fight goes on. The
// road runs twice at once, one run per heap and stack fill, each in a process
// of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"

namespace pause_toggle_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 64;
constexpr uint32_t kNoteChars = 160;
constexpr int kFills[2] = {0xA5, 0x5A};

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
    uint32_t boutCount = 0;
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteCount = 0;
    // The screen stack and the game mode as the road ends.
    int32_t openScreens = -1;
    int32_t gameMode = -1;
};

RoadSeen RunPauseRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "pause-toggle";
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
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteChars - 1);
    s.openScreens = fe::Screens()->openCount;
    if (!road.bouts.empty()) s.gameMode = road.bouts.front().gameMode;
    return s;
}

const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = [] {
        std::vector<std::function<RoadSeen()>> r;
        for (int fill : kFills) r.push_back([fill] { return RunPauseRoad(fill); });
        return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(r, 240);
    }();
    return runs;
}

std::vector<std::string> Notes(const RoadSeen& s) {
    std::vector<std::string> notes;
    for (uint32_t i = 0; i < s.noteCount; ++i) notes.emplace_back(s.notes[i]);
    return notes;
}
bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }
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

// The pause menu opens on the first start; the second start closes it from
// the fight's pause control within a few frames, the fight (scene state 2)
// goes on with no screen open, and both fills hash alike every frame.
TEST(PauseToggleRoad, TheSecondStartClosesThePauseMenuAndTheFightGoesOn) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(b.reachedEnd) << b.failure;
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Notes(a), Notes(b));
    EXPECT_TRUE(
        NotedInOrder(a, {"pause: the pause menu is up (1 screens open)", "pause: start again on the open menu",
                         "pause: the pause button closed the menu, scene state 2", "pause: the fight went on"}));
    EXPECT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.gameMode, static_cast<int32_t>(flow::kGameModePractice));
    EXPECT_EQ(a.openScreens, 0);
    EXPECT_EQ(a.modes[a.modeCount - 1], flow::kFlowModeMatch);
}

}  // namespace pause_toggle_road_testing
