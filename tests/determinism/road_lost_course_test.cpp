// The road of an arcade course lost to the computer, on the fixture game
// from the image's entry point: side 1 stands, the computer wins on the
// clock, a continue is taken in the countdown and refused in the next one,
// and the game ends. The road runs twice at once, one run per heap and stack
// fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/course_files.h"

namespace lost_course_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 10'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxSceneStates = 64;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxRounds = 4;

struct RoadSeen : RunSeen<kMaxFrames>,
                  ModesSeen<kMaxSteps>,
                  SceneStatesSeen<kMaxSceneStates>,
                  BoutsSeen<kMaxBouts, kMaxRounds>,
                  GameModeSeen {};

// The states entered right after each entry into `state`, in order.
std::vector<int32_t> StatesAfter(const RoadSeen& s, int32_t state) {
    std::vector<int32_t> after;
    for (uint32_t i = 0; i + 1 < s.sceneStateCount; ++i)
        if (s.sceneStates[i] == state) after.push_back(s.sceneStates[i + 1]);
    return after;
}

class LostCourseRoad : public RoadSuite<RoadSeen, RunRoadKept<RoadSeen>> {
protected:
    static void SetUpTestSuite() { Run("arcade-lost"); }
};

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
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .sceneStates = true});
}

}  // namespace lost_course_road_testing
