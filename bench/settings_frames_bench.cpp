// The frames of the hub's settings screens, as `matchrun --road settings`
// runs them from the game image's entry point through the game's own main
// loop (seed 3): every frame in which one of the six screens' tasks runs over
// the hub (the option list, the single option, the pad configuration, the
// audio options, the confirmation dialog and the calibration screen), past
// each screen's first frames (its set-up: the text panel, the texture set it
// loads from the hub's resident file). Each frame's step is timed on its own
// and held to its share of the 16.7 ms frame at 60 Hz; the screens' frames
// allocate nothing (frame_steps.h says what is counted).
//
// A road runs once in a process, so each round runs it in a child process of
// its own.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/main/game_main.h"
#include "game/platform/files/file_read.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_run.h"

namespace settings_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// A screen's first frames (its set-up), not measured.
constexpr uint32_t kScreenStartFrames = 3;

struct ScreenSteps {
    bool ran = false;
    FrameSteps steps;
};

// The running settings screen's task node, or 0.
GuestAddress SettingsScreen() {
    static constexpr GuestAddress kDescriptors[] = {image::kOptionPageDescriptor,    image::kSingleOptionDescriptor,
                                                    image::kPadConfigDescriptor,     image::kAudioOptionsDescriptor,
                                                    image::kConfirmDialogDescriptor, image::kDescriptorM3};
    const GuestAddress pool = Load32(framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(framework::TaskNode);
    for (uint32_t i = 0; i < main::kMainTaskNodeCount; ++i) {
        const GuestPtr<framework::TaskNode> node(first + i * static_cast<GuestAddress>(sizeof(framework::TaskNode)));
        if (framework::IsFreeTask(*node)) continue;
        for (GuestAddress d : kDescriptors)
            if (node->descriptor.Address() == d) return node.Address();
    }
    return 0;
}

void RunTheRoad(ScreenSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = "settings";
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = 20'000;
    zuk::bench::StepMeter meter;
    GuestAddress task = 0;  // the screen's task as the frame began
    uint32_t inScreen = 0;  // the frames begun with it
    run.aroundStep = [&](uint32_t frame, bool after) {
        if (!after) {
            const GuestAddress now = SettingsScreen();
            inScreen = now != 0 && now == task ? inScreen + 1 : (now != 0 ? 1 : 0);
            task = now;
            meter.Begin(inScreen > kScreenStartFrames, platform::IsArchiveReadBusy() != 0);
            return;
        }
        if (!meter.begun()) return;
        if (platform::IsArchiveReadBusy() != 0) meter.MarkLoading();
        // A frame in which the screen ends is the hub's next step.
        if (task != 0 && inScreen > kScreenStartFrames && SettingsScreen() == task)
            meter.End(out.steps, frame, flow::GetGameState()->sceneState);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

// One road an iteration (its own process each time): the iteration's time is
// the mean of the screens' frames' steps.
void BM_RoadSettingsScreensFrame(benchmark::State& state) {
    auto steps = std::make_unique<ScreenSteps>();
    for (auto _ : state) {
        if (!zuk::bench::RunInChildProcess([](ScreenSteps& out) { RunTheRoad(out); }, *steps) || !steps->ran) {
            state.SkipWithError("the road did not run");
            return;
        }
        FrameSteps& s = steps->steps;
        if (s.frames == 0) {
            state.SkipWithError("the road did not pass a settings screen");
            return;
        }
        state.SetIterationTime(s.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->steps, state);
}
BENCHMARK(BM_RoadSettingsScreensFrame)->Iterations(1)->UseManualTime();

}  // namespace settings_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_RoadSettingsScreensFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadSettingsScreensFrame / iterations : 1 / manual_time);
