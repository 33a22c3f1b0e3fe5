// The map-character road on the fixture game, from the image's entry point:
// the hub's extras entry begins the map in the character grid screen, whose
// page's confirm leaves for the map's menu flow, which restarts its menus and
// runs its category menu. The road runs twice at once, one run per heap and
// stack fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/map_files.h"

namespace map_character_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;

constexpr uint32_t kMaxFrames = 2'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 128;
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
    // The flow's words as the road ends.
    uint32_t menuState = 0, subState = 0;
    int32_t category = -1;
};

RoadSeen RunCharacterRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "map-character";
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
    const fe::FrontEndState& state = *fe::FrontEndStateBlock();
    s.menuState = state.menuState;
    s.subState = state.subState;
    s.category = state.category;
    return s;
}

const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = [] {
        std::vector<std::function<RoadSeen()>> r;
        for (int fill : kFills) r.push_back([fill] { return RunCharacterRoad(fill); });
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

TEST(MapCharacterRoad, BothFillsReachTheCategoryMenuAfterTheCharacterGridScreenWithOneHashStream) {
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
    EXPECT_EQ(a.boutCount, 0u);
}

// The hub's entry asks for the character grid screen's mode, whose task
// loads its files (state 0), builds the page (1) and runs it (2); the
// page's confirm leaves for the menu flow's mode (no set-up mode between),
// whose flow restarts its menus, boots and runs the category menu.
TEST(MapCharacterRoad, TheGridScreensConfirmLeavesForTheMenuFlowsCategoryMenu) {
    const RoadSeen& a = BothFills()[0];
    const std::vector<int32_t> modes = Modes(a);
    const auto screen = std::find(modes.begin(), modes.end(), fixture::kMapCharacterGridMode);
    ASSERT_NE(screen, modes.end());
    ASSERT_NE(screen + 1, modes.end());
    EXPECT_EQ(*(screen + 1), flow::kFlowModeSettings);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), flow::kFlowModeSystemHub), 0);
    EXPECT_TRUE(NotedInOrder(
        a, {"character grid screen: state 0", "character grid screen: state 1", "character grid screen: state 2",
            "character grid screen: press 0x8", "character grid screen: press 0x1000", "menu flow: restart to boot",
            "menu flow: boot", "menu flow: category menu, sub-state 0x105",
            "character grid screen: the category menu runs after the screen"}));
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowCategoryMenu));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
    EXPECT_EQ(a.category, 0);
}

}  // namespace map_character_road_testing
