// Benchmarks written to trip the shared main (tests/tools/bench_main_test.py
// runs them one case at a time): a pair whose benchmark does not exist, one
// that fails, a count above its goal and one whose counter is never set, a
// benchmark on guest memory without the function table, and the pairs that
// must print (a name written bare with its '/', a frame share, a time against
// a counter of its own, and one whose counter is never set).
#include "bench/ratio.h"
#include "runtime/memory.h"

namespace ratio_main_check {

void Spin(benchmark::State& state, int n) {
    for (auto _ : state)
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(i);
}

void BM_Base(benchmark::State& state) { Spin(state, 100); }
BENCHMARK(BM_Base);
void BM_Fine(benchmark::State& state) { Spin(state, 200); }
BENCHMARK(BM_Fine);
void BM_Timed(benchmark::State& state) { Spin(state, 100); }
BENCHMARK(BM_Timed)->UseRealTime();

void BM_Fails(benchmark::State& state) {
    for (auto _ : state) {}
    state.SkipWithError("it went wrong");
}
BENCHMARK(BM_Fails);

void BM_Counts(benchmark::State& state) {
    Spin(state, 10);
    state.counters["things"] = 3;
}
BENCHMARK(BM_Counts);

// Its own baseline: a counter holding a second per iteration.
void BM_OwnBaseline(benchmark::State& state) {
    Spin(state, 10);
    state.counters["a second"] = 1.0;
}
BENCHMARK(BM_OwnBaseline);

// Guest memory, and no function table installed in it.
void BM_NoTable(benchmark::State& state) {
    static zuk::GuestMemory memory;
    Spin(state, 10);
}
BENCHMARK(BM_NoTable);

ZUK_BENCH_RATIO(BM_Fine, BM_Base, 0.0);
ZUK_BENCH_RATIO(BM_Timed / real_time, BM_Base, 0.0);
ZUK_BENCH_FRAME_SHARE(BM_Fine, 0.01);
ZUK_BENCH_RATIO(BM_Fine, BM_Missing, 2.0);
ZUK_BENCH_RATIO(BM_Fails, BM_Base, 2.0);
ZUK_BENCH_RATIO(BM_NoTable, BM_Base, 0.0);
ZUK_BENCH_COUNT(BM_Counts, "things", 2);
ZUK_BENCH_COUNT(BM_Counts, "other things", 0);
ZUK_BENCH_RATIO_TO_COUNTER(BM_OwnBaseline, "a second", 0.5);
ZUK_BENCH_RATIO_TO_COUNTER(BM_OwnBaseline, "no such time", 0.0);

}  // namespace ratio_main_check
