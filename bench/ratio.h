// Benchmarks here report ratios, not bare times: each candidate is compared
// with a baseline measured in the same run. Declare the pairs with
// ZUK_BENCH_RATIO; the shared main (ratio_main.cpp) runs the benchmarks in
// rounds (--ratio_rounds=N, kDefaultRatioRounds without it) and prints one
// line per pair: the median of the rounds' ratios and their spread; with
// --ratio_record=PATH it also writes each pair's per-round ratios to PATH, one
// tab-separated line a pair (./bench.sh's summary reads them). Times are
// the benchmark thread's CPU time per iteration (real time for a benchmark
// marked UseRealTime).
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zuk::bench {

inline constexpr int kDefaultRatioRounds = 5;

struct RatioPair {
    std::string candidate;
    std::string baseline;
    double goal;  // the ratio the candidate should stay within; 0: reported for information only
};

std::vector<RatioPair>& RatioPairs();

struct RatioRegistrar {
    RatioRegistrar(const char* candidate, const char* baseline, double goal) {
        RatioPairs().push_back({candidate, baseline, goal});
    }
};

}  // namespace zuk::bench

#define ZUK_BENCH_CONCAT2(a, b) a##b
#define ZUK_BENCH_CONCAT(a, b) ZUK_BENCH_CONCAT2(a, b)
#define ZUK_BENCH_RATIO(candidate, baseline, goal) \
    static ::zuk::bench::RatioRegistrar ZUK_BENCH_CONCAT(ratio_, __LINE__)(#candidate, #baseline, goal)
