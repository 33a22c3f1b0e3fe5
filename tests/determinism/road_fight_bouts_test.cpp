// The fight bouts road on the fixture game from the image's entry point:
// versus with side 1 on the fencer, whose versus moves throw on A, lower it
// onto the ground on A close up, slide its guard's staggers back and collapse
// it behind its guard, over the bout's rounds to the selection again. The
// road runs twice at once, one run per heap and stack fill, each in a process
// of its own, shared by the suite's checks.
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
#include "tools/fixture_game/bout_move_rules.h"

namespace fight_bouts_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;
constexpr uint32_t kMaxRounds = 8;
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
    int32_t characters[2] = {-1, -1};
    int32_t rounds[kMaxRounds] = {};
    uint32_t roundCount = 0;
    int32_t outcome = 0;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "fight-bouts";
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
    if (!road.bouts.empty()) {
        const auto& bout = road.bouts.front();
        s.characters[0] = bout.characters[0];
        s.characters[1] = bout.characters[1];
        s.roundCount = static_cast<uint32_t>(std::min<size_t>(bout.rounds.size(), kMaxRounds));
        for (uint32_t i = 0; i < s.roundCount; ++i) s.rounds[i] = bout.rounds[i];
        s.outcome = bout.outcome;
    }
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }
bool Noted(const RoadSeen& s, const std::string& text) {
    const std::vector<std::string> notes = Notes(s);
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& n) { return n.rfind(text, 0) == 0; });
}

class FightBoutsRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunRoad(fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 600));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* FightBoutsRoad::runs_ = nullptr;

// Side 1 walks the grid to the fencer; side 2 stays on the first cell; the
// bout is fought over three rounds (the second lost to the collapse) and
// decided, and the selection starts again.
TEST_F(FightBoutsRoad, TheFencerFightsAVersusBoutToItsDecision) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.characters[0], fixture::kBoutRulesCharacter);
    EXPECT_NE(a.characters[1], fixture::kBoutRulesCharacter);
    EXPECT_EQ(a.roundCount, 3u);
    EXPECT_EQ(a.outcome, 14);
    const std::vector<int32_t> modes = Modes(a);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), flow::kFlowModeSelection), 2);
    EXPECT_EQ(modes.back(), flow::kFlowModeSelection);
}

// Each of the fencer's versus moves shows in the fight.
TEST_F(FightBoutsRoad, TheFencersVersusMovesShow) {
    const RoadSeen& a = A();
    for (const char* line :
         {"fight bouts: side 1 throws side 2", "fight bouts: side 1 slides off a strike its guard blocked",
          "fight bouts: side 1 lowers itself onto the ground", "fight bouts: side 1 collapses in the second round"})
        EXPECT_TRUE(Noted(a, line)) << line;
}

TEST_F(FightBoutsRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(Notes(a), Notes(b));
}

}  // namespace fight_bouts_road_testing
