// The frames of the arcade course, as `matchrun --road arcade` runs them from
// the game image's entry point through the game's own main loop (seed 3): a
// player alone against the computer through the whole course to its ending
// pictures. Measured apart: the opponent's introduction of each bout (the
// bout's opening and the fighters' entrance, scene states 6 and 7), the
// fight against the computer (scene state 2, side 2 the computer's), the
// round's end and the decision with the next bout's preparation (scene states
// 3, 5 and the idle state between bouts), the character scene (scene state
// 10), the course's closing scenes (the fighter change, the special
// bout's set-up, the preset entrance and the finale: scene states 12, 13, 21
// and 14), and after the course the unlock scene of the front end's hand-over
// (mode 16: its announcement, until side 1 confirms it) and the ending
// pictures with the records roll running over them (mode 9). On the
// arcade-lost road, a player who stands and loses: the continue countdown
// (scene state 8, both countdowns); on the survival road, the count screen
// of the characters beaten at the course's end (the spotlight's frames while
// its screen task lives, past its first three). Each frame's step (the main loop from one swap to the next and
// the frame's sound service, what the road's step callback brackets) is
// timed on its own and held to its share of the 16.7 ms frame as the road's
// other screens are (road_frames_bench.cpp); the frames the game's loader is
// busy in (the next opponent's files, its stage) are counted apart.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each course runs in a child process of its own, once for
// all its stretches and rounds.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "bench/road_loader.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/round_states.h"
#include "game/framework/task.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/mode_screens.h"
#include "programs/matchrun/road_run.h"

namespace course_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// Above the whole course's frames (15,341 with the seed).
constexpr uint32_t kCourseFrameBound = 20'000;
// A scene state's first frames (its set-up), not measured.
constexpr int32_t kStateStartFrames = 2;
// A mode's first frames after the course (its set-up: the scene's and the
// pictures' files asked for), not measured.
constexpr int32_t kModeStartFrames = 10;
// A result screen's first frames (its set-up: the character display it
// spawns), not measured.
constexpr uint32_t kScreenStartFrames = 3;

enum Stretch {
    kOpponentIntro,
    kFight,
    kDecision,
    kCharacterScene,
    kClosing,
    kPresentations,
    kUnlockScene,
    kEndingPictures,
    kCountdown,
    kCountScreen,
    kStretches
};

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
        case flow::kSceneStateCountdown:
            return kCountdown;
        default:
            return kStretches;
    }
}

// The stretch a frame out of the course's match belongs to (by the mode it
// began in), or kStretches for none.
Stretch ModeStretchOf(int32_t mode) {
    switch (mode) {
        case flow::kFlowModeFrontEnd:
            return kUnlockScene;
        case flow::kFlowModePictures:
            return kEndingPictures;
        case flow::kFlowModeMenu:  // the character presentation the finale asks for
            return kPresentations;
        default:
            return kStretches;
    }
}

// The count screen's task the scene flow holds in its auxiliary word now, or 0.
GuestAddress CountScreenTask() {
    const GuestAddress node = Load32(flow::kDecisionTaskWordAddress);
    if (node == 0) return 0;
    matchrun::ModeScreenKind kind;
    if (!matchrun::ModeScreenKindOf(GuestPtr<framework::TaskNode>(node)->wordA, &kind) ||
        kind != matchrun::ModeScreenKind::kCharacterCount)
        return 0;
    return node;
}

