// Survival's course of random opponents, on the fixture game from the
// image's entry point: the hub's extras start course 8, whose step table
// names no opponent, and the first step's opponent is drawn at the
// selection. The road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/random_survival_files.h"

namespace random_survival_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSceneStates = 32;
constexpr uint32_t kMaxNotes = 8;
constexpr uint32_t kNoteLength = 120;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t sceneStates[kMaxSceneStates] = {};
    uint32_t sceneStateCount = 0;
    int32_t outcome = 0;
    int32_t gameMode = -1;
    char notes[kMaxNotes][kNoteLength] = {};
    uint32_t noteCount = 0;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "survival-random";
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
    s.sceneStateCount = static_cast<uint32_t>(std::min<size_t>(road.sceneStates.size(), kMaxSceneStates));
    for (uint32_t i = 0; i < s.sceneStateCount; ++i) s.sceneStates[i] = road.sceneStates[i].value;
    s.outcome = road.bouts.empty() ? 0 : road.bouts.front().outcome;
    s.gameMode = road.gameMode;
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteLength - 1);
    return s;
}

std::vector<int32_t> SceneStates(const RoadSeen& s) { return {s.sceneStates, s.sceneStates + s.sceneStateCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }

class RandomSurvivalRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunRoad(fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* RandomSurvivalRoad::runs_ = nullptr;

// The entry starts survival on course 8 and its first step's bout opens.
TEST_F(RandomSurvivalRoad, TheHubsEntryStartsTheCourseOfRandomOpponents) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeSurvival);
    const std::vector<int32_t> states = SceneStates(a);
    EXPECT_NE(std::find(states.begin(), states.end(), flow::kSceneStateFight), states.end());
}

// The step names no opponent: the one drawn is a character of its own, not
// side 1's.
TEST_F(RandomSurvivalRoad, TheFirstStepsOpponentIsDrawnAmongTheOthers) {
    const std::vector<std::string> notes = Notes(A());
    const std::string head =
        "random survival: course " + std::to_string(fixture::kRandomSurvivalCourse) + " step 1: side 1 character ";
    const auto it =
        std::find_if(notes.begin(), notes.end(), [&head](const std::string& n) { return n.rfind(head, 0) == 0; });
    ASSERT_NE(it, notes.end());
    const int32_t mine = std::stoi(it->substr(head.size()));
    const int32_t drawn = std::stoi(it->substr(it->rfind(' ') + 1));
    EXPECT_GE(drawn, 0);
    EXPECT_NE(drawn, mine);
}

TEST_F(RandomSurvivalRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(SceneStates(a), SceneStates(b));
    EXPECT_EQ(Notes(a), Notes(b));
}

}  // namespace random_survival_road_testing
