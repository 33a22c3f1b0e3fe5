#include "programs/matchrun/match_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

namespace matchrun {

RunResult RunMatch(const RunOptions& options, const std::function<void(uint32_t, uint64_t)>& onFrame) {
    RunResult result;
    MatchWorld world(options.world);
    if (!world.ok()) return result;
    result.started = true;
    result.hashes.reserve(options.frames);
    PadScript script(options.seed);
    MarkBytes marks = options.marks;
    if (marks.empty() && options.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(options.world.fillByte));
    for (uint32_t n = 1; n <= options.frames; ++n) {
        uint32_t words[2];
        script.Next(words);
        world.Frame(words);
        const uint64_t hash = StateHash(marks);
        result.hashes.push_back(hash);
        if (onFrame) onFrame(n, hash);
        if (options.snapshotAt && *options.snapshotAt == n) {
            result.snapshot = TakeSnapshot(marks);
            break;
        }
    }
    return result;
}

namespace {

// A run going on in a child process, and where it leaves its results.
struct ChildRun {
    pid_t pid = -1;
    std::string dir, hashes, snapshot;
};

ChildRun StartChild(const RunOptions& options) {
    ChildRun c;
    char dir[] = "/tmp/matchrun.XXXXXX";
    if (!mkdtemp(dir)) return c;
    c.dir = dir;
    c.hashes = c.dir + "/hashes";
    c.snapshot = c.dir + "/snapshot";
    std::fflush(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        const RunResult r = RunMatch(options);
        std::ofstream out(c.hashes, std::ios::binary);
        out.write(reinterpret_cast<const char*>(r.hashes.data()),
                  static_cast<std::streamsize>(r.hashes.size() * sizeof(uint64_t)));
        out.close();
        if (r.snapshot && !WriteSnapshot(*r.snapshot, c.snapshot)) std::_Exit(3);
        std::_Exit(r.started && out ? 0 : 2);
    }
    return c;
}

RunResult FinishChild(const ChildRun& c, const RunOptions& options) {
    RunResult result;
    if (c.pid > 0) {
        int status = 0;
        waitpid(c.pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            result.started = true;
            std::ifstream in(c.hashes, std::ios::binary);
            uint64_t h;
            while (in.read(reinterpret_cast<char*>(&h), sizeof h)) result.hashes.push_back(h);
            if (options.snapshotAt) {
                Snapshot s;
                if (ReadSnapshot(c.snapshot, s)) result.snapshot = std::move(s);
            }
        }
    }
    if (!c.dir.empty()) {
        std::remove(c.hashes.c_str());
        std::remove(c.snapshot.c_str());
        rmdir(c.dir.c_str());
    }
    return result;
}

}  // namespace

RunResult RunMatchInChild(const RunOptions& options) { return FinishChild(StartChild(options), options); }

std::optional<uint32_t> FirstMismatch(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<uint32_t>(i);
    if (a.size() != b.size()) return static_cast<uint32_t>(n);
    return std::nullopt;
}

Comparison CompareFillPatterns(const RunOptions& options, int fillA, int fillB) {
    Comparison c;
    RunOptions a = options, b = options;
    a.world.fillByte = fillA;
    b.world.fillByte = fillB;
    a.marks = b.marks = {static_cast<uint8_t>(fillA), static_cast<uint8_t>(fillB)};
    a.snapshotAt.reset();
    b.snapshotAt.reset();
    // The two runs side by side, each in a process of its own.
    const ChildRun ca = StartChild(a), cb = StartChild(b);
    const RunResult ra = FinishChild(ca, a);
    const RunResult rb = FinishChild(cb, b);
    if (!ra.started || !rb.started) {
        c.report = "a run did not start";
        c.desyncs = 1;
        return c;
    }
    c.frames = static_cast<uint32_t>(std::min(ra.hashes.size(), rb.hashes.size()));
    for (uint32_t i = 0; i < c.frames; ++i)
        if (ra.hashes[i] != rb.hashes[i]) ++c.desyncs;
    const std::optional<uint32_t> first = FirstMismatch(ra.hashes, rb.hashes);
    if (!first) return c;
    c.firstFrame = *first + 1;
    a.snapshotAt = *c.firstFrame;
    b.snapshotAt = *c.firstFrame;
    const ChildRun sca = StartChild(a), scb = StartChild(b);
    const RunResult sa = FinishChild(sca, a);
    const RunResult sb = FinishChild(scb, b);
    std::string where = sa.snapshot && sb.snapshot ? DescribeFirstDifference(*sa.snapshot, *sb.snapshot) : "";
    if (where.empty()) where = "the second runs to that frame did not differ (state from outside the simulation)";
    c.report = fmt::format("fill {:#04x} and fill {:#04x} part at frame {}: {}", fillA, fillB, *c.firstFrame, where);
    return c;
}

}  // namespace matchrun
