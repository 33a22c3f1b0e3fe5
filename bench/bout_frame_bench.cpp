// The frames of a whole bout through the round loop on the fixture game, as
// `matchrun --bout` runs it: the preparation, the opening and the entrances,
// both rounds with their starts, fights, ends and results, to the bout's
// outcome, then its result screen up to the mode the game asks for after
// it. Each frame's step (the scene task, the frame step and the life
// step, what RunBout's step callback brackets) is timed on its own; the state
// hash after it is not. The step's CPU time is held to its share of the
// 16.7 ms frame at 60 Hz: the mean as the pair, the median's and the 99th
// percentile's shares as counts. Once the match runs (its first frames
// behind it) a frame's step allocates nothing (frame_steps.h says what is
// counted and what is set apart). The first frames that allocate are named
// by their frame and scene state.
//
// Beside it, the frames of the bout's result screen alone: the versus
// result screen the round decision shows after the outcome, from its first
// frame to the frame the scene flow lets it go (side 1's player presses on
// after a moment), held to the same goals.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "game/flow/scenes/round_states.h"
#include "game/records/game_state.h"
#include "programs/matchrun/bout_run.h"

namespace bout_frame_bench {

using zuk::bench::FrameSteps;

// The running match's first frames, before counting.
constexpr uint32_t kWarmUpFrames = 10;

// What one bout's steps took and allocated: all of them, and those of its
// result screen.
struct BoutSteps {
    bool ran = false;
    FrameSteps all;
    FrameSteps result;
};

void RunOneBout(BoutSteps& out) {
    matchrun::RunOptions run;
    run.frames = matchrun::kBoutFrameBound;
    uint32_t running = 0;  // frames begun with the match running, up to the warm-up's end
    zuk::bench::StepMeter meter;
    bool screen = false;  // the frame began with the result screen shown
    const auto around = [&](uint32_t frame, bool after) {
        const game::flow::GameState& g = *game::flow::GetGameState();
        if (!after) {
            if (g.matchPhase == 1 && running <= kWarmUpFrames) ++running;
            screen = guest::Load32(game::flow::kDecisionTaskWordAddress) != 0;
            meter.Begin(running > kWarmUpFrames);
            return;
        }
        meter.End(out.all, frame, g.sceneState, screen ? &out.result : nullptr);
    };
    out.ran = matchrun::RunBout(run, {}, around).ran;
}

void BM_BoutFrame(benchmark::State& state) {
    std::unique_ptr<BoutSteps> steps;
    for (auto _ : state) {
        steps = std::make_unique<BoutSteps>();
        RunOneBout(*steps);
        if (!steps->ran || steps->all.frames == 0) {
            state.SkipWithError("the bout did not start");
            return;
        }
        state.SetIterationTime(steps->all.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->all, state);
}
// One bout an iteration (its own world each time): the iteration's time is
// the mean of its frames' steps.
BENCHMARK(BM_BoutFrame)->Iterations(1)->UseManualTime();

void BM_BoutResultScreenFrame(benchmark::State& state) {
    std::unique_ptr<BoutSteps> steps;
    for (auto _ : state) {
        steps = std::make_unique<BoutSteps>();
        RunOneBout(*steps);
        if (!steps->ran || steps->result.frames == 0) {
            state.SkipWithError(steps->ran ? "the bout showed no result screen" : "the bout did not start");
            return;
        }
        state.SetIterationTime(steps->result.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->result, state);
}
// One bout an iteration, as above: the iteration's time is the mean of its
// result screen's frames' steps.
BENCHMARK(BM_BoutResultScreenFrame)->Iterations(1)->UseManualTime();

}  // namespace bout_frame_bench

ZUK_BENCH_FRAME_GOALS(BM_BoutFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_BoutResultScreenFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_BoutFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_BoutResultScreenFrame / iterations : 1 / manual_time);
