// The frames of the title left alone, as `matchrun --road attract` runs them
// from the game image's entry point through the game's own main loop (seed
// 3): the title's demo match, both sides the computer's, and the attract
// pictures the demo's time limit leads to. Measured apart: the demo's round
// start (scene state 1, where a demo begins), the demo's fight (scene state
// 2) and the pictures (mode 9). Each frame's step (the main loop from one
// swap to the next and the frame's sound service, what the road's step
// callback brackets) is timed on its own and held to its share of the 16.7 ms
// frame as the road's other screens are (road_frames_bench.cpp); the frames
// the game's loader is busy in (the demo's fighters, the pictures' file) are
// counted apart.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "bench/road_loader.h"
#include "game/flow/modes/mode_control.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_run.h"

namespace attract_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// A scene state's or a mode's first frames (its set-up), not measured.
constexpr int32_t kStartFrames = 10;

enum Stretch { kDemoRoundStart, kDemoFight, kPictures, kStretches };

struct AttractSteps {
    bool ran = false;
    FrameSteps stretches[kStretches];
};

void RunOneAttractRoad(AttractSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = "attract";
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = matchrun::kRoadDefaultFrames;
    zuk::bench::StepMeter meter;
    Stretch stretch = kStretches;  // the stretch the frame began in
    int32_t mode = -1, scene = -1;
    int32_t inMode = 0;  // the frames begun in the current mode
    int32_t sceneFrames = 0;
    run.aroundStep = [&](uint32_t frame, bool after) {
        const flow::ModeControl& control = *flow::GetModeControl();
        const flow::GameState& game = *flow::GetGameState();
        if (!after) {
            inMode = control.currentMode == mode ? inMode + 1 : 0;
            mode = control.currentMode;
            scene = game.sceneState;
            sceneFrames = game.stateFrames;
            stretch = kStretches;
            if (mode == flow::kFlowModeMatch && game.attractFlag != 0 && sceneFrames >= kStartFrames) {
                if (scene == flow::kSceneStateRoundStart) stretch = kDemoRoundStart;
                else if (scene == flow::kSceneStateFight) stretch = kDemoFight;
            } else if (mode == flow::kFlowModePictures && inMode >= kStartFrames) {
                stretch = kPictures;
            }
            meter.Begin(stretch != kStretches, zuk::bench::GameLoaderBusy());
            return;
        }
        if (!meter.begun()) return;
        meter.StopClock();
        if (zuk::bench::GameLoaderBusy()) meter.MarkLoading();
        // A frame that leaves its mode or scene state is the next one's start.
        if (stretch != kStretches && control.currentMode == mode && game.sceneState == scene)
            meter.End(out.stretches[stretch], frame, stretch == kPictures ? mode : scene);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty() && road.reachedEnd;
}

void AttractFrames(benchmark::State& state, Stretch stretch) {
    auto steps = std::make_unique<AttractSteps>();
    for (auto _ : state) {
        if (!zuk::bench::RunInChildProcess(RunOneAttractRoad, *steps) || !steps->ran) {
            state.SkipWithError("the attract road did not run to its end");
            return;
        }
        FrameSteps& s = steps->stretches[stretch];
        if (s.frames == 0) {
            state.SkipWithError("the attract road did not pass the screen");
            return;
        }
        state.SetIterationTime(s.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->stretches[stretch], state);
}

// One road an iteration (its own process each time): the iteration's time is
// the mean of the stretch's frames' steps.
void BM_AttractDemoRoundStartFrame(benchmark::State& state) { AttractFrames(state, kDemoRoundStart); }
BENCHMARK(BM_AttractDemoRoundStartFrame)->Iterations(1)->UseManualTime();
void BM_AttractDemoFightFrame(benchmark::State& state) { AttractFrames(state, kDemoFight); }
BENCHMARK(BM_AttractDemoFightFrame)->Iterations(1)->UseManualTime();
void BM_AttractPicturesFrame(benchmark::State& state) { AttractFrames(state, kPictures); }
BENCHMARK(BM_AttractPicturesFrame)->Iterations(1)->UseManualTime();

}  // namespace attract_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_AttractDemoRoundStartFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_AttractDemoFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_AttractPicturesFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_AttractDemoRoundStartFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_AttractDemoFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_AttractPicturesFrame / iterations : 1 / manual_time);