// The course road `roadName` of game mode `gameMode`.
void RunOneCourse(const char* roadName, int16_t gameMode, CourseSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = roadName;
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = kCourseFrameBound;
    zuk::bench::StepMeter meter;
    int32_t scene = -1;        // the scene state as the frame began (in the match's mode)
    int32_t sceneFrames = -1;  // its frames so far
    int32_t mode = -1;         // the mode as the frame began
    int32_t inMode = 0;        // the frames begun in it so far
    bool coursePlayed = false;
    GuestAddress countTask = 0;    // the count screen's task as the frame began
    uint32_t inCount = 0;          // the frames begun with it
    Stretch stretch = kStretches;  // the stretch the frame began in
    run.aroundStep = [&](uint32_t frame, bool after) {
        const flow::ModeControl& control = *flow::GetModeControl();
        const flow::GameState& game = *flow::GetGameState();
        const bool inCourse = control.currentMode == flow::kFlowModeMatch && game.gameMode == gameMode;
        if (!after) {
            const GuestAddress count = CountScreenTask();
            inCount = count != 0 && count == countTask ? inCount + 1 : (count != 0 ? 1 : 0);
            countTask = count;
            inMode = control.currentMode == mode ? inMode + 1 : 0;
            mode = control.currentMode;
            coursePlayed = coursePlayed || inCourse;
            scene = inCourse ? int32_t(game.sceneState) : -1;
            sceneFrames = game.stateFrames;
            // The modes after the course: those of its end, not the title's
            // way into it.
            if (inCourse) stretch = sceneFrames >= kStateStartFrames ? StretchOf(scene) : kStretches;
            else stretch = coursePlayed && inMode >= kModeStartFrames ? ModeStretchOf(mode) : kStretches;
            if (inCourse && inCount > kScreenStartFrames) stretch = kCountScreen;
            meter.Begin(stretch != kStretches, zuk::bench::GameLoaderBusy());
            return;
        }
        if (!meter.begun()) return;
        meter.StopClock();
        if (zuk::bench::GameLoaderBusy()) meter.MarkLoading();
        // A frame that leaves the scene state, the mode or the course's match
        // is the next one's start.
        // A frame in which the count screen ends is the scene flow's next step.
        const bool same = control.currentMode == mode && (scene < 0 || (inCourse && game.sceneState == scene)) &&
                          (stretch != kCountScreen || CountScreenTask() == countTask);
        if (stretch != kStretches && same) meter.End(out.stretches[stretch], frame, scene >= 0 ? scene : mode);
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
        if (!zuk::bench::RunInChildProcess([](CourseSteps& out) { RunOneCourse("arcade", flow::kGameModeArcade, out); },
                                           *s))
            s->ran = false;
        return s;
    }();
    return *steps;
}

// The course lost (the arcade-lost road), run once in a process as the
// course is, for the countdown's frames.
CourseSteps& LostCourseRun() {
    static const std::unique_ptr<CourseSteps> steps = [] {
        auto s = std::make_unique<CourseSteps>();
        if (!zuk::bench::RunInChildProcess(
                [](CourseSteps& out) { RunOneCourse("arcade-lost", flow::kGameModeArcade, out); }, *s))
            s->ran = false;
        return s;
    }();
    return *steps;
}

// Survival's course (the survival road), run once in a process as the
// course is, for the count screen's frames.
CourseSteps& SurvivalRun() {
    static const std::unique_ptr<CourseSteps> steps = [] {
        auto s = std::make_unique<CourseSteps>();
        if (!zuk::bench::RunInChildProcess(
                [](CourseSteps& out) { RunOneCourse("survival", flow::kGameModeSurvival, out); }, *s))
            s->ran = false;
        return s;
    }();
    return *steps;
}

void CourseFrames(benchmark::State& state, Stretch stretch) {
    CourseSteps* steps = stretch == kCountdown     ? &LostCourseRun()
                         : stretch == kCountScreen ? &SurvivalRun()
                                                   : &CourseRun();
    for (auto _ : state) {
        if (!steps->ran) {
            state.SkipWithError("the road did not run to its end");
            return;
        }
        FrameSteps& s = steps->stretches[stretch];
        if (s.frames == 0) {
            state.SkipWithError("the road did not pass the screen");
            return;
        }
        state.SetIterationTime(s.MeanSeconds());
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
void BM_CourseUnlockSceneFrame(benchmark::State& state) { CourseFrames(state, kUnlockScene); }
BENCHMARK(BM_CourseUnlockSceneFrame)->Iterations(1)->UseManualTime();
void BM_CourseEndingPicturesFrame(benchmark::State& state) { CourseFrames(state, kEndingPictures); }
BENCHMARK(BM_CourseEndingPicturesFrame)->Iterations(1)->UseManualTime();
void BM_CourseCountdownFrame(benchmark::State& state) { CourseFrames(state, kCountdown); }
BENCHMARK(BM_CourseCountdownFrame)->Iterations(1)->UseManualTime();
void BM_CourseCountScreenFrame(benchmark::State& state) { CourseFrames(state, kCountScreen); }
BENCHMARK(BM_CourseCountScreenFrame)->Iterations(1)->UseManualTime();

}  // namespace course_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_CourseOpponentIntroFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseDecisionFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseCharacterSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseClosingFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CoursePresentationFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseUnlockSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseEndingPicturesFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseCountdownFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_CourseCountScreenFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseOpponentIntroFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseDecisionFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseCharacterSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseClosingFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CoursePresentationFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseUnlockSceneFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseEndingPicturesFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseCountdownFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_CourseCountScreenFrame / iterations : 1 / manual_time);
