// The road of practice's selection taken back, on the fixture game from the
// image's entry point: side 1 chooses its fighter, backs out of the dummy's
// choice (which resets the dummy's side and releases its own fighter) and
// chooses both again, up to the match's start. The road runs twice at once,
// one run per heap and stack fill, each in a process of its own, shared by
// the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace selection_back_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;

// A side's step as the road's watch noted it.
struct StepSeen {
    int32_t side = 0, step = 0;
    friend bool operator==(const StepSeen&, const StepSeen&) = default;
};

struct RoadSeen : RunSeen<kMaxFrames> {
    StepSeen steps[kMaxSteps];
    uint32_t stepCount = 0;
    int32_t gameMode = -1;
    // The frames the selection's overlay opened and closed on (0: not seen).
    uint32_t overlayOpened = 0, overlayClosed = 0;
    uint32_t matches = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    for (const auto& note : road.notes) {
        StepSeen step;
        if (s.stepCount < kMaxSteps &&
            std::sscanf(note.second.c_str(), "selection: side %d's step %d", &step.side, &step.step) == 2)
            s.steps[s.stepCount++] = step;
    }
    s.gameMode = road.gameMode;
    for (const auto& note : road.notes) {
        if (note.second.rfind("selection: the overlay opens for side 1's pad", 0) == 0) s.overlayOpened = note.first;
        if (note.second == "selection: the overlay has closed") s.overlayClosed = note.first;
    }
    s.matches = static_cast<uint32_t>(std::count_if(road.modes.begin(), road.modes.end(),
                                                    [](const auto& m) { return m.value == flow::kFlowModeMatch; }));
    return s;
}

class SelectionBackRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() {
        runs_ = new std::vector<RoadSeen>(RunWithBothFills<RoadSeen>(RunRoad, {"practice-back", "selection-overlay"}));
    }
    static const RoadSeen& Overlay(int fill = 0) { return (*runs_)[2 + static_cast<size_t>(fill)]; }
};

// The sides' steps in order: side 1 choosing (step 1), the dummy's side
// reset (6); side 1's confirm goes on to its own wait (7) and hands it the
// dummy's choice (side 2's step 3); the back resets side 2 (6) and puts
// side 1 back to its choice (1); then the same again, and the dummy chosen
// (side 2 done, 6). The match starts after the stage.
TEST_F(SelectionBackRoad, TheBackFromTheDummysChoiceResetsItsSideAndTheChoiceStartsAgain) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModePractice);
    const std::vector<StepSeen> expected = {{1, 1}, {2, 6}, {1, 7}, {2, 3}, {1, 1}, {2, 6}, {1, 7}, {2, 3}, {2, 6}};
    EXPECT_EQ(std::vector<StepSeen>(a.steps, a.steps + a.stepCount), expected);
}

TEST_F(SelectionBackRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ExpectTheFillsAgree(a, b);
    if (HasFatalFailure()) return;
    EXPECT_EQ(std::vector<StepSeen>(a.steps, a.steps + a.stepCount),
              std::vector<StepSeen>(b.steps, b.steps + b.stepCount));
}

// Versus: side 1's back at its first step opens the selection's overlay for
// side 1's pad; its back row closes it, the selection takes its input again
// and both sides choose up to the match's start. Both fills agree every frame.
TEST_F(SelectionBackRoad, ABackAtTheFirstStepOpensTheOverlayWhichClosesAndTheChoiceGoesOn) {
    const RoadSeen& a = Overlay(0);
    const RoadSeen& b = Overlay(1);
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeVersus);
    EXPECT_GT(a.overlayOpened, 0u);
    EXPECT_GT(a.overlayClosed, a.overlayOpened);
    EXPECT_EQ(a.matches, 1u);
    ASSERT_GE(a.stepCount, 2u);
    EXPECT_EQ(a.steps[0], (StepSeen{1, 1})) << "side 1 at its first step when the back comes";
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
}

}  // namespace selection_back_road_testing
