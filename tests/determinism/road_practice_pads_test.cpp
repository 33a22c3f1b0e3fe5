// Practice with four pads plugged in, on the fixture game from the image's
// entry point: pads 3 and 4 are there (idle), so the pause menu's dummy's
// pad page enables their rows, and side 1 hands the dummy to pad 3, then to
// pad 4. The road runs twice at once, one run per heap and stack fill, each
// in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace practice_pads_road_testing {

namespace flow = game::flow;
using namespace road_kit;

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen : RunSeen<2'500>, GameModeSeen, NotesSeen<8, 96> {};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    Keep(matchrun::RunRoad(RoadOptions(name, fill, static_cast<uint32_t>(std::size(s.hashes)))), s, "practice pads: ");
    return s;
}

class PracticePadsRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("practice-pads"); }
};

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

TEST_F(PracticePadsRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree(A(), B(), {.notes = true}); }

}  // namespace practice_pads_road_testing
