// The picture gallery's group roads on the fixture game from the image's
// entry point: the hub's extras' entries that write the course word 12 and
// 13 open element screen A's picture gallery on group 1 and group 2, and
// back leaves each for the front end. Each road runs twice at once, one run
// per heap and stack fill, each in a process of its own, shared by the
// suite's checks.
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
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/picture_group_files.h"

namespace picture_groups_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 1'500;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;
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
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteLength - 1);
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }
bool Noted(const RoadSeen& s, const std::string& text) {
    const std::vector<std::string> notes = Notes(s);
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& n) { return n.rfind(text, 0) == 0; });
}

template <const char* kName>
class PictureGroupRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunRoad(kName, fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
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
    static void ExpectTwoFillsAlike() {
        const RoadSeen& a = (*runs_)[0];
        const RoadSeen& b = (*runs_)[1];
        ASSERT_TRUE(a.ran && b.ran);
        ASSERT_EQ(a.frames, b.frames);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
        EXPECT_EQ(Modes(a), Modes(b));
        EXPECT_EQ(Notes(a), Notes(b));
    }
    static std::vector<RoadSeen>* runs_;
};
template <const char* kName>
std::vector<RoadSeen>* PictureGroupRoad<kName>::runs_ = nullptr;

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
