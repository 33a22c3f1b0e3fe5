// The team battle lost, on the fixture game from the image's entry point: a
// team of one stands, the computer's member wins on the clock, and the
// continue taken in the countdown starts both teams over before the bout is
// fought again. The road runs twice at once, one run per heap and stack fill,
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

namespace team_lost_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 6'000;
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
    run.roadName = "team-lost";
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

class TeamLostRoad : public ::testing::Test {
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
std::vector<RoadSeen>* TeamLostRoad::runs_ = nullptr;

// The bout lost on the clock (outcome 4) brings the countdown; the continue
// goes through the transition to the round start and the fight again.
TEST_F(TeamLostRoad, TheLostBoutsContinueFightsTheBoutAgain) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeTeam);
    EXPECT_EQ(a.outcome, 4);
    const std::vector<int32_t> states = SceneStates(a);
    const std::vector<int32_t> afterTheDecision = {flow::kSceneStateRoundDecision, flow::kSceneStateCountdown,
                                                   flow::kSceneStateTransition, flow::kSceneStateRoundStart,
                                                   flow::kSceneStateFight};
    EXPECT_NE(std::search(states.begin(), states.end(), afterTheDecision.begin(), afterTheDecision.end()),
              states.end());
}

// The computer's member had beaten side 1's one at the countdown; the
// continue starts both teams over, so neither has beaten a member when the
// fight comes again.
TEST_F(TeamLostRoad, TheContinueStartsBothTeamsOver) {
    EXPECT_EQ(Notes(A()), (std::vector<std::string>{"team lost: fight 1: team progress 0 and 0",
                                                    "team lost: countdown 1: team progress 0 and 1",
                                                    "team lost: fight 2: team progress 0 and 0"}));
}

TEST_F(TeamLostRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(SceneStates(a), SceneStates(b));
    EXPECT_EQ(Notes(a), Notes(b));
}

}  // namespace team_lost_road_testing
