// The frames of a whole bout through the round loop on the fixture game, as
// `matchrun --bout` runs it: the preparation, the opening and the entrances,
// both rounds with their starts, fights, ends and results, to the bout's
// outcome, then its result screen up to the mode the game asks for after
// it. Each frame's step (the scene task, the frame step and the life
// step, what RunBout's step callback brackets) is timed on its own; the state
// hash after it is not. The step's CPU time is held to its share of the
// 16.7 ms frame at 60 Hz: the mean as the pair, the median's and the 99th
// percentile's shares as counts. Once the match runs (its first frames
// behind it) a frame's step allocates nothing: neither the host's operator
// new nor a block of the guest heap, whoever asks for it, but in the frames a
// sound load is under way (the characters' sound sets arrive as the bout goes
// and the game's own bank registration allocates them; those blocks are
// reported on their own). The first frames that allocate are named by their
// frame and scene state.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/ratio.h"
#include "game/records/game_state.h"
#include "game/sound/sound_loads.h"
#include "programs/matchrun/bout_run.h"
#include "standins/crt/heap.h"
#include "tests/support/host_allocations.h"

namespace bout_frame_bench {

// The running match's first frames, before counting.
constexpr uint32_t kWarmUpFrames = 10;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// What one bout's steps took and allocated.
struct BoutSteps {
    bool ran = false;
    std::vector<double> times;  // every frame's step, in seconds
    uint32_t counted = 0;       // the frames counted for allocations
    long host = 0, guest = 0, loadBlocks = 0;
    uint32_t allocatingFrames = 0;
    uint32_t firstAllocatingFrame = 0;  // the bout's frame (1-based), 0 none
    int32_t firstAllocatingState = -1;
};

BoutSteps RunOneBout() {
    BoutSteps out;
    out.times.reserve(matchrun::kBoutFrameBound);
    matchrun::RunOptions run;
    run.frames = matchrun::kBoutFrameBound;
    uint32_t running = 0;  // frames begun with the match running, up to the warm-up's end
    bool counting = false, loading = false;
    uint64_t blocks = 0;
    double start = 0;
    const auto around = [&](uint32_t frame, bool after) {
        const game::flow::GameState& g = *game::flow::GetGameState();
        if (!after) {
            if (g.matchPhase == 1 && running <= kWarmUpFrames) ++running;
            counting = running > kWarmUpFrames;
            if (counting) {
                loading = game::sound::SoundLoads()->inFlight > 0;
                blocks = crt::HeapAllocationCount();
                guest::testing::StartCountingHostAllocations();
            }
            start = ThreadSeconds();
            return;
        }
        const double took = ThreadSeconds() - start;
        if (out.times.size() < out.times.capacity()) out.times.push_back(took);
        if (!counting) return;
        const long host = guest::testing::StopCountingHostAllocations();
        const long guestBlocks = static_cast<long>(crt::HeapAllocationCount() - blocks);
        ++out.counted;
        out.host += host;
        if (loading) {
            out.loadBlocks += guestBlocks;
        } else {
            out.guest += guestBlocks;
        }
        if (host != 0 || (!loading && guestBlocks != 0)) {
            if (out.allocatingFrames++ == 0) {
                out.firstAllocatingFrame = frame;
                out.firstAllocatingState = g.sceneState;
            }
        }
    };
    out.ran = matchrun::RunBout(run, {}, around).ran;
    return out;
}

void BM_BoutFrame(benchmark::State& state) {
    BoutSteps steps;
    for (auto _ : state) {
        steps = RunOneBout();
        if (!steps.ran || steps.times.empty()) {
            state.SkipWithError("the bout did not start");
            return;
        }
        double total = 0;
        for (double t : steps.times) total += t;
        state.SetIterationTime(total / static_cast<double>(steps.times.size()));
    }
    const double frames = static_cast<double>(steps.times.size());
    const double counted = steps.counted > 0 ? static_cast<double>(steps.counted) : 1.0;
    state.counters["frames"] = frames;
    state.counters["counted frames"] = static_cast<double>(steps.counted);
    state.counters["host allocations per frame"] = static_cast<double>(steps.host) / counted;
    state.counters["guest allocations per frame"] = static_cast<double>(steps.guest) / counted;
    state.counters["allocations per frame"] = static_cast<double>(steps.host + steps.guest) / counted;
    state.counters["guest blocks of sound loads"] = static_cast<double>(steps.loadBlocks);
    state.counters["allocating frames"] = static_cast<double>(steps.allocatingFrames);
    state.counters["first allocating frame"] = static_cast<double>(steps.firstAllocatingFrame);
    state.counters["its scene state"] = static_cast<double>(steps.firstAllocatingState);
    const double median = Percentile(steps.times, 0.5), p99 = Percentile(steps.times, 0.99);
    state.counters["median frame us"] = median * 1e6;
    state.counters["p99 frame us"] = p99 * 1e6;
    state.counters["median frame share"] = median / zuk::bench::kFrameSeconds;
    state.counters["p99 frame share"] = p99 / zuk::bench::kFrameSeconds;
}
// One bout an iteration (its own world each time): the iteration's time is
// the mean of its frames' steps.
BENCHMARK(BM_BoutFrame)->Iterations(1)->UseManualTime();

}  // namespace bout_frame_bench

ZUK_BENCH_FRAME_SHARE(BM_BoutFrame / iterations : 1 / manual_time, 0.06);
// The median frame within 1 ms and the slow frames within 2 ms of one core.
ZUK_BENCH_COUNT(BM_BoutFrame / iterations : 1 / manual_time, "median frame share", 0.06);
ZUK_BENCH_COUNT(BM_BoutFrame / iterations : 1 / manual_time, "p99 frame share", 0.12);
// A frame of the running bout allocates nothing.
ZUK_BENCH_COUNT(BM_BoutFrame / iterations : 1 / manual_time, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_BoutFrame / iterations : 1 / manual_time, "host allocations per frame", 0);
ZUK_BENCH_COUNT(BM_BoutFrame / iterations : 1 / manual_time, "guest allocations per frame", 0);
