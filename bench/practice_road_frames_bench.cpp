// The frames of practice and of the character viewer, as `matchrun --road
// practice` and `--road viewer` run them from the game image's entry point
// through the game's own main loop (seed 3): practice's fight against the
// dummy (its readouts and hit markers), its pause menu up over the held
// fight, and the move list screen over the suspended menu; the viewer with
// its menu up, and with one of its pages open (the text pages, the voice
// list, the free look). Each frame's step (the main loop from one swap to the
// next and the frame's sound service, what the road's step callback
// brackets) is timed on its own, as bench_road_frames times the screens
// before the fight, and held to the same goals: the mean as its share of the
// 16.7 ms frame, the median within 1 ms and the 99th percentile within 2 ms,
// and no allocation once a screen runs (frame_steps.h). A stretch's first
// frames (a menu's or a page's opening) are its set-up and are not measured.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/platform/files/file_read.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "programs/matchrun/road_run.h"

namespace practice_road_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// The roads' frames: practice up to its move list's close (the dummy's pages
// follow), the viewer up to its last item.
constexpr uint32_t kPracticeFrames = 2'340;
constexpr uint32_t kViewerFrames = 1'600;
// The frames after a stretch begins (a mode, a menu, a page) that are its
// set-up, not measured.
constexpr uint32_t kSetUpFrames = 10;

enum Stretch { kPracticeFight, kPracticeMenu, kPracticeMoveList, kViewerMenu, kViewerPage, kStretches };

struct RoadSteps {
    bool ran = false;
    FrameSteps stretches[kStretches];
};

// What the frame shows, as it begins: the stretch it belongs to, or none.
int32_t StretchNow(const char* road) {
    const flow::ModeControl& control = *flow::GetModeControl();
    if (control.currentMode != flow::kFlowModeMatch) return -1;
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<frontend::ScreenManagerBlock> stack = frontend::Screens();
    GuestAddress page = 0;
    if (stack->openCount > 0 && stack->top && stack->top.Address() != stack->end.Address())
        page = frontend::WorkOf(stack->top.Address())->descriptor.Address();
    const uint32_t pageState = page ? uint32_t(GuestPtr<frontend::ScreenDescriptor>(page)->state) : 0u;
    if (road[0] == 'p') {
        if (page == frontend::kPage6Screen && pageState == frontend::kScreenActive) return kPracticeMenu;
        if (page == frontend::kPage6Screen && pageState == frontend::kScreenCovered) return kPracticeMoveList;
        if (page == 0 && game.sceneState == flow::kSceneStateFight) return kPracticeFight;
        return -1;
    }
    if (game.sceneState != flow::kSceneStateCharacterViewer) return -1;
    if (page == frontend::kPage9Screen && pageState == frontend::kScreenActive) return kViewerMenu;
    const GuestAddress player = game.controllingPlayer;
    if (page != 0 || !player) return -1;
    const int32_t arena = 1 + ((GuestPtr<fight::FighterRecord>(player)->fighterIndex ^ 1) & 1);
    const GuestPtr<flow::ViewerWork> work(flow::GetNamedArena(arena)->base);
    if (!work || game.stateFrames < 1) return -1;
    const int32_t state = work->state;
    return state >= flow::kViewerCharacterPage && state <= flow::kViewerFreeLook &&
                   work->windowStatus == flow::kWindowOpen
               ? kViewerPage
               : -1;
}

void RunOneRoad(const char* name, uint32_t frames, RoadSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = name;
    run.seed = kSeed;
    run.frames = frames;
    zuk::bench::StepMeter meter;
    int32_t stretch = -1;  // the frame's stretch as it began
    uint32_t inStretch = 0;
    run.aroundStep = [&](uint32_t frame, bool after) {
        if (!after) {
            const int32_t now = StretchNow(name);
            inStretch = now == stretch ? inStretch + 1 : 1;
            stretch = now;
            meter.Begin(stretch >= 0 && inStretch > kSetUpFrames, platform::IsArchiveReadBusy() != 0);
            return;
        }
        if (!meter.begun()) return;
        if (platform::IsArchiveReadBusy() != 0) meter.MarkLoading();
        // A frame that ends in another stretch than it began in is the next one's set-up.
        if (stretch >= 0 && inStretch > kSetUpFrames && StretchNow(name) == stretch)
            meter.End(out.stretches[stretch], frame, stretch);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

void RoadFrames(benchmark::State& state, Stretch stretch) {
    auto steps = std::make_unique<RoadSteps>();
    const bool practice = stretch <= kPracticeMoveList;
    for (auto _ : state) {
        const auto one = [practice](RoadSteps& out) {
            if (practice) RunOneRoad("practice", kPracticeFrames, out);
            else RunOneRoad("viewer", kViewerFrames, out);
        };
        if (!zuk::bench::RunInChildProcess(one, *steps) || !steps->ran) {
            state.SkipWithError("the road did not run");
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

// One road an iteration (its own process each time): the iteration's time is
// the mean of the stretch's frames' steps.
void BM_RoadPracticeFightFrame(benchmark::State& state) { RoadFrames(state, kPracticeFight); }
BENCHMARK(BM_RoadPracticeFightFrame)->Iterations(1)->UseManualTime();
void BM_RoadPracticeMenuFrame(benchmark::State& state) { RoadFrames(state, kPracticeMenu); }
BENCHMARK(BM_RoadPracticeMenuFrame)->Iterations(1)->UseManualTime();
void BM_RoadPracticeMoveListFrame(benchmark::State& state) { RoadFrames(state, kPracticeMoveList); }
BENCHMARK(BM_RoadPracticeMoveListFrame)->Iterations(1)->UseManualTime();
void BM_RoadViewerMenuFrame(benchmark::State& state) { RoadFrames(state, kViewerMenu); }
BENCHMARK(BM_RoadViewerMenuFrame)->Iterations(1)->UseManualTime();
void BM_RoadViewerPageFrame(benchmark::State& state) { RoadFrames(state, kViewerPage); }
BENCHMARK(BM_RoadViewerPageFrame)->Iterations(1)->UseManualTime();

}  // namespace practice_road_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_RoadPracticeFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadPracticeMenuFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadPracticeMoveListFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadViewerMenuFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadViewerPageFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadPracticeFightFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadPracticeMenuFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadPracticeMoveListFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadViewerMenuFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadViewerPageFrame / iterations : 1 / manual_time);
