// The lancer bouts road on the fixture game from the image's entry point:
// versus with side 1 on the lancer (the grid's fifth cell), whose part cuts
// the wall as it strikes, whose strikes are of the strike action class and
// whose stand names a stance, jabbing side 2 (which stands, guards and jabs
// back by turns) over the bout's rounds to the selection again. The road runs twice at once, one run per heap and stack
// fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/lancer_move_rules.h"
#include "tools/fixture_game/select_files.h"

namespace lancer_bouts_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 5'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {
    int32_t characters[2] = {-1, -1};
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
        s.outcome = bout.outcome;
    }
    return s;
}

class LancerBoutsRoad : public RoadSuite<RoadSeen, RunRoad, 600> {
protected:
    static void SetUpTestSuite() { Run("lancer-bouts"); }
};

// Side 1 walks the grid to its fifth cell, the lancer; side 2 stays on the
// first; the bout is decided and the selection starts again.
TEST_F(LancerBoutsRoad, TheLancerFightsAVersusBoutToItsDecision) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.characters[0], fixture::kLancerCharacter);
    EXPECT_EQ(a.characters[0], fixture::kGridCharacters[4]);
    EXPECT_EQ(a.characters[1], fixture::kGridCharacters[0]);
    EXPECT_EQ(a.outcome, 14);
    const std::vector<int32_t> modes = Modes(a);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), flow::kFlowModeSelection), 2);
    EXPECT_EQ(modes.back(), flow::kFlowModeSelection);
}

// The lancer's own moves show in the fight.
TEST_F(LancerBoutsRoad, TheLancersMovesShow) {
    const RoadSeen& a = A();
    for (const char* line :
         {"lancer bouts: side 1 fights as the lancer", "lancer bouts: side 1 jabs in the strike class",
          "lancer bouts: side 1's jab lands", "lancer bouts: side 2's guard blocks a jab",
          "lancer bouts: side 1's part cuts the wall as it strikes",
          "lancer bouts: side 2's jab meets the lancer's stance",
          "lancer bouts: the lancer's prop turns on its node script"})
        EXPECT_TRUE(Noted(a, line)) << line;
}

TEST_F(LancerBoutsRoad, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .notes = true});
}

}  // namespace lancer_bouts_road_testing
