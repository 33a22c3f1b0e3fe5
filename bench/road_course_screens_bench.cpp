// The frames of the course modes' result screens, as `matchrun --road NAME`
// runs them (road_screens.h): the time result's time lines after time
// attack's first step (the decision state's frames while its screen task
// lives), the team result charts after team versus's match (the
// spotlight's frames), and the records browser over the hub on the
// records road (its frames while its task lives: the table panels sliding
// in, one after the other). Each frame's step (the main loop from one swap
// to the next and the frame's sound service, what the road's step callback
// brackets) is timed on its own, past the screen's first frames (its set-up:
// the character display it spawns); the road's own work in the swap is not.
// The step's CPU time is held to its share of the 16.7 ms frame at 60 Hz as
// the fight's is, and the screen's frames allocate nothing.
//
// A road runs once in a process (its main guest thread stays parked in its
// last frame), so each round runs it in a child process of its own.
#include "bench/road_screens.h"
#include "programs/matchrun/road_run.h"

namespace road_course_screens_bench {

using namespace game;
using namespace road_screens;

// The records browser's task (a node of its task class), or 0; the node
// found is kept while it stays the browser's, so the pool is searched only
// until it opens.
GuestAddress BrowserTask() {
    static GuestAddress known = 0;
    if (known != 0 && Load32(known) == image::kDescriptorM9 &&
        !framework::IsFreeTask(GuestPtr<framework::TaskNode>(known)))
        return known;
    known = 0;
    const GuestAddress pool = Load32(framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestAddress node = pool + sizeof(framework::TaskNode) * (i + 1);
        if (Load32(node) == image::kDescriptorM9 && !framework::IsFreeTask(GuestPtr<framework::TaskNode>(node)))
            return known = node;
    }
    return 0;
}

// One road an iteration (its own process each time): the iteration's time is
// the mean of the screen's frames' steps.
void BM_RoadTimeResultFrame(benchmark::State& state) {
    ScreenFrames(state, {"time-attack", matchrun::ModeScreenKind::kTimeResult});
}
BENCHMARK(BM_RoadTimeResultFrame)->Iterations(1)->UseManualTime();

// The team result charts of team versus, in the spotlight after the team
// match, until side 1 skips them.
void BM_RoadTeamChartsFrame(benchmark::State& state) {
    ScreenFrames(state, {"team-versus", matchrun::ModeScreenKind::kTeamCharts});
}
BENCHMARK(BM_RoadTeamChartsFrame)->Iterations(1)->UseManualTime();

// The records browser over the hub, from its opening until back closes it.
void BM_RoadRecordsBrowserFrame(benchmark::State& state) {
    ScreenFrames(state, {"records", matchrun::ModeScreenKind::kTimeResult, BrowserTask});
}
BENCHMARK(BM_RoadRecordsBrowserFrame)->Iterations(1)->UseManualTime();
// The frame lines of the summary (in the namespace: the unity batches of
// the sanitizer build put other files' registrars beside these).

ZUK_BENCH_FRAME_GOALS(BM_RoadTimeResultFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTimeResultFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadTeamChartsFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTeamChartsFrame / iterations : 1 / manual_time);
ZUK_BENCH_FRAME_GOALS(BM_RoadRecordsBrowserFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadRecordsBrowserFrame / iterations : 1 / manual_time);

}  // namespace road_course_screens_bench
