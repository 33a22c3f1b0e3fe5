// The frames of the screens before the fight, as `matchrun --road` runs them
// from the game image's entry point through the game's own main loop (seed
// 3): the title (mode 5), the mode-select hub (mode 40) idle with its list
// shown, and the selection screen (mode 10) from its grid on with both sides
// joined (the screen's joined words: versus makes both sides pad-played, and
// side 2's pad takes its side with its first confirm), and apart from them its
// frames where a side's pad holds a button or the stick (the sides' moves and
// confirms). Each frame's step (the main loop from one swap to the
// next and the frame's sound service, what the road's step callback
// brackets) is timed on its own; the road's own work in the swap (its notes,
// its script, the state hash) is not. The step's CPU time is held to its
// share of the 16.7 ms frame at 60 Hz as the fight's is: the mean as the
// pair, the median's and the 99th percentile's shares as counts; and once a
// screen runs its frames allocate nothing (frame_steps.h says what is
// counted). The first frame of a stretch that allocates is named by its
// road frame and the screen's state.
//
// The selection screen loads as it goes: a side's fighter is read from its
// file and its models built when the side's choice changes, and the stage
// carousel's textures are built from the resident data file when it opens.
// Those are the loading frames (frame_steps.h): the frames the game's read
// queue had a read queued or in flight, either fighter's character or part
// load was under way, or the carousel's preview was built. They are counted
// apart, with what they allocate, from the steady frames.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "bench/road_loader.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/start_menu.h"
#include "game/main/game_main.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/pad_time.h"
#include "host/game_steps.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/start_menu_files.h"

namespace road_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

// The start menu (the start-menu road's mode 34) idle with its list shown
// is measured the same way, on a road of its own.
//
// The road's seed, and its frames: the selection's last frame (the match
// starts on frame 842 with seed 3) and a few more.
constexpr uint32_t kSeed = 3;
constexpr uint32_t kRoadFrames = 845;
// A mode's first frames (its set-up: files, tasks, blocks), not measured.
constexpr uint32_t kModeStartFrames = 10;
// The hub's state while it shows a list and waits for the player.
constexpr int32_t kHubListState = 2;

// The stretches of the road measured.
enum Stretch { kTitle, kHub, kSelection, kSelectionPresses, kStartMenu, kStretches };
// The start-menu road's frames (it ends on its own on frame 747 with seed 3),
// and the start menu's state while it shows its list and waits.
constexpr uint32_t kStartMenuRoadFrames = 800;
constexpr int32_t kStartMenuListState = 3;

struct RoadSteps {
    bool ran = false;
    FrameSteps stretches[kStretches];
};

// Whether a side's pad holds a button or the stick in this frame's poll.
bool PadHeld() {
    for (int pad = 0; pad < 2; ++pad) {
        const GuestPtr<input::PadInputRecord> record =
            GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad;
        if (record->held != 0) return true;
    }
    return false;
}

// The selection screen's stage preview task, or 0.
GuestAddress StagePreview() {
    const GuestPtr<frontend::SelectionScreenTask> screen{zuk::FindSelectionScreen()};
    return screen ? GuestAddress(screen->stagePreview) : 0u;
}

