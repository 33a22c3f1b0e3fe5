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
#include <map>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/team_files.h"

namespace item_courses_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 8'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxSceneStates = 48;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 200;

struct RoadSeen : RunSeen<kMaxFrames>,
                  ModesSeen<kMaxSteps>,
                  SceneStatesSeen<kMaxSceneStates>,
                  NotesSeen<kMaxNotes, kNoteLength> {};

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
        const std::vector<RoadSeen> all =
            RunWithBothFills<RoadSeen>(RunRoadKept<RoadSeen>, {"time-attack-items", "arcade-items"}, 300);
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
        ExpectTheFillsAgree((*runs_)[name][0], (*runs_)[name][1], {.modes = true, .sceneStates = true, .notes = true},
                            name);
        if (HasFatalFailure()) return;
    }
}

// The arcade course with items on to its fighter change runs about 9,600
// frames; its bounded form plays the first 1,500 (the hub's walk, the
// selection with the option page and the first bout's opening) with both
// fills.
constexpr uint32_t kCourseFrames = 1'500;
struct CourseStartSeen : RunSeen<kCourseFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {};

TEST(ItemCourseToTheFighterChange, ItsStartHashesAlikeWithBothFills) {
    const std::vector<CourseStartSeen> runs =
        RunWithBothFills<CourseStartSeen>(RunRoadKept<CourseStartSeen>, "arcade-items-course", 120);
    ASSERT_EQ(runs.size(), 2u);
    const CourseStartSeen& a = runs[0];
    ASSERT_TRUE(a.ran) << a.failure;
    EXPECT_EQ(a.frames, kCourseFrames);
    EXPECT_TRUE(Noted(a, "arcade with items: the hub's entry with items is started"));
    EXPECT_EQ(Modes(a).back(), flow::kFlowModeMatch);
    ExpectTheFillsAgree(runs[0], runs[1], {.modes = true, .notes = true}, "arcade-items-course");
}

}  // namespace item_courses_road_testing
