// The picture gallery's group roads on the fixture game from the image's
// entry point: the hub's extras' entries that write the course word 12 and
// 13 open element screen A's picture gallery on group 1 and group 2, and
// back leaves each for the front end. Each road runs twice at once, one run
// per heap and stack fill, each in a process of its own, shared by the
// suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/picture_group_files.h"

namespace picture_groups_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 1'500;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {};

template <const char* kName>
class PictureGroupRoad : public RoadSuite<RoadSeen, RunRoadKept<RoadSeen>> {
protected:
    static void SetUpTestSuite() { Run(kName); }
    // The hub's entry of `word` starts element screen A, and back leaves
    // the gallery of `group` for the front end.
    static void ExpectTheGroupOpenedAndLeft(uint32_t word, int group) {
        const RoadSeen& a = A();
        ASSERT_TRUE(a.ran);
        EXPECT_TRUE(a.reachedEnd) << a.failure;
        EXPECT_EQ(Modes(a), (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen,
                                                  flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
                                                  flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                                  fixture::kPictureGalleryMode, flow::kFlowModeFrontEnd}));
        EXPECT_TRUE(Noted(a, "picture group: the hub's entry of course word " + std::to_string(word) + " is started"));
        EXPECT_TRUE(Noted(a, "picture group: back leaves group " + std::to_string(group)));
    }
    static void ExpectTwoFillsAlike() { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .notes = true}); }
};

constexpr char kGroupOne[] = "picture-group-1";
constexpr char kGroupTwo[] = "picture-group-2";
using PictureGroupOneRoad = PictureGroupRoad<kGroupOne>;
using PictureGroupTwoRoad = PictureGroupRoad<kGroupTwo>;

TEST_F(PictureGroupOneRoad, TheCourseWordOpensGroupOne) {
    ExpectTheGroupOpenedAndLeft(fixture::kPictureGroupWords[0], 1);
}
TEST_F(PictureGroupOneRoad, TwoFillsHashAlikeEveryFrame) { ExpectTwoFillsAlike(); }

TEST_F(PictureGroupTwoRoad, TheCourseWordOpensGroupTwo) {
    ExpectTheGroupOpenedAndLeft(fixture::kPictureGroupWords[1], 2);
}
TEST_F(PictureGroupTwoRoad, TwoFillsHashAlikeEveryFrame) { ExpectTwoFillsAlike(); }

}  // namespace picture_groups_road_testing
