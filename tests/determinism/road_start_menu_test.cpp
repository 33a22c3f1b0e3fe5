// The start menu road on the fixture game, from the image's entry point: the
// title, the hub's start menu entry, the start menu's list, START confirmed on
// pad 0, the sign-in of the console's local profile, the rating check, the
// fade out, and the hub again on its list 0. The road runs twice at once, one
// run per heap and stack fill, each in a process of its own, shared by the
// suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/start_menu_files.h"

namespace start_menu_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 1'200;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 8;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeFrames[kMaxSteps] = {};
    uint32_t modeCount = 0;
    char notes[kMaxNotes][120] = {};
    uint32_t noteFrames[kMaxNotes] = {};
    uint32_t noteCount = 0;
    uint32_t bouts = 0, selectionStates = 0;
};

RoadSeen RunStartMenuRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "start-menu";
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
    for (uint32_t i = 0; i < s.modeCount; ++i) {
        s.modes[i] = road.modes[i].value;
        s.modeFrames[i] = road.modes[i].frame;
    }
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) {
        s.noteFrames[i] = road.notes[i].first;
        road.notes[i].second.copy(s.notes[i], sizeof s.notes[i] - 1);
    }
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    s.selectionStates = static_cast<uint32_t>(road.selectionStates.size());
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }

// The frame of the note beginning with `text`, or 0.
uint32_t NoteFrame(const RoadSeen& s, const std::string& text) {
    for (uint32_t i = 0; i < s.noteCount; ++i)
        if (std::strncmp(s.notes[i], text.c_str(), text.size()) == 0) return s.noteFrames[i];
    return 0;
}
std::string Note(const RoadSeen& s, const std::string& text) {
    for (uint32_t i = 0; i < s.noteCount; ++i)
        if (std::strncmp(s.notes[i], text.c_str(), text.size()) == 0) return s.notes[i];
    return {};
}

class StartMenuRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunStartMenuRoad(fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* StartMenuRoad::runs_ = nullptr;

// The hub's entry asks for the start menu's mode; once the menu has
// finished, its mode's end asks for the hub again, with no fight between.
TEST_F(StartMenuRoad, TheHubsEntryLeadsToTheStartMenuAndItsEndBackToTheHub) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    using namespace flow;
    EXPECT_EQ(Modes(a), (std::vector<int32_t>{kFlowModeBootLoad, kFlowModeStartupScreen, kFlowModeAfterStartup,
                                              kFlowModeDefaultA, kFlowModeTitle, kFlowModeFrontEndEntry,
                                              fixture::kStartMenuMode, kFlowModeFrontEndEntry}));
    EXPECT_EQ(a.bouts, 0u);
    EXPECT_EQ(a.selectionStates, 0u);
}

// START on pad 0 signs in user 0, the console's local profile (sign-in
// state 1), then the rating check lets the game go on, then the menu
// finishes through its start entry; each in that order, while the start
// menu's mode runs.
TEST_F(StartMenuRoad, StartSignsInTheConfirmingPadsUserThenTheRatingCheckThenTheMenuEnds) {
    const RoadSeen& a = A();
    const uint32_t up = NoteFrame(a, "start menu: its list is up");
    const uint32_t signedIn = NoteFrame(a, "start menu: user 0 signed in");
    const uint32_t rating = NoteFrame(a, "start menu: the rating check lets the game go on");
    const uint32_t finished = NoteFrame(a, "start menu: finished through START");
    ASSERT_NE(up, 0u);
    ASSERT_NE(signedIn, 0u);
    ASSERT_NE(rating, 0u);
    ASSERT_NE(finished, 0u);
    EXPECT_EQ(Note(a, "start menu: user 0 signed in"), "start menu: user 0 signed in (sign-in state 1)");
    EXPECT_LT(up, signedIn);
    EXPECT_LT(signedIn, rating);
    EXPECT_LT(rating, finished);
    uint32_t menuStart = 0, hubAgain = 0;
    for (uint32_t i = 0; i + 1 < a.modeCount; ++i)
        if (a.modes[i] == fixture::kStartMenuMode) {
            menuStart = a.modeFrames[i];
            hubAgain = a.modeFrames[i + 1];
        }
    EXPECT_LT(menuStart, up);
    EXPECT_LT(finished, hubAgain);
    // The fade out over 30 frames comes between the check and the end.
    EXPECT_GE(finished - rating, 30u);
}

// The road walked the hub's list 0 down to the start menu's entry; the hub
// that follows the start menu's mode starts again from list 0's top.
TEST_F(StartMenuRoad, TheHubAfterTheStartMenuStartsFromTheTopOfItsFirstList) {
    const RoadSeen& a = A();
    EXPECT_EQ(Note(a, "start menu: the hub follows it on list 0"),
              "start menu: the hub follows it on list 0 (depth 0, cursor 0)");
}

TEST_F(StartMenuRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    ASSERT_GT(a.frames, 0u);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
}

}  // namespace start_menu_road_testing
