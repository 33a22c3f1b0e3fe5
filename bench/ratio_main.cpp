#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ratio.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace zuk::bench {

std::vector<RatioPair>& RatioPairs() {
    static std::vector<RatioPair> pairs;
    return pairs;
}

std::vector<CountGoal>& CountGoals() {
    static std::vector<CountGoal> counts;
    return counts;
}

std::string BenchmarkName(const char* written) {
    std::string name;
    for (const char* c = written; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

namespace {

// Whether a function table is installed in the current guest memory: some
// routine of the installed table is in its place in the indirect-call or
// placeholder table (a benchmark may have put a fake over another). True for
// a table with no entries.
bool FunctionTableInstalled() {
    const guest::FunctionTableEntry* table = zuk::runtime::InstalledFunctionTable();
    if (table == nullptr) return false;
    if (table[0].guest == 0 && table[0].routine == nullptr) return true;
    for (const guest::FunctionTableEntry* e = table; e->guest != 0 || e->routine != nullptr; ++e)
        if (guest::DispatchedRoutine(guest::g_memoryBase, static_cast<guest::GuestAddress>(e->guest)) == e->routine)
            return true;
    return false;
}

// Keeps each benchmark's time per iteration of one round, in seconds, and its
// counters; prints the table only when asked (the first round). The time is
// the benchmark thread's CPU time, which a busy machine's time slicing does
// not stretch, unless the benchmark asked for real time (UseRealTime: it
// waits on other threads).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal: ./bench.sh keeps the tables in files.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;
    std::map<std::string, std::string> failures;  // benchmark -> its error
    std::set<std::string> withoutTable;           // ran on guest memory with no function table
    bool print = true;

    bool ReportContext(const Context& context) override {
        return print ? ConsoleReporter::ReportContext(context) : true;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (guest::g_memoryBase != nullptr && !FunctionTableInstalled()) withoutTable.insert(name);
            if (run.error_occurred) {
                failures[name] = run.error_message;
                continue;
            }
            if (run.iterations <= 0) continue;
            const bool real = !run.run_name.time_type.empty();
            const double adjusted = real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            times[name] = adjusted / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters) counters[name][counter] = value.value;
        }
        if (print) ConsoleReporter::ReportRuns(runs);
    }
};

struct RatioFlags {
    int rounds = kDefaultRatioRounds;
    std::string record;     // where the pairs' ratios go, one line each; empty: nowhere
    bool listOnly = false;  // --benchmark_list_tests: the library lists the benchmarks and runs none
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
        const std::string_view arg = argv[i];
        if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true" ||
            arg == "--benchmark_list_tests=1")
            flags.listOnly = true;
        argv[out++] = argv[i];
    }
    argc = out;
    flags.rounds = std::clamp(flags.rounds, 1, 101);
    return flags;
}

// Which benchmark names the run selects: --benchmark_filter read as the
// library reads it (a regular expression searched in the name, "all" or
// nothing for every benchmark, a leading '-' for those it does not match).
class Selection {
public:
    explicit Selection(std::string filter) {
        if (filter.empty() || filter == "all") filter = ".";
        if (filter[0] == '-') {
            negative_ = true;
            filter.erase(0, 1);
        }
        try {
            re_ = std::regex(filter, std::regex::extended);
        } catch (const std::regex_error&) {
            everything_ = true;  // the library refuses such a filter itself
        }
    }
    bool Selects(const std::string& name) const { return everything_ || std::regex_search(name, re_) != negative_; }

private:
    std::regex re_;
    bool negative_ = false;
    bool everything_ = false;
};

double Median(std::vector<double> r) {
    std::sort(r.begin(), r.end());
    const size_t n = r.size();
    return n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
}

// One line per pair and per count, tab-separated, its kind first: "ratio",
// candidate, baseline, goal (0: none), then each round's ratio in the order
// the rounds ran; "count", benchmark, counter, goal (the most it may be; -1:
// none), then each round's value (tools/bench_summary.py reads them).
bool WriteRecord(const std::string& path, const std::vector<RatioPair>& pairs,
                 const std::vector<std::vector<double>>& ratios, const std::vector<CountGoal>& counts,
                 const std::vector<std::vector<double>>& values) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (ratios[p].empty()) continue;
        std::fprintf(f, "ratio\t%s\t%s\t%g", pairs[p].candidate.c_str(), pairs[p].baseline.c_str(), pairs[p].goal);
        for (double r : ratios[p]) std::fprintf(f, "\t%.6g", r);
        std::fputc('\n', f);
    }
    for (size_t c = 0; c < counts.size(); ++c) {
        if (values[c].empty()) continue;
        std::fprintf(f, "count\t%s\t%s\t%g", counts[c].benchmark.c_str(), counts[c].counter.c_str(), counts[c].most);
        for (double v : values[c]) std::fprintf(f, "\t%.6g", v);
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

}  // namespace
}  // namespace zuk::bench

