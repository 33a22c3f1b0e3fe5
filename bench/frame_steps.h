// What the frame benchmarks share: the thread's CPU time, the percentiles of
// the frames' own times, and the record of a stretch of frames' steps (each
// frame's step time, and what the frames counted allocated) with the
// counters and goals every frame benchmark reports alike:
//
//   zuk::bench::FrameSteps steps;
//   zuk::bench::StepMeter meter;
//   ... meter.Begin(counting); Step(); meter.End(steps, frame, state); ...
//   zuk::bench::ReportFrameSteps(steps, state);
//   ...
//   ZUK_BENCH_FRAME_GOALS(BM_Frame / iterations : 1 / manual_time);
//
// A frame's step allocates nothing once its screen runs: neither the host's
// operator new nor a block of the guest heap, whoever asks for it (the game,
// the runtime or a stand-in), but in the frames a sound load is under way
// (the characters' sound sets arrive as the game goes, and the game's own
// bank registration allocates them; those blocks are reported on their own).
// The first frame that allocates is named by its frame and a state of the
// benchmark's choosing. A frame in which the game's loader is busy (it reads
// a file or builds models and textures from one: its own blocks, on the
// guest heap by design), or in which its storage job runs (a save or a load
// of the progress, with its notices: the job's blocks, the system's message
// box, once a save), is a loading frame: one the benchmark marks so (its
// own look at the loader), and every frame that asks to open a file or makes
// GPU memory (a texture, a vertex or index buffer), which a steady frame
// never does. The loading frames are counted and timed apart from the steady
// frames, with what they allocate; the steady frames are held to no
// allocation, and the percentiles and the mean the goals hold are theirs.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "zuk/process.h"

namespace zuk::bench {

// The calling thread's CPU time, in seconds.
double ThreadSeconds();

// The page faults the calling thread has taken (those resolved without a
// read from a file: what the guest memory's page tracker makes a frame take,
// see programs/matchrun/written_pages.h).
long ThreadPageFaults();

// What one such fault costs the thread that takes it, in seconds of its CPU
// time: pages of scratch memory registered as the tracker registers the
// guest memory (a userfault descriptor in asynchronous write-protect mode)
// are protected and written one by one, the writes timed (the median of
// several rounds, measured once a process). 0 where the kernel offers no
// such tracking (nor then does the tracker).
double ProtectionFaultSeconds();

// The value below which a share `p` (0..1) of the values lies; reorders them.
// 0 for none.
double Percentile(double* values, size_t count, double p);
inline double Percentile(std::vector<double>& values, double p) { return Percentile(values.data(), values.size(), p); }

// A stretch of frames' steps. Fixed in size and trivially copyable, so that
// a run in a child process hands it back whole.
struct FrameSteps {
    static constexpr uint32_t kMostFrames = 10'000, kMostLoadingFrames = 2'000;
    uint32_t frames = 0;        // the frames timed, steady and loading
    uint32_t steadyTimed = 0;   // the steady frames timed (the first kMostFrames kept)
    double times[kMostFrames];  // their times
    uint32_t loadingTimed = 0;  // the loading frames timed (the first kMostLoadingFrames kept)
    double loadingTimes[kMostLoadingFrames];
    uint32_t counted = 0;        // the frames whose allocations were counted
    long host = 0;               // the host's operator new calls
    long guest = 0;              // the guest heap's blocks, but in the frames a sound load was under way
    long loadBlocks = 0;         // the guest heap's blocks in those frames
    uint32_t loadingFrames = 0;  // the counted frames the game's loader was busy in, apart from the rest
    long loadingHost = 0, loadingGuest = 0;
    uint32_t allocatingFrames = 0;
    uint32_t firstAllocatingFrame = 0;  // its frame number (0: none)
    int32_t firstAllocatingState = -1;

