// Benchmarks here report ratios, not bare times: each candidate is compared
// with a baseline measured in the same run. Declare the pairs with
// ZUK_BENCH_RATIO (a baseline benchmark) or ZUK_BENCH_FRAME_SHARE (the
// baseline is one 16.7 ms frame at 60 Hz, so the ratio is the candidate's
// share of the frame), and a goal on one of a benchmark's counters (an
// allocation count, say) with ZUK_BENCH_COUNT. The shared main
// (ratio_main.cpp) runs the benchmarks in rounds (--ratio_rounds=N,
// kDefaultRatioRounds without it) and prints one line per pair: the median of
// the rounds' ratios and their spread; and one line per count: the largest of
// the rounds' values. With --ratio_record=PATH it also writes each pair's
// per-round ratios and each count's per-round values to PATH, one
// tab-separated line each (./bench.sh's summary reads them). Times are the
// benchmark thread's CPU time per iteration (real time for a benchmark marked
// UseRealTime), in seconds whatever unit a benchmark prints in.
//
// The program fails (exits non-zero) when a pair or a count it selected has
// no value: a name that matches no benchmark, a benchmark that failed
// (SkipWithError), a counter the benchmark does not set. It also fails when a
// benchmark ran on guest memory without the function table installed (every
// call into the game would go through the resolver's search). Goals are for
// reading: a ratio above its goal is marked, not an error.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zuk::bench {

inline constexpr int kDefaultRatioRounds = 5;

// One frame at 60 Hz, the baseline of ZUK_BENCH_FRAME_SHARE.
inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr const char* kFrameName = "one 16.7 ms frame";

struct RatioPair {
    std::string candidate;
    std::string baseline;        // a benchmark's name, or what the fixed time is (baselineSeconds > 0)
    double goal;                 // the ratio the candidate should stay within; 0: reported for information only
    double baselineSeconds = 0;  // > 0: the baseline is this fixed time rather than a benchmark
    // The baseline is the candidate's own counter named `baseline`, in
    // seconds per iteration: the time of other work the candidate's loop
    // measured beside its own (ZUK_BENCH_RATIO_TO_COUNTER).
    bool baselineIsCounter = false;
};

std::vector<RatioPair>& RatioPairs();

struct CountGoal {
    std::string benchmark;
    std::string counter;  // one of the benchmark's counters (state.counters[counter])
    double most;          // the goal: the counter stays at or below it (0 is a goal here); kNoCountGoal: none
};
// The goal of a count recorded for reading only.
inline constexpr double kNoCountGoal = -1;

std::vector<CountGoal>& CountGoals();

// A benchmark's name as the library prints it: the spaces a formatter puts
// around the '/' of "BM_Save/real_time" when the name is written bare in a
// macro are dropped.
std::string BenchmarkName(const char* written);

struct RatioRegistrar {
    RatioRegistrar(const char* candidate, const char* baseline, double goal) {
        RatioPairs().push_back({BenchmarkName(candidate), BenchmarkName(baseline), goal});
    }
    RatioRegistrar(const char* candidate, const char* baseline, double goal, double baselineSeconds) {
        RatioPairs().push_back({BenchmarkName(candidate), baseline, goal, baselineSeconds});
    }
    struct OwnCounter {};
    RatioRegistrar(const char* candidate, const char* counter, double goal, OwnCounter) {
        RatioPairs().push_back({BenchmarkName(candidate), counter, goal, 0, true});
    }
};

struct CountRegistrar {
    CountRegistrar(const char* benchmark, const char* counter, double most) {
        CountGoals().push_back({BenchmarkName(benchmark), counter, most});
    }
};

}  // namespace zuk::bench

#define ZUK_BENCH_CONCAT2(a, b) a##b
#define ZUK_BENCH_CONCAT(a, b) ZUK_BENCH_CONCAT2(a, b)
#define ZUK_BENCH_RATIO(candidate, baseline, goal) \
    static ::zuk::bench::RatioRegistrar ZUK_BENCH_CONCAT(ratio_, __LINE__)(#candidate, #baseline, goal)
#define ZUK_BENCH_FRAME_SHARE(candidate, goal)                                                                         \
    static ::zuk::bench::RatioRegistrar ZUK_BENCH_CONCAT(ratio_, __LINE__)(#candidate, ::zuk::bench::kFrameName, goal, \
                                                                           ::zuk::bench::kFrameSeconds)
// The candidate's time against a counter of its own holding, in seconds per
// iteration, the time of the work it is to be compared with, measured in the
// same loop (the same frames of a game, say).
#define ZUK_BENCH_RATIO_TO_COUNTER(candidate, counter, goal)                                          \
    static ::zuk::bench::RatioRegistrar ZUK_BENCH_CONCAT(ratio_, __LINE__)(#candidate, counter, goal, \
                                                                           ::zuk::bench::RatioRegistrar::OwnCounter{})
#define ZUK_BENCH_COUNT(benchmark, counter, most) \
    static ::zuk::bench::CountRegistrar ZUK_BENCH_CONCAT(count_, __LINE__)(#benchmark, counter, most)
