// The fight bouts road on the fixture game from the image's entry point:
// versus with side 1 on the fencer, whose versus moves throw on A, lower it
// onto the ground on A close up, slide its guard's staggers back and collapse
// it behind its guard, over the bout's rounds to the selection again. The
// road runs twice at once, one run per heap and stack fill, each in a process
// of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/bout_move_rules.h"

namespace fight_bouts_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;
constexpr uint32_t kMaxRounds = 8;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {
    int32_t characters[2] = {-1, -1};
    int32_t rounds[kMaxRounds] = {};
    uint32_t roundCount = 0;
    int32_t outcome = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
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

class FightBoutsRoad : public RoadSuite<RoadSeen, RunRoad, 600> {
protected:
    static void SetUpTestSuite() { Run("fight-bouts"); }
};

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
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .notes = true});
}

}  // namespace fight_bouts_road_testing
