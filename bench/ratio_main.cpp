#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio.h"

namespace zuk::bench {

std::vector<RatioPair>& RatioPairs() {
    static std::vector<RatioPair> pairs;
    return pairs;
}

namespace {

// Keeps each benchmark's time per iteration of one round; prints the table
// only when asked (the first round). The time is the benchmark thread's CPU
// time, which a busy machine's time slicing does not stretch, unless the
// benchmark asked for real time (UseRealTime: it waits on other threads).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal: ./bench.sh keeps the tables in files.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    std::map<std::string, double> times;
    bool print = true;

    bool ReportContext(const Context& context) override {
        return print ? ConsoleReporter::ReportContext(context) : true;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const bool real = !run.run_name.time_type.empty();
            times[run.benchmark_name()] = real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
        if (print) ConsoleReporter::ReportRuns(runs);
    }
};

struct RatioFlags {
    int rounds = kDefaultRatioRounds;
    std::string record;  // where the pairs' ratios go, one line each; empty: nowhere
};

// Takes --ratio_rounds=N and --ratio_record=PATH out of the arguments (before
// the library sees them).
RatioFlags TakeRatioFlags(int& argc, char** argv) {
    RatioFlags flags;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* rounds = "--ratio_rounds=";
        const char* record = "--ratio_record=";
        if (std::strncmp(argv[i], rounds, std::strlen(rounds)) == 0) {
            flags.rounds = std::atoi(argv[i] + std::strlen(rounds));
            continue;
        }
        if (std::strncmp(argv[i], record, std::strlen(record)) == 0) {
            flags.record = argv[i] + std::strlen(record);
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    flags.rounds = std::clamp(flags.rounds, 1, 101);
    return flags;
}

// One line per pair, tab-separated: candidate, baseline, goal (0: none), then
// each round's ratio in the order the rounds ran (tools/bench_summary.py reads them).
bool WriteRecord(const std::string& path, const std::vector<RatioPair>& pairs,
                 const std::vector<std::vector<double>>& ratios) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (ratios[p].empty()) continue;
        std::fprintf(f, "%s\t%s\t%g", pairs[p].candidate.c_str(), pairs[p].baseline.c_str(), pairs[p].goal);
        for (double r : ratios[p]) std::fprintf(f, "\t%.6g", r);
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

}  // namespace
}  // namespace zuk::bench

// Runs every benchmark `rounds` times and reports, for each pair, the median
// of the per-round ratios: a candidate and its baseline run close together in
// each round, so a burst of load on the machine moves one round, not the
// answer.
int main(int argc, char** argv) {
    const zuk::bench::RatioFlags flags = zuk::bench::TakeRatioFlags(argc, argv);
    const int rounds = flags.rounds;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto& pairs = zuk::bench::RatioPairs();
    std::vector<std::vector<double>> ratios(pairs.size());
    for (int round = 0; round < rounds; ++round) {
        zuk::bench::RatioReporter reporter;
        reporter.print = round == 0;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (size_t p = 0; p < pairs.size(); ++p) {
            auto c = reporter.times.find(pairs[p].candidate);
            auto b = reporter.times.find(pairs[p].baseline);
            if (c == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
            ratios[p].push_back(c->second / b->second);
        }
    }
    if (!flags.record.empty() && !zuk::bench::WriteRecord(flags.record, pairs, ratios)) {
        std::fprintf(stderr, "cannot write the ratios to '%s'\n", flags.record.c_str());
        return 1;
    }
    for (size_t p = 0; p < pairs.size(); ++p) {
        std::vector<double> r = ratios[p];
        if (r.empty()) continue;
        std::sort(r.begin(), r.end());
        const size_t n = r.size();
        const double median = n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
        const auto& pair = pairs[p];
        if (pair.goal <= 0) {
            std::printf("ratio %s / %s = %.2f (median of %zu rounds, %.2f..%.2f; for information, no goal)\n",
                        pair.candidate.c_str(), pair.baseline.c_str(), median, n, r.front(), r.back());
            continue;
        }
        std::printf("ratio %s / %s = %.2f (median of %zu rounds, %.2f..%.2f; goal <= %.2f)%s\n", pair.candidate.c_str(),
                    pair.baseline.c_str(), median, n, r.front(), r.back(), pair.goal,
                    median <= pair.goal ? "" : "  above goal");
    }
    benchmark::Shutdown();
    return 0;
}