// Runs every benchmark `rounds` times and reports, for each pair, the median
// of the per-round ratios: a candidate and its baseline run close together in
// each round, so a burst of load on the machine moves one round, not the
// answer. Exits non-zero when a pair or count the run selected got no value,
// a benchmark failed, or one ran without the function table.
int main(int argc, char** argv) {
    using namespace zuk::bench;
    const RatioFlags flags = TakeRatioFlags(argc, argv);
    const int rounds = flags.rounds;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (flags.listOnly) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    const Selection selection(benchmark::GetBenchmarkFilter());
    const auto& pairs = RatioPairs();
    const auto& counts = CountGoals();
    std::vector<std::vector<double>> ratios(pairs.size());
    std::vector<std::vector<double>> values(counts.size());
    std::map<std::string, std::string> failures;
    std::set<std::string> ran;  // benchmarks that gave a time in some round
    std::set<std::string> withoutTable;
    for (int round = 0; round < rounds; ++round) {
        RatioReporter reporter;
        reporter.print = round == 0;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (size_t p = 0; p < pairs.size(); ++p) {
            auto c = reporter.times.find(pairs[p].candidate);
            if (c == reporter.times.end()) continue;
            double baseline = pairs[p].baselineSeconds;
            if (pairs[p].baselineIsCounter) {
                auto own = reporter.counters.find(pairs[p].candidate);
                if (own == reporter.counters.end()) continue;
                auto v = own->second.find(pairs[p].baseline);
                if (v == own->second.end()) continue;
                baseline = v->second;
            } else if (baseline <= 0) {
                auto b = reporter.times.find(pairs[p].baseline);
                if (b == reporter.times.end()) continue;
                baseline = b->second;
            }
            if (baseline > 0) ratios[p].push_back(c->second / baseline);
        }
        for (size_t k = 0; k < counts.size(); ++k) {
            auto b = reporter.counters.find(counts[k].benchmark);
            if (b == reporter.counters.end()) continue;
            auto v = b->second.find(counts[k].counter);
            if (v != b->second.end()) values[k].push_back(v->second);
        }
        for (const auto& timed : reporter.times) ran.insert(timed.first);
        failures.insert(reporter.failures.begin(), reporter.failures.end());
        withoutTable.insert(reporter.withoutTable.begin(), reporter.withoutTable.end());
    }
    if (!flags.record.empty() && !WriteRecord(flags.record, pairs, ratios, counts, values)) {
        std::fprintf(stderr, "cannot write the ratios to '%s'\n", flags.record.c_str());
        return 1;
    }
    std::vector<std::string> errors;
    for (size_t p = 0; p < pairs.size(); ++p) {
        const auto& pair = pairs[p];
        const bool fixed = pair.baselineSeconds > 0 || pair.baselineIsCounter;
        if (ratios[p].empty()) {
            // A pair the filter left out (wholly or in part) is not measured, and not an error.
            if (!selection.Selects(pair.candidate) || (!fixed && !selection.Selects(pair.baseline))) continue;
            for (const std::string* name : {&pair.candidate, fixed ? nullptr : &pair.baseline})
                if (name && ran.count(*name) == 0 && failures.count(*name) == 0)
                    errors.push_back("pair " + pair.candidate + " / " + pair.baseline + ": no benchmark named " +
                                     *name + " ran");
            if (pair.baselineIsCounter && ran.count(pair.candidate) != 0)
                errors.push_back("pair " + pair.candidate + " / " + pair.baseline + ": the benchmark sets no counter " +
                                 pair.baseline);
            continue;
        }
        const std::vector<double>& r = ratios[p];
        const double median = Median(r);
        const auto [low, high] = std::minmax_element(r.begin(), r.end());
        if (pair.goal <= 0) {
            std::printf("ratio %s / %s = %.3g (median of %zu rounds, %.3g..%.3g; for information, no goal)\n",
                        pair.candidate.c_str(), pair.baseline.c_str(), median, r.size(), *low, *high);
            continue;
        }
        std::printf("ratio %s / %s = %.3g (median of %zu rounds, %.3g..%.3g; goal <= %.3g)%s\n", pair.candidate.c_str(),
                    pair.baseline.c_str(), median, r.size(), *low, *high, pair.goal,
                    median <= pair.goal ? "" : "  above goal");
    }
    for (size_t k = 0; k < counts.size(); ++k) {
        const auto& count = counts[k];
        if (values[k].empty()) {
            if (selection.Selects(count.benchmark) && failures.count(count.benchmark) == 0)
                errors.push_back("count " + count.benchmark + ": " + count.counter +
                                 " was not reported (no benchmark of that name ran, or it has no such counter)");
            continue;
        }
        const double most = *std::max_element(values[k].begin(), values[k].end());
        if (count.most == kNoCountGoal) {
            std::printf("count %s: %s = %g (the most of %zu rounds; no goal)\n", count.benchmark.c_str(),
                        count.counter.c_str(), most, values[k].size());
            continue;
        }
        std::printf("count %s: %s = %g (the most of %zu rounds; goal <= %g)%s\n", count.benchmark.c_str(),
                    count.counter.c_str(), most, values[k].size(), count.most,
                    most <= count.most ? "" : "  above goal");
    }
    for (const auto& [name, message] : failures) errors.push_back("benchmark " + name + " failed: " + message);
    for (const std::string& name : withoutTable)
        errors.push_back("benchmark " + name +
                         " ran on guest memory without the function table installed "
                         "(zuk::runtime::InstallFunctionTable(kGuestFunctionTable) where it sets up its world)");
    for (const std::string& e : errors) std::fprintf(stderr, "error: %s\n", e.c_str());
    benchmark::Shutdown();
    return errors.empty() ? 0 : 1;
}
