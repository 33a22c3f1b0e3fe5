// The frames of the item list of the team battle's close, as `matchrun
// --road team-course` runs it (road_screens.h): the spotlight's frames after
// the whole course, until side 1 skips it. Each frame's step (the main loop
// from one swap to the next and the frame's sound service, what the road's
// step callback brackets) is timed on its own, past the screen's first
// frames (its set-up: the character display it spawns); the road's own work
// in the swap is not. The step's CPU time is held to its share of the
// 16.7 ms frame at 60 Hz as the fight's is, and the screen's frames allocate
// nothing.
//
// The whole course is the longest road a benchmark plays, so it has a file
// (and a smoke run) of its own beside the other course screens'. A road runs
// once in a process (its main guest thread stays parked in its last frame),
// so each round runs it in a child process of its own.
#include "bench/road_screens.h"
#include "programs/matchrun/road_run.h"

namespace road_team_course_screen_bench {

using namespace road_screens;

// One road an iteration (its own process each time): the iteration's time is
// the mean of the screen's frames' steps.
void BM_RoadTeamItemListFrame(benchmark::State& state) {
    ScreenFrames(state, {"team-course", matchrun::ModeScreenKind::kItemList});
}
BENCHMARK(BM_RoadTeamItemListFrame)->Iterations(1)->UseManualTime();
// The frame lines of the summary (in the namespace: the unity batches of
// the sanitizer build put other files' registrars beside these).

ZUK_BENCH_FRAME_GOALS(BM_RoadTeamItemListFrame / iterations : 1 / manual_time);
ZUK_BENCH_LOADING_FRAMES(BM_RoadTeamItemListFrame / iterations : 1 / manual_time);

}  // namespace road_team_course_screen_bench
