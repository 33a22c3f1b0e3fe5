// Survival's course of random opponents, on the fixture game from the
// image's entry point: the hub's extras start course 8, whose step table
// names no opponent, and the first step's opponent is drawn at the
// selection. The road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/random_survival_files.h"

namespace random_survival_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSceneStates = 32;
constexpr uint32_t kMaxNotes = 8;
constexpr uint32_t kNoteLength = 120;

struct RoadSeen : RunSeen<kMaxFrames>,
                  SceneStatesSeen<kMaxSceneStates>,
                  NotesSeen<kMaxNotes, kNoteLength>,
                  FirstOutcomeSeen,
                  GameModeSeen {};

class RandomSurvivalRoad : public RoadSuite<RoadSeen, RunRoadKept<RoadSeen>> {
protected:
    static void SetUpTestSuite() { Run("survival-random"); }
};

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
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.sceneStates = true, .notes = true});
}

}  // namespace random_survival_road_testing
