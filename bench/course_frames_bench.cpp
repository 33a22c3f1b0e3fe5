// The frames of the arcade course, as `matchrun --road arcade` runs them from
// the game image's entry point through the game's own main loop (seed 3): a
// player alone against the computer through the whole course to its ending
// pictures. Measured apart: the opponent's introduction of each bout (the
// bout's opening and the fighters' entrance, scene states 6 and 7), the
// fight against the computer (scene state 2, side 2 the computer's), the
// round's end and the decision with the next bout's preparation (scene states
// 3, 5 and the idle state between bouts), the character scene (scene state
// 10), and the course's closing scenes (the fighter change, the special
// bout's set-up, the preset entrance and the finale: scene states 12, 13, 21
// and 14). Each frame's step (the main loop from one swap to the next and
// the frame's sound service, what the road's step callback brackets) is
// timed on its own and held to its share of the 16.7 ms frame as the road's
// other screens are (road_frames_bench.cpp); the frames the game's loader is
// busy in (the next opponent's files, its stage) are counted apart.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so the course runs in a child process of its own, once for
// all the stretches and rounds.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "bench/road_loader.h"
#include "game/flow/modes/mode_control.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_run.h"

namespace course_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// Above the whole course's frames (15,341 with the seed).
constexpr uint32_t kCourseFrameBound = 20'000;
// A scene state's first frames (its set-up), not measured.
constexpr int32_t kStateStartFrames = 2;

enum Stretch { kOpponentIntro, kFight, kDecision, kCharacterScene, kClosing, kPresentations, kStretches };

// The course's presentation: the character presentation the finale asks
// for (mode 13), by its mode task's frames.
bool PresentationMode(int32_t mode) { return mode == flow::kFlowModeMenu; }

struct CourseSteps {
    bool ran = false;
    FrameSteps stretches[kStretches];
};

// The stretch a frame of the course's match belongs to (by the scene state
// it began in), or kStretches for none.
Stretch StretchOf(int32_t sceneState) {
    switch (sceneState) {
        case flow::kSceneStateBoutOpening:
        case flow::kSceneStateFighterEntrance:
            return kOpponentIntro;
        case flow::kSceneStateFight:
            return kFight;
        case flow::kSceneStateRoundResult:
        case flow::kSceneStateRoundDecision:
        case flow::kSceneStateIdle:
            return kDecision;
        case flow::kSceneStateCharacterScene:
            return kCharacterScene;
        case flow::kSceneStateFighterChange:
        case flow::kSceneStateSpecialBout:
        case flow::kSceneStatePresetEntrance:
        case flow::kSceneState14:
            return kClosing;
        default:
            return kStretches;
    }
}

void RunOneCourse(CourseSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = "arcade";
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = kCourseFrameBound;
    zuk::bench::StepMeter meter;
    int32_t scene = -1;         // the scene state as the frame began (in the match's mode)
    int32_t sceneFrames = -1;   // its frames so far
    int32_t presentation = -1;  // the presentation's mode as the frame began, and its frames
    uint32_t presentationFrames = 0;
    const auto modeFrames = [](const flow::ModeControl& control) {
        return control.modeTask ? uint32_t{control.modeTask->word44} : 0u;
    };
    run.aroundStep = [&](uint32_t frame, bool after) {
        const flow::ModeControl& control = *flow::GetModeControl();
        const flow::GameState& game = *flow::GetGameState();
        const bool inCourse = control.currentMode == flow::kFlowModeMatch && game.gameMode == flow::kGameModeArcade;
        if (!after) {
            scene = inCourse ? int32_t(game.sceneState) : -1;
            sceneFrames = game.stateFrames;
            presentation = PresentationMode(control.currentMode) ? int32_t{control.currentMode} : -1;
            presentationFrames = modeFrames(control);
            const bool counted = presentation >= 0 ? presentationFrames >= uint32_t{kStateStartFrames}
                                                   : sceneFrames >= kStateStartFrames;
            meter.Begin(counted, zuk::bench::GameLoaderBusy());
            return;
        }
        if (!meter.begun()) return;
        if (zuk::bench::GameLoaderBusy()) meter.MarkLoading();
        if (presentation >= 0) {
            if (control.currentMode == presentation && presentationFrames >= uint32_t{kStateStartFrames})
                meter.End(out.stretches[kPresentations], frame, presentation);
            else meter.Drop();
            return;
        }
        // A frame that leaves the scene state or the course's match is the
        // next one's start.
        const Stretch stretch = StretchOf(scene);
        if (scene >= 0 && inCourse && game.sceneState == scene && sceneFrames >= kStateStartFrames &&
            stretch != kStretches)
            meter.End(out.stretches[stretch], frame, scene);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty() && road.reachedEnd;
}

// The course, run once in a process (in a child process of its own) and
// shared by every stretch's benchmark and round: the stretches are apart in
// the one run, and a whole course costs many seconds in the sanitizer build.
CourseSteps& CourseRun() {
    static const std::unique_ptr<CourseSteps> steps = [] {
        auto s = std::make_unique<CourseSteps>();
        if (!zuk::bench::RunInChildProcess(RunOneCourse, *s)) s->ran = false;
        return s;
    }();
    return *steps;
}

void CourseFrames(benchmark::State& state, Stretch stretch) {
    CourseSteps* steps = &CourseRun();
    for (auto _ : state) {
        if (!steps->ran) {
            state.SkipWithError("the arcade road did not run to its end");
            return;
        }
        FrameSteps& s = steps->stretches[stretch];
        if (s.frames == 0) {
            state.SkipWithError("the arcade road did not pass the screen");
            return;
        }
        state.SetIterationTime(s.TotalSeconds() / static_cast<double>(s.kept()));
    }
    zuk::bench::ReportFrameSteps(steps->stretches[stretch], state);
}

// The iteration's time is the mean of the stretch's frames' steps.
void BM_CourseOpponentIntroFrame(benchmark::State& state) { CourseFrames(state, kOpponentIntro); }
BENCHMARK(BM_CourseOpponentIntroFrame)->Iterations(1)->UseManualTime();
void BM_CourseFightFrame(benchmark::State& state) { CourseFrames(state, kFight); }
BENCHMARK(BM_CourseFightFrame)->Iterations(1)->UseManualTime();
void BM_CourseDecisionFrame(benchmark::State& state) { CourseFrames(state, kDecision); }
BENCHMARK(BM_CourseDecisionFrame)->Iterations(1)->UseManualTime();
void BM_CourseCharacterSceneFrame(benchmark::State& state) { CourseFrames(state, kCharacterScene); }
BENCHMARK(BM_CourseCharacterSceneFrame)->Iterations(1)->UseManualTime();
void BM_CourseClosingFrame(benchmark::State& state) { CourseFrames(state, kClosing); }
BENCHMARK(BM_CourseClosingFrame)->Iterations(1)->UseManualTime();
void BM_CoursePresentationFrame(benchmark::State& state) { CourseFrames(state, kPresentations); }
BENCHMARK(BM_CoursePresentationFrame)->Iterations(1)->UseManualTime();

}  // namespace course_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_CourseOpponentIntroFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseDecisionFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseCharacterSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseClosingFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CoursePresentationFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseOpponentIntroFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseDecisionFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseCharacterSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseClosingFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CoursePresentationFrame / iterations : 1 / manual_time);