void RunOneRoad(RoadSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.seed = kSeed;
    run.frames = kRoadFrames;
    zuk::bench::StepMeter meter;
    GuestAddress modeTask = 0;
    int32_t mode = flow::kFlowModeNone;
    uint32_t inMode = 0;       // the frames begun in the current mode
    int32_t screenState = -1;  // the hub's or the selection screen's state as the frame began
    bool bothJoined = false;   // the selection screen had both sides joined as the frame began
    GuestAddress preview = 0;  // the selection's stage preview as the frame began
    run.aroundStep = [&](uint32_t frame, bool after) {
        if (!after) {
            const flow::ModeControl& control = *flow::GetModeControl();
            if (control.modeTask.Address() != modeTask || control.currentMode != mode) {
                modeTask = control.modeTask.Address();
                mode = control.currentMode;
                inMode = 0;
            }
            ++inMode;
            screenState = -1;
            // The title's own count of its frames starts once the saved
            // progress is in: its first frame loads its pictures (its set-up).
            if (mode == flow::kFlowModeTitle && modeTask != 0)
                screenState = GuestPtr<framework::TaskNode>(modeTask)->word44 > 0 ? 1 : 0;
            if (mode == flow::kFlowModeFrontEndEntry && modeTask != 0)
                screenState = GuestPtr<frontend::MenuHubTask>(modeTask)->state;
            bothJoined = false;
            if (mode == flow::kFlowModeSelection)
                if (const GuestPtr<frontend::SelectionScreenTask> screen{zuk::FindSelectionScreen()}) {
                    screenState = screen->state;
                    bothJoined = screen->sideJoined[0] != 0 && screen->sideJoined[1] != 0;
                }
            preview = mode == flow::kFlowModeSelection ? StagePreview() : 0u;
            meter.Begin(inMode > kModeStartFrames, zuk::bench::GameLoaderBusy());
            return;
        }
        if (!meter.begun()) return;
        meter.StopClock();
        if (zuk::bench::GameLoaderBusy() ||
            (mode == flow::kFlowModeSelection && StagePreview() != preview && preview == 0))
            meter.MarkLoading();
        // A frame in which the mode changes is the next mode's start.
        const flow::ModeControl& control = *flow::GetModeControl();
        const bool sameMode = control.modeTask.Address() == modeTask && control.currentMode == mode;
        FrameSteps* into = nullptr;
        if (inMode > kModeStartFrames && sameMode) {
            if (mode == flow::kFlowModeTitle && screenState > 0) into = &out.stretches[kTitle];
            else if (mode == flow::kFlowModeFrontEndEntry && screenState == kHubListState && !PadHeld())
                into = &out.stretches[kHub];
            else if (mode == flow::kFlowModeSelection && screenState >= 1) {
                if (PadHeld()) into = &out.stretches[kSelectionPresses];
                else if (bothJoined) into = &out.stretches[kSelection];
            }
        }
        if (into) meter.End(*into, frame, screenState);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

// The start menu's task while one runs, or 0.
GuestAddress StartMenuTask() {
    const GuestAddress pool = Load32(framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(framework::TaskNode);
    for (uint32_t i = 0; i < main::kMainTaskNodeCount; ++i) {
        const GuestPtr<framework::TaskNode> node(first + i * static_cast<GuestAddress>(sizeof(framework::TaskNode)));
        if (!framework::IsFreeTask(*node) && node->descriptor.Address() == image::kStartMenuDescriptor)
            return node.Address();
    }
    return 0;
}

// The start-menu road: the start menu's frames in its list state with no pad
// held and no fade running, past its mode's first frames.
void RunStartMenuRoad(RoadSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = "start-menu";
    run.seed = kSeed;
    run.frames = kStartMenuRoadFrames;
    zuk::bench::StepMeter meter;
    GuestAddress modeTask = 0;
    uint32_t inMode = 0;
    int32_t menuState = -1;  // the start menu's state as the frame began
    run.aroundStep = [&](uint32_t frame, bool after) {
        const flow::ModeControl& control = *flow::GetModeControl();
        if (!after) {
            if (control.modeTask.Address() != modeTask) {
                modeTask = control.modeTask.Address();
                inMode = 0;
            }
            ++inMode;
            const GuestAddress menu = control.currentMode == fixture::kStartMenuMode ? StartMenuTask() : 0u;
            menuState = menu != 0 ? int32_t(GuestPtr<frontend::StartMenuTask>(menu)->state) : -1;
            meter.Begin(inMode > kModeStartFrames, zuk::bench::GameLoaderBusy());
            return;
        }
        if (!meter.begun()) return;
        meter.StopClock();
        if (zuk::bench::GameLoaderBusy()) meter.MarkLoading();
        const bool sameMode = control.modeTask.Address() == modeTask;
        if (inMode > kModeStartFrames && sameMode && menuState == kStartMenuListState && !PadHeld() &&
            framework::IsFadeActive() == 0)
            meter.End(out.stretches[kStartMenu], frame, menuState);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

void RoadFrames(benchmark::State& state, Stretch stretch) {
    auto steps = std::make_unique<RoadSteps>();
    for (auto _ : state) {
        if (!zuk::bench::RunInChildProcess(stretch == kStartMenu ? RunStartMenuRoad : RunOneRoad, *steps) ||
            !steps->ran) {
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
void BM_RoadTitleFrame(benchmark::State& state) { RoadFrames(state, kTitle); }
BENCHMARK(BM_RoadTitleFrame)->Iterations(1)->UseManualTime();
void BM_RoadHubFrame(benchmark::State& state) { RoadFrames(state, kHub); }
BENCHMARK(BM_RoadHubFrame)->Iterations(1)->UseManualTime();
void BM_RoadSelectionFrame(benchmark::State& state) { RoadFrames(state, kSelection); }
BENCHMARK(BM_RoadSelectionFrame)->Iterations(1)->UseManualTime();
void BM_RoadSelectionPressFrame(benchmark::State& state) { RoadFrames(state, kSelectionPresses); }
BENCHMARK(BM_RoadSelectionPressFrame)->Iterations(1)->UseManualTime();
void BM_RoadStartMenuFrame(benchmark::State& state) { RoadFrames(state, kStartMenu); }
BENCHMARK(BM_RoadStartMenuFrame)->Iterations(1)->UseManualTime();

}  // namespace road_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_RoadTitleFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadHubFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadSelectionFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadSelectionPressFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadStartMenuFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTitleFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadHubFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadSelectionFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadSelectionPressFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadStartMenuFrame / iterations : 1 / manual_time);
