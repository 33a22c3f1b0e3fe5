// The team battle lost, on the fixture game from the image's entry point: a
// team of one stands, the computer's member wins on the clock, and the
// continue taken in the countdown starts both teams over before the bout is
// fought again. The road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace team_lost_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxSceneStates = 32;
constexpr uint32_t kMaxNotes = 8;
constexpr uint32_t kNoteLength = 120;

struct RoadSeen : RunSeen<kMaxFrames>,
                  SceneStatesSeen<kMaxSceneStates>,
                  NotesSeen<kMaxNotes, kNoteLength>,
                  FirstOutcomeSeen,
                  GameModeSeen {};

class TeamLostRoad : public RoadSuite<RoadSeen, RunRoadKept<RoadSeen>> {
protected:
    static void SetUpTestSuite() { Run("team-lost"); }
};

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
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.sceneStates = true, .notes = true});
}

}  // namespace team_lost_road_testing
