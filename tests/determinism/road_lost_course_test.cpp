// The road of an arcade course lost to the computer, on the fixture game
// from the image's entry point: side 1 stands, the computer wins on the
// clock, a continue is taken in the countdown and refused in the next one,
// and the game ends. The road runs twice at once, one run per heap and stack
// fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/course_files.h"

namespace lost_course_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 10'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxSceneStates = 64;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxRounds = 4;
constexpr int kFills[2] = {0xA5, 0x5A};

struct BoutSeen {
    uint32_t frame = 0;
    int32_t characters[2] = {-1, -1};
    bool computer[2] = {false, false};
    int32_t rounds[kMaxRounds] = {};
    uint32_t roundCount = 0;
    int32_t outcome = 0;
};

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
    BoutSeen bouts[kMaxBouts];
    uint32_t boutCount = 0;
    int32_t gameMode = -1;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "arcade-lost";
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
    s.boutCount = static_cast<uint32_t>(std::min<size_t>(road.bouts.size(), kMaxBouts));
    for (uint32_t i = 0; i < s.boutCount; ++i) {
        const matchrun::RoadBout& b = road.bouts[i];
        BoutSeen& seen = s.bouts[i];
        seen.frame = b.frame;
        for (int k = 0; k < 2; ++k) {
            seen.characters[k] = b.characters[k];
            seen.computer[k] = b.computer[k];
        }
        seen.roundCount = static_cast<uint32_t>(std::min<size_t>(b.rounds.size(), kMaxRounds));
        std::copy(b.rounds.begin(), b.rounds.begin() + seen.roundCount, seen.rounds);
        seen.outcome = b.outcome;
    }
    s.gameMode = road.gameMode;
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<int32_t> SceneStates(const RoadSeen& s) { return {s.sceneStates, s.sceneStates + s.sceneStateCount}; }
// The states entered right after each entry into `state`, in order.
std::vector<int32_t> StatesAfter(const RoadSeen& s, int32_t state) {
    std::vector<int32_t> after;
    for (uint32_t i = 0; i + 1 < s.sceneStateCount; ++i)
        if (s.sceneStates[i] == state) after.push_back(s.sceneStates[i + 1]);
    return after;
}

class LostCourseRoad : public ::testing::Test {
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
std::vector<RoadSeen>* LostCourseRoad::runs_ = nullptr;

// The computer wins the first bout on the clock (it lands a hit, side 1
// none): the course's first opponent, a time-up decided by life and the
// player's loss; every bout of the road meets the course's opponent of its
// step, the computer on side 2.
TEST_F(LostCourseRoad, TheComputerWinsOnTheClock) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeArcade);
    ASSERT_GE(a.boutCount, 1u);
    ASSERT_GE(a.bouts[0].roundCount, 1u);
    EXPECT_EQ(a.bouts[0].rounds[0], flow::kRoundResultTimeUp);
    EXPECT_EQ(a.bouts[0].outcome, 4);
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        SCOPED_TRACE("bout " + std::to_string(i + 1));
        EXPECT_EQ(a.bouts[i].characters[1], fixture::kArcadeOpponents[i]);
        EXPECT_TRUE(a.bouts[i].computer[1]);
        EXPECT_FALSE(a.bouts[i].computer[0]);
        // Side 1 strikes nothing: every round goes to the clock.
        for (uint32_t k = 0; k < a.bouts[i].roundCount; ++k)
            EXPECT_TRUE(a.bouts[i].rounds[k] == flow::kRoundResultTimeUp ||
                        a.bouts[i].rounds[k] == flow::kRoundResultDrawTimeUp)
                << "round " << k + 1 << ": " << a.bouts[i].rounds[k];
    }
}

// A lost bout of the arcade course opens the continue countdown; start in
// it continues (the bout's round starts again), and a countdown left to run
// out ends the game: the load screen after the game, the front end and the
// pictures.
TEST_F(LostCourseRoad, AContinueIsTakenOnceAndRefusedTheNextTime) {
    const RoadSeen& a = A();
    const std::vector<int32_t> afterDecisions = StatesAfter(a, flow::kSceneStateRoundDecision);
    ASSERT_GE(afterDecisions.size(), 2u);
    EXPECT_EQ(afterDecisions.front(), flow::kSceneStateCountdown) << "the first bout lost";
    EXPECT_EQ(afterDecisions.back(), flow::kSceneStateCountdown) << "the last one lost";
    EXPECT_EQ(StatesAfter(a, flow::kSceneStateCountdown),
              (std::vector<int32_t>{flow::kSceneStateRoundStart, flow::kSceneStateGameEnd}));
    EXPECT_EQ(a.sceneStates[a.sceneStateCount - 1], flow::kSceneStateGameEnd);
    EXPECT_EQ(Modes(a),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSelection, flow::kFlowModeMatch, flow::kFlowModeFrontEnd,
                                    flow::kFlowModePictures}));
}

TEST_F(LostCourseRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(SceneStates(a), SceneStates(b));
}

}  // namespace lost_course_road_testing
