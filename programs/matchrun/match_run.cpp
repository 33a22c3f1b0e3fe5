#include "programs/matchrun/match_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/fight_script.h"
#include "programs/matchrun/road_run.h"
#include "zuk/process.h"

namespace matchrun {

RunResult RunMatch(const RunOptions& options, const std::function<void(uint32_t, uint64_t)>& onFrame) {
    RunResult result;
    MatchWorld world(options.world);
    if (!world.ok()) return result;
    result.started = true;
    result.hashes.reserve(options.frames);
    FightScript script(options.seed);
    MarkBytes marks = options.marks;
    if (marks.empty() && options.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(options.world.fillByte));
    std::vector<FrameRegions> trail;
    for (uint32_t n = 1; n <= options.frames; ++n) {
        uint32_t words[2];
        script.Next(words);
        world.Frame(words);
        if (options.afterFrame) options.afterFrame(n);
        const uint64_t hash = StateHash(marks);
        result.hashes.push_back(hash);
        if (onFrame) onFrame(n, hash);
        if (!options.snapshotAt) continue;
        const uint32_t at = *options.snapshotAt;
        if (n + kTrailBefore > at && n <= at + kTrailAfter) trail.push_back(HashRegions(n, marks));
        if (n == at) {
            result.snapshot = TakeSnapshot(marks);
            result.snapshot->frame = n;
        }
    }
    if (result.snapshot) result.snapshot->trail = std::move(trail);
    result.reachedEnd = true;
    return result;
}

namespace {

// The hash streams of the runs in child processes, in memory shared with
// them: each child stores its frame's hash, then the count of frames done,
// so the parent can follow both while they run.
class SharedStreams {
public:
    SharedStreams(int runs, uint32_t frames) : frames_(frames) {
        bytes_ = kHeader + static_cast<size_t>(runs) * frames * sizeof(uint64_t);
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~SharedStreams() {
        if (base_) munmap(base_, bytes_);
    }
    SharedStreams(const SharedStreams&) = delete;
    SharedStreams& operator=(const SharedStreams&) = delete;

    bool ok() const { return base_ != nullptr; }
    // In the child of run `run`: frame n (1-based) hashed.
    void Put(int run, uint32_t n, uint64_t hash) {
        if (n == 0 || n > frames_) return;
        Hashes(run)[n - 1] = hash;
        std::atomic_ref<uint32_t>(Done(run)).store(n, std::memory_order_release);
    }
    uint32_t DoneFrames(int run) const { return std::atomic_ref<uint32_t>(Done(run)).load(std::memory_order_acquire); }
    std::vector<uint64_t> Stream(int run) const {
        const uint64_t* h = Hashes(run);
        return std::vector<uint64_t>(h, h + DoneFrames(run));
    }
    uint64_t Hash(int run, uint32_t index) const { return Hashes(run)[index]; }

private:
    static constexpr size_t kHeader = 64;  // the runs' counts of frames done
    uint32_t& Done(int run) const { return reinterpret_cast<uint32_t*>(base_)[run]; }
    uint64_t* Hashes(int run) const {
        return reinterpret_cast<uint64_t*>(base_ + kHeader) + static_cast<size_t>(run) * frames_;
    }

    uint32_t frames_;
    size_t bytes_ = 0;
    uint8_t* base_ = nullptr;
};

// A run going on in a child process: its hashes go to the shared streams,
// the snapshot (when asked for) to a file of its own; with `log` its standard
// error comes to the parent through the pipe `log` reads.
struct ChildRun {
    pid_t pid = -1;
    int run = 0;
    std::string dir, snapshot;
    bool finished = false;
    int status = 0;
    int log = -1;
    std::string pending;  // what was read of the log past its last full line
};

// A child's exit codes besides 0 (it ran to its end): it did not start, its
// snapshot could not be written, it ran its frames without reaching its end.
constexpr int kChildNotStarted = 2, kChildNoSnapshot = 3, kChildShortOfEnd = 4;

ChildRun StartChild(const RunOptions& options, SharedStreams& streams, int run, bool passLog = false) {
    ChildRun c;
    c.run = run;
    if (!streams.ok()) return c;
    char dir[] = "/tmp/matchrun.XXXXXX";
    if (!mkdtemp(dir)) return c;
    c.dir = dir;
    c.snapshot = c.dir + "/snapshot";
    int pipeEnds[2] = {-1, -1};
    if (passLog && pipe2(pipeEnds, O_CLOEXEC) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    std::fflush(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        if (pipeEnds[1] >= 0) dup2(pipeEnds[1], STDERR_FILENO);
        // Runs side by side each play on a copy of the user-data folder: what
        // one saves is not what the other loads, and the folder stays as it was.
        RunOptions own = options;
        if (!options.world.userData.empty()) {
            const std::filesystem::path copy = std::filesystem::path(c.dir) / "user-data";
            std::error_code ec;
            if (std::filesystem::exists(options.world.userData, ec))
                std::filesystem::copy(options.world.userData, copy, std::filesystem::copy_options::recursive, ec);
            if (ec) {
                std::fprintf(stderr, "matchrun: the user-data folder %s cannot be copied: %s\n",
                             options.world.userData.c_str(), ec.message().c_str());
                std::_Exit(kChildNotStarted);
            }
            own.world.userData = copy.string();
        }
        const auto onFrame = [&](uint32_t n, uint64_t hash) { streams.Put(run, n, hash); };
        RunResult r;
        if (own.bout) {
            BoutResult b = RunBout(own, onFrame);
            r.started = b.ran;
            r.reachedEnd = true;
            r.snapshot = std::move(b.snapshot);
        } else if (own.road) {
            const RoadResult road = RunRoad(own, onFrame);
            r.started = road.ran && road.failure.empty();
            r.reachedEnd = !own.roadToEnd || road.reachedEnd;
        } else {
            r = RunMatch(own, onFrame);
        }
        std::fflush(nullptr);
        zuk::WriteCoverageProfile();
        if (r.snapshot && !WriteSnapshot(*r.snapshot, c.snapshot)) std::_Exit(kChildNoSnapshot);
        std::_Exit(!r.started ? kChildNotStarted : r.reachedEnd ? 0 : kChildShortOfEnd);
    }
    // The parent keeps the read end alone: the pipe ends when the child does.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (c.pid > 0) c.log = pipeEnds[0];
    else if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    return c;
}

// Reads what the child's log holds now (without waiting) and tells each full
// line; at its end (or with `all`) the rest too. False once the log has ended.
bool ReadLog(ChildRun& c, const std::function<void(const std::string&)>& onLog, bool all) {
    if (c.log < 0) return false;
    char buffer[4096];
    bool open = true;
    for (;;) {
        pollfd p{c.log, POLLIN, 0};
        if (!all && poll(&p, 1, 0) <= 0) break;
        const ssize_t n = read(c.log, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            open = false;
            break;
        }
        c.pending.append(buffer, static_cast<size_t>(n));
    }
    size_t from = 0;
    for (size_t end; (end = c.pending.find('\n', from)) != std::string::npos; from = end + 1)
        onLog(c.pending.substr(from, end - from));
    c.pending.erase(0, from);
    if (!open) {
        if (!c.pending.empty()) onLog(c.pending);
        c.pending.clear();
        close(c.log);
        c.log = -1;
    }
    return open;
}

// Whether the child has ended; waits for it when `block`.
bool Reap(ChildRun& c, bool block) {
    if (c.finished || c.pid <= 0) return true;
    const pid_t done = waitpid(c.pid, &c.status, block ? 0 : WNOHANG);
    if (done == c.pid || done < 0) c.finished = true;
    return c.finished;
}

RunResult FinishChild(ChildRun& c, const SharedStreams& streams, const RunOptions& options) {
    RunResult result;
    if (c.pid > 0) {
        Reap(c, true);
        const int code = WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1;
        if (code == 0 || code == kChildShortOfEnd) {
            result.started = true;
            result.reachedEnd = code == 0;
            result.hashes = streams.Stream(c.run);
            if (options.snapshotAt) {
                Snapshot s;
                if (ReadSnapshot(c.snapshot, s)) result.snapshot = std::move(s);
            }
        }
    }
    if (!c.dir.empty()) {
        std::remove(c.snapshot.c_str());
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(c.dir) / "user-data", ec);
        rmdir(c.dir.c_str());
    }
    return result;
}

}  // namespace

RunResult RunMatchInChild(const RunOptions& options) {
    SharedStreams streams(1, options.frames);
    ChildRun c = StartChild(options, streams, 0);
    return FinishChild(c, streams, options);
}

std::optional<uint32_t> FirstMismatch(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<uint32_t>(i);
    if (a.size() != b.size()) return static_cast<uint32_t>(n);
    return std::nullopt;
}

Comparison CompareFillPatterns(const RunOptions& options, int fillA, int fillB,
                               const std::function<void(const CompareProgress&)>& onProgress,
                               const std::function<void(const std::string&)>& onLog) {
    Comparison c;
    RunOptions a = options, b = options;
    a.world.fillByte = fillA;
    b.world.fillByte = fillB;
    a.marks = b.marks = {static_cast<uint8_t>(fillA), static_cast<uint8_t>(fillB)};
    a.snapshotAt.reset();
    b.snapshotAt.reset();
    // The two runs side by side, each in a process of its own.
    SharedStreams streams(2, options.frames);
    const bool passLog = static_cast<bool>(onLog);
    ChildRun ca = StartChild(a, streams, 0, passLog), cb = StartChild(b, streams, 1, passLog);
    if (onProgress || passLog) {
        // Followed while they run: the frames both have done, compared as they
        // come, and their log lines as they come.
        const auto start = std::chrono::steady_clock::now();
        constexpr auto kReportEvery = std::chrono::milliseconds(250);
        std::chrono::steady_clock::time_point nextReport = start;
        CompareProgress progress;
        progress.total = options.frames;
        progress.bounded = options.road && options.roadToEnd;
        for (;;) {
            // Both are reaped on every pass, whichever has ended.
            const bool endedA = Reap(ca, false);
            const bool endedB = Reap(cb, false);
            const bool ended = endedA && endedB;
            if (passLog)
                for (ChildRun* c : {&ca, &cb}) ReadLog(*c, onLog, c->finished);
            const auto now = std::chrono::steady_clock::now();
            if (onProgress && (ended || now >= nextReport)) {
                const uint32_t both = std::min(streams.DoneFrames(0), streams.DoneFrames(1));
                for (; progress.done < both; ++progress.done)
                    if (streams.Hash(0, progress.done) != streams.Hash(1, progress.done)) ++progress.desyncs;
                progress.seconds = std::chrono::duration<double>(now - start).count();
                progress.ended = ended;
                onProgress(progress);
                nextReport = now + kReportEvery;
            }
            if (ended) break;
            // Until the next report is due, or a log line comes.
            pollfd logs[2];
            nfds_t count = 0;
            for (const ChildRun* c : {&ca, &cb})
                if (c->log >= 0) logs[count++] = pollfd{c->log, POLLIN, 0};
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                onProgress ? nextReport - std::chrono::steady_clock::now() : kReportEvery);
            const int ms = static_cast<int>(std::clamp<int64_t>(wait.count(), 1, kReportEvery.count()));
            if (count > 0) poll(logs, count, ms);
            else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    const RunResult ra = FinishChild(ca, streams, a);
    const RunResult rb = FinishChild(cb, streams, b);
    if (!ra.started || !rb.started) {
        c.report = "a run did not start or did not end";
        c.desyncs = 1;
        return c;
    }
    c.frames = static_cast<uint32_t>(std::min(ra.hashes.size(), rb.hashes.size()));
    c.reachedEnd = ra.reachedEnd && rb.reachedEnd;
    for (uint32_t i = 0; i < c.frames; ++i)
        if (ra.hashes[i] != rb.hashes[i]) ++c.desyncs;
    const std::optional<uint32_t> first = FirstMismatch(ra.hashes, rb.hashes);
    if (!first) return c;
    c.firstFrame = *first + 1;
    if (options.road) {
        // The road keeps no snapshot to compare.
        c.report = fmt::format(
            "fill {:#04x} and fill {:#04x} part at frame {} (the road keeps no snapshot: the place is not named)",
            fillA, fillB, *c.firstFrame);
        return c;
    }
    // Both again, to the first differing frame only.
    a.snapshotAt = b.snapshotAt = *c.firstFrame;
    a.frames = b.frames = *c.firstFrame;
    SharedStreams again(2, a.frames);
    ChildRun sca = StartChild(a, again, 0), scb = StartChild(b, again, 1);
    const RunResult sa = FinishChild(sca, again, a);
    const RunResult sb = FinishChild(scb, again, b);
    std::string where = sa.snapshot && sb.snapshot ? DescribeFirstDifference(*sa.snapshot, *sb.snapshot) : "";
    if (where.empty()) where = "the second runs to that frame did not differ (state from outside the simulation)";
    c.report = fmt::format("fill {:#04x} and fill {:#04x} part at frame {}: {}", fillA, fillB, *c.firstFrame, where);
    return c;
}

}  // namespace matchrun