    void Keep(double seconds, bool loading) {
        ++frames;
        if (loading) {
            if (loadingTimed < kMostLoadingFrames) loadingTimes[loadingTimed] = seconds;
            ++loadingTimed;
        } else {
            if (steadyTimed < kMostFrames) times[steadyTimed] = seconds;
            ++steadyTimed;
        }
    }
    // A counted frame's allocations: its host allocations and guest blocks,
    // the blocks set apart when a sound load was under way.
    void Count(long hostCalls, long blocks, bool loading, uint32_t frame, int32_t state);
    // A counted loading frame's allocations.
    void CountLoading(long hostCalls, long blocks);
    // The steady frames' times kept, and the loading frames'.
    uint32_t kept() const { return steadyTimed < kMostFrames ? steadyTimed : kMostFrames; }
    uint32_t loadingKept() const { return loadingTimed < kMostLoadingFrames ? loadingTimed : kMostLoadingFrames; }
    // The mean of the steady frames' kept times (the loading frames' when
    // there are no steady frames; 0 for none).
    double MeanSeconds() const;
};
static_assert(std::is_trivially_copyable_v<FrameSteps>);

// Times one frame's step at a time and counts what it allocates: Begin just
// before the step, End just after it, on the thread that runs it. The host
// count is the program's, whichever thread allocates (another thread that
// runs beside the step is counted with it).
class StepMeter {
public:
    // `count`: the frame's allocations are counted; `loading`: the game's
    // loader is busy as the frame begins (MarkLoading: it was in the frame;
    // a frame that asks to open a file or makes GPU memory is marked so at
    // its end).
    void Begin(bool count, bool loading = false);
    void MarkLoading() { fileLoading_ = true; }
    // Takes the frame's time now, for End to note: the benchmark's own looks
    // at the game after the step (is the loader busy?) are not the frame's.
    void StopClock();
    // Notes the frame in `into` and, when given, in `also` as well (nothing
    // without a Begin before it); `frame` and `state` name it when it is the
    // first of a record that allocates.
    void End(FrameSteps& into, uint32_t frame, int32_t state, FrameSteps* also = nullptr);
    // Ends a begun frame without noting it.
    void Drop();
    bool begun() const { return begun_; }

private:
    bool begun_ = false, counting_ = false, loading_ = false, fileLoading_ = false;
    uint64_t blocks_ = 0, fileOpens_ = 0, gpuBlocks_ = 0;
    double start_ = 0, took_ = -1;
};

// The frame counters of a benchmark: the frames, the counted frames, the
// allocations per counted frame (host, guest, both), the sound loads'
// blocks, the loading frames (every one timed) and their allocations per
// counted loading frame, the
// allocating frames and the first of them with its state, the median and
// 99th percentile of the steady frames' times and their shares of the
// frame, and the same of the loading frames' times. Reorders the kept times.
void ReportFrameSteps(FrameSteps& steps, benchmark::State& state);

// The goals every frame benchmark is held to: the mean step as its share of
// the 16.7 ms frame (the pair), the median within 1 ms and the 99th
// percentile within 2 ms of one core (their shares), and no allocation.
struct FrameGoalsRegistrar {
    explicit FrameGoalsRegistrar(const char* benchmark);
};

// A frame benchmark with loading frames reports them in the summary: how
// many, their allocations per loading frame and their times' median's and
// 99th percentile's shares of the frame (for reading).
struct LoadingFramesRegistrar {
    explicit LoadingFramesRegistrar(const char* benchmark);
};

// The pieces of RunInChildProcess: fork with the streams flushed; the whole
// of `bytes` through a descriptor; the child's end (true: it exited with 0).

pid_t ForkForResult();
bool WriteWhole(int fd, const void* data, size_t bytes);
bool ReadWhole(int fd, void* data, size_t bytes);
bool WaitForChild(pid_t pid);

// Runs `routine(result)` in a child process of its own (for a run that can
// happen only once in a process, such as the road, whose main guest thread
// stays parked in its last frame) and hands the result back through a pipe.
// False when the child could not be made or did not hand a whole result back.
template <class Result, class Routine>
bool RunInChildProcess(Routine routine, Result& result) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = ForkForResult();
    if (pid == 0) {
        close(fds[0]);
        // Large: kept off the child's stack.
        Result* r = new Result();
        routine(*r);
        const bool written = WriteWhole(fds[1], r, sizeof(Result));
        close(fds[1]);
        zuk::WriteCoverageProfile();
        std::_Exit(written ? 0 : 2);
    }
    close(fds[1]);
    const bool read = pid > 0 && ReadWhole(fds[0], &result, sizeof(Result));
    close(fds[0]);
    return WaitForChild(pid) && read;
}

}  // namespace zuk::bench

#define ZUK_BENCH_FRAME_GOALS(benchmark) \
    static ::zuk::bench::FrameGoalsRegistrar ZUK_BENCH_CONCAT(frame_goals_, __LINE__)(#benchmark)
#define ZUK_BENCH_LOADING_FRAMES(benchmark) \
    static ::zuk::bench::LoadingFramesRegistrar ZUK_BENCH_CONCAT(loading_frames_, __LINE__)(#benchmark)
