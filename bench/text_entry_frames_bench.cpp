// The frames of the on-screen keyboard, as `matchrun --road text-entry` runs
// them from the game image's entry point through the game's own main loop
// (seed 3): the hub's name entry while it takes the name (the screen's
// typing state, its keyboard active: the key highlight, the cursor's pulse,
// the keys' and the field's prints, the textures marked), past its first
// frames. Each frame's step (the main loop from one swap to the next and the
// frame's sound service, what the road's step callback brackets) is timed
// on its own; the road's own work in the swap (its watch and presses, the
// state hash) is not. The step's CPU time is held to its share of the
// 16.7 ms frame at 60 Hz as the fight's is, and the keyboard's frames
// allocate nothing (frame_steps.h says what is counted).
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
#include <cstdint>
#include <memory>

#include "bench/frame_steps.h"
#include "bench/ratio.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/text_entry/entry_screen.h"
#include "game/main/game_main.h"
#include "game/platform/files/file_read.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_run.h"

namespace text_entry_frames_bench {

using namespace game;
using zuk::bench::FrameSteps;

constexpr uint32_t kSeed = 3;
// The typing state's first frames (the keyboard's sprites taking their
// places), not measured.
constexpr uint32_t kTypingStartFrames = 3;
// The screen's typing state.
constexpr uint32_t kTypingState = 3;

struct KeyboardSteps {
    bool ran = false;
    FrameSteps steps;
};

// The text-entry screen's work area while it takes the name, else 0.
GuestAddress TypingScreen() {
    const GuestAddress pool = Load32(framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(framework::TaskNode);
    const GuestAddress update = GUEST_ADDRESS_OF(frontend::UpdateEntryScreen);
    for (uint32_t i = 0; i < main::kMainTaskNodeCount; ++i) {
        const GuestPtr<framework::TaskNode> node(first + i * static_cast<GuestAddress>(sizeof(framework::TaskNode)));
        if (framework::IsFreeTask(*node) || node->wordB != update) continue;
        const GuestPtr<frontend::EntryScreenWork> w(node.Address() + framework::kTaskWorkOffset);
        return w->state == kTypingState ? w.Address() : 0;
    }
    return 0;
}

void RunOneRoad(KeyboardSteps& out) {
    matchrun::RunOptions run;
    run.road = true;
    run.roadName = "text-entry";
    run.roadToEnd = true;
    run.seed = kSeed;
    run.frames = 3'000;
    zuk::bench::StepMeter meter;
    GuestAddress screen = 0;  // the screen as the frame began, while it types
    uint32_t typing = 0;      // the frames begun with it typing
    run.aroundStep = [&](uint32_t frame, bool after) {
        if (!after) {
            const GuestAddress now = TypingScreen();
            typing = now != 0 && now == screen ? typing + 1 : (now != 0 ? 1 : 0);
            screen = now;
            meter.Begin(typing > kTypingStartFrames, platform::IsArchiveReadBusy() != 0);
            return;
        }
        if (!meter.begun()) return;
        if (platform::IsArchiveReadBusy() != 0) meter.MarkLoading();
        // A frame in which the typing ends is the screen's next state.
        if (screen != 0 && typing > kTypingStartFrames && TypingScreen() == screen)
            meter.End(out.steps, frame, kTypingState);
        else meter.Drop();
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    out.ran = road.ran && road.failure.empty();
}

// One road an iteration (its own process each time): the iteration's time is
// the mean of the keyboard's frames' steps.
void BM_RoadKeyboardFrame(benchmark::State& state) {
    auto steps = std::make_unique<KeyboardSteps>();
    for (auto _ : state) {
        if (!zuk::bench::RunInChildProcess([](KeyboardSteps& out) { RunOneRoad(out); }, *steps) || !steps->ran) {
            state.SkipWithError("the road did not run");
            return;
        }
        FrameSteps& s = steps->steps;
        if (s.frames == 0) {
            state.SkipWithError("the road did not pass the keyboard");
            return;
        }
        state.SetIterationTime(s.MeanSeconds());
    }
    zuk::bench::ReportFrameSteps(steps->steps, state);
}
BENCHMARK(BM_RoadKeyboardFrame)->Iterations(1)->UseManualTime();

}  // namespace text_entry_frames_bench

ZUK_BENCH_FRAME_GOALS(BM_RoadKeyboardFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadKeyboardFrame / iterations : 1 / manual_time);
