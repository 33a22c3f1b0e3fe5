// Practice with four pads plugged in, on the fixture game from the image's
// entry point: pads 3 and 4 are there (idle), so the pause menu's dummy's
// pad page enables their rows, and side 1 hands the dummy to pad 3, then to
// pad 4. The road runs twice at once, one run per heap and stack fill, each
// in a process of its own, shared by the suite's checks.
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

namespace practice_pads_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 2'500;
constexpr uint32_t kMaxNotes = 8;
constexpr uint32_t kNoteLength = 96;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t gameMode = -1;
    char notes[kMaxNotes][kNoteLength] = {};
    uint32_t noteCount = 0;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "practice-pads";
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
    s.gameMode = road.gameMode;
    for (const auto& note : road.notes)
        if (note.second.rfind("practice pads: ", 0) == 0 && s.noteCount < kMaxNotes)
            note.second.copy(s.notes[s.noteCount++], kNoteLength - 1);
    return s;
}

std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }

class PracticePadsRoad : public ::testing::Test {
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
std::vector<RoadSeen>* PracticePadsRoad::runs_ = nullptr;

// With four pads the page enables the rows of pads 2 to 4 (pad 1 is the
// player's own), and each row hands the dummy to its pad as a person's.
TEST_F(PracticePadsRoad, ThePadsThreeAndFourRowsHandTheDummyToThem) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModePractice);
    const std::vector<std::string> expected = {
        "practice pads: the dummy's pad page opens: its pads' rows enabled 0 1 1 1",
        "practice pads: row 2 hands the dummy to pad 3 (its own 1, control mode 1)",
        "practice pads: the dummy's pad page opens: its pads' rows enabled 0 1 1 1",
        "practice pads: row 3 hands the dummy to pad 4 (its own 1, control mode 1)",
    };
    EXPECT_EQ(Notes(a), expected);
}

TEST_F(PracticePadsRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Notes(a), Notes(b));
}

}  // namespace practice_pads_road_testing
