// The versus road with side 2's controller pulled out in the first fight,
// on the fixture game from the image's entry point: the pause control holds
// the match while the pad is out, opens the pause screen as it comes back,
// and the pad's start closes it. The road runs twice at once, one run per
// heap and stack fill, each in a process of its own, shared by the suite's
// checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace unplugged_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxNotes = 4;

struct RoadSeen : RunSeen<kMaxFrames> {
    // Side 2's pause state and the scene's hold after each frame.
    int32_t sideState[kMaxFrames] = {};
    int16_t hold[kMaxFrames] = {};
    uint32_t noteFrames[kMaxNotes] = {};
    uint32_t noteCount = 0;
    uint32_t boutCount = 0;
    int32_t firstRound = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    run.afterFrame = [&s](uint32_t frame) {
        if (frame == 0 || frame > kMaxFrames) return;
        const flow::GameState& game = *flow::GetGameState();
        s.sideState[frame - 1] = game.sideStates[1];
        s.hold[frame - 1] = game.sceneHold;
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    Keep(road, s);
    for (const auto& [frame, line] : road.notes)
        if (line.rfind("pause: ", 0) == 0 && s.noteCount < kMaxNotes) s.noteFrames[s.noteCount++] = frame;
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    if (!road.bouts.empty() && !road.bouts[0].rounds.empty()) s.firstRound = road.bouts[0].rounds[0];
    return s;
}

class UnpluggedRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("versus-unplugged"); }
};

// The road's watch sees the three steps in order: the pad out (a negative
// pause state), the pad back (the pause open) and the pause closed; the
// first round is then fought to its decision.
TEST_F(UnpluggedRoad, ThePadGoesOutComesBackAndItsPauseCloses) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ASSERT_EQ(a.noteCount, 3u);
    EXPECT_LT(a.noteFrames[0], a.noteFrames[1]);
    EXPECT_LT(a.noteFrames[1], a.noteFrames[2]);
    EXPECT_EQ(a.boutCount, 1u);
    EXPECT_NE(a.firstRound, 0) << "the round is decided after the pause";
}

// While the pad is out the side's pause state stays negative and the scene
// holds; from the frame it comes back to the close the side is paused
// (state 1) and the scene still holds; after the close nothing holds.
TEST_F(UnpluggedRoad, TheMatchHoldsWhileThePadIsOutAndWhileThePauseIsOpen) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.noteCount, 3u);
    const uint32_t out = a.noteFrames[0], back = a.noteFrames[1], closed = a.noteFrames[2];
    ASSERT_LE(closed + 10, a.frames);
    for (uint32_t f = out; f < back; ++f) {
        ASSERT_LT(a.sideState[f - 1], 0) << "frame " << f;
        ASSERT_NE(a.hold[f - 1], 0) << "frame " << f;
    }
    for (uint32_t f = back; f < closed; ++f) {
        ASSERT_EQ(a.sideState[f - 1], 1) << "frame " << f;
        ASSERT_NE(a.hold[f - 1], 0) << "frame " << f;
    }
    for (uint32_t f = closed; f < closed + 10; ++f) {
        EXPECT_EQ(a.sideState[f - 1], 0) << "frame " << f;
        EXPECT_EQ(a.hold[f - 1], 0) << "frame " << f;
    }
}

TEST_F(UnpluggedRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ExpectTheFillsAgree(a, b);
    if (HasFatalFailure()) return;
    EXPECT_EQ(std::memcmp(a.noteFrames, b.noteFrames, sizeof a.noteFrames), 0);
}

}  // namespace unplugged_road_testing
