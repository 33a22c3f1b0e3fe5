#include <cstdio>
#include <map>

#include "bench/ratio.h"

namespace zuk::bench {

std::vector<RatioPair>& RatioPairs() {
    static std::vector<RatioPair> pairs;
    return pairs;
}

namespace {

// Keeps each benchmark's time per iteration while reporting as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace zuk::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zuk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& pair : zuk::bench::RatioPairs()) {
        auto c = reporter.times.find(pair.candidate);
        auto b = reporter.times.find(pair.baseline);
        if (c == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
        double ratio = c->second / b->second;
        std::printf("ratio %s / %s = %.2f (goal <= %.2f)%s\n", pair.candidate.c_str(), pair.baseline.c_str(), ratio,
                    pair.goal, ratio <= pair.goal ? "" : "  above goal");
    }
    benchmark::Shutdown();
    return 0;
}
