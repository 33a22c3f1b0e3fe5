// The course roads with the second value set on the fixture game from the
// image's entry point: time attack and arcade started from the hub's extras'
// entries with the mode's argument 1, side 1 through its option page, and
// each bout's opponent with the item the mode's rules give it (the course
// step's in time attack, one drawn from the opponent's in arcade). Each road
// runs twice at once, one run per heap and stack fill, each in a process of
// its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/team_files.h"

namespace item_courses_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 8'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxSceneStates = 48;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 200;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeCount = 0;
    int32_t sceneStates[kMaxSceneStates] = {};
    uint32_t sceneStateCount = 0;
    char notes[kMaxNotes][kNoteLength] = {};
    uint32_t noteCount = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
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
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.sceneStateCount = static_cast<uint32_t>(std::min<size_t>(road.sceneStates.size(), kMaxSceneStates));
    for (uint32_t i = 0; i < s.sceneStateCount; ++i) s.sceneStates[i] = road.sceneStates[i].value;
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteLength - 1);
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<int32_t> SceneStates(const RoadSeen& s) { return {s.sceneStates, s.sceneStates + s.sceneStateCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }
bool Noted(const RoadSeen& s, const std::string& text) {
    const std::vector<std::string> notes = Notes(s);
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& n) { return n.rfind(text, 0) == 0; });
}

// The computer's item the watch noted at bout `bout`'s fight, or -1.
int32_t ComputerItem(const RoadSeen& s, const std::string& label, int32_t bout) {
    const std::string head = label + ": bout " + std::to_string(bout) + " with the second value set 1:";
    for (const std::string& n : Notes(s)) {
        if (n.rfind(head, 0) != 0) continue;
        const size_t at = n.rfind(" item ");
        return at == std::string::npos ? -1 : std::stoi(n.substr(at + 6));
    }
    return -1;
}

// Both roads run once for all the suite's checks, each with both fills.
class ItemCourseRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (const char* name : {"time-attack-items", "arcade-items"})
            for (int fill : kFills) runs.push_back([name, fill] { return RunRoad(name, fill); });
        const std::vector<RoadSeen> all = guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 300);
        runs_ = new std::map<std::string, std::vector<RoadSeen>>{{"time-attack-items", {all[0], all[1]}},
                                                                 {"arcade-items", {all[2], all[3]}}};
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A(const std::string& name) { return (*runs_)[name][0]; }
    static std::map<std::string, std::vector<RoadSeen>>* runs_;
};
std::map<std::string, std::vector<RoadSeen>>* ItemCourseRoads::runs_ = nullptr;

// Each road's hub entry starts its course as a match from the hub: the
// selection, then the match, up to the road's end.
TEST_F(ItemCourseRoads, TheHubsEntriesLeadThroughTheSelectionIntoTheCourse) {
    for (const char* name : {"time-attack-items", "arcade-items"}) {
        const RoadSeen& a = A(name);
        ASSERT_TRUE(a.ran) << name;
        EXPECT_TRUE(a.reachedEnd) << name << ": " << a.failure;
        EXPECT_EQ(Modes(a),
                  (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen,
                                        flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA, flow::kFlowModeTitle,
                                        flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection, flow::kFlowModeMatch}))
            << name;
    }
}

// In time attack each step's opponent holds its course step's item, and the
// special bout hands over to a bout of its own.
TEST_F(ItemCourseRoads, TimeAttacksOpponentsHoldTheirCourseStepsItems) {
    const RoadSeen& a = A("time-attack-items");
    EXPECT_TRUE(Noted(a, "time attack with items: the hub's entry with items is started"));
    for (int32_t step = 1; step <= fixture::kTimeAttackSteps; ++step)
        EXPECT_EQ(ComputerItem(a, "time attack with items", step), fixture::kTimeAttackItems[step - 1]) << step;
    const std::vector<int32_t> states = SceneStates(a);
    EXPECT_NE(std::find(states.begin(), states.end(), flow::kSceneStateSpecialBout), states.end());
}

// In arcade the computer's item is drawn among those the mode's rule allows
// (items 2 and 3, whatever the progress), at the selection and again for the
// next bout's opponent.
TEST_F(ItemCourseRoads, ArcadesOpponentsDrawTheirItems) {
    const RoadSeen& a = A("arcade-items");
    for (int32_t bout : {1, 2}) {
        const int32_t item = ComputerItem(a, "arcade with items", bout);
        EXPECT_TRUE(item == 2 || item == 3) << bout << ": " << item;
    }
}

TEST_F(ItemCourseRoads, TwoFillsHashAlikeEveryFrame) {
    for (const char* name : {"time-attack-items", "arcade-items"}) {
        const RoadSeen& a = (*runs_)[name][0];
        const RoadSeen& b = (*runs_)[name][1];
        ASSERT_TRUE(a.ran && b.ran) << name;
        ASSERT_EQ(a.frames, b.frames) << name;
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << name << " frame " << f + 1;
        EXPECT_EQ(Modes(a), Modes(b)) << name;
        EXPECT_EQ(SceneStates(a), SceneStates(b)) << name;
        EXPECT_EQ(Notes(a), Notes(b)) << name;
    }
}

}  // namespace item_courses_road_testing
