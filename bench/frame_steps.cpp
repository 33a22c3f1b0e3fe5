#include "bench/frame_steps.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "game/sound/sound_loads.h"
#include "standins/crt/heap.h"
#include "standins/graphics/xmem_alloc.h"
#include "standins/xapi/file.h"
#include "tests/support/host_allocations.h"

namespace zuk::bench {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double ProtectionFaultSeconds() {
    static const double seconds = [] {
        constexpr uint64_t kFeatureWpUnpopulated = 1ull << 13, kFeatureWpAsync = 1ull << 15;
        constexpr size_t kPage = 4096, kPages = 512, kRounds = 9;
        int fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | 1 /* user mode only */));
        if (fd < 0) fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
        if (fd < 0) return 0.0;
        void* map = mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        double result = 0;
        uffdio_api api{};
        api.api = UFFD_API;
        api.features = kFeatureWpAsync | kFeatureWpUnpopulated;
        if (map != MAP_FAILED && ioctl(fd, UFFDIO_API, &api) == 0) {
            // Small pages, each backed, as the tracked pages a frame writes are.
            auto* bytes = static_cast<volatile uint8_t*>(map);
            madvise(map, kPages * kPage, MADV_NOHUGEPAGE);
            for (size_t i = 0; i < kPages; ++i) bytes[i * kPage] = 1;
            uffdio_register reg{};
            reg.range = {reinterpret_cast<uintptr_t>(map), kPages * kPage};
            reg.mode = UFFDIO_REGISTER_MODE_WP;
            if (ioctl(fd, UFFDIO_REGISTER, &reg) == 0) {
                double rounds[kRounds];
                size_t done = 0;
                for (size_t round = 0; round < kRounds; ++round) {
                    uffdio_writeprotect protect{};
                    protect.range = reg.range;
                    protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
                    if (ioctl(fd, UFFDIO_WRITEPROTECT, &protect) != 0) break;
                    const long faults = ThreadPageFaults();
                    const double start = ThreadSeconds();
                    for (size_t i = 0; i < kPages; i += 2) bytes[i * kPage + 64] = static_cast<uint8_t>(round);
                    const double took = ThreadSeconds() - start;
                    const long taken = ThreadPageFaults() - faults;
                    if (taken > 0) rounds[done++] = took / static_cast<double>(taken);
                }
                result = Percentile(rounds, done, 0.5);
            }
        }
        if (map != MAP_FAILED) munmap(map, kPages * kPage);
        close(fd);
        return result;
    }();
    return seconds;
}

double Percentile(double* values, size_t count, double p) {
    if (count == 0) return 0;
    const size_t k = std::min(count - 1, static_cast<size_t>(p * static_cast<double>(count)));
    std::nth_element(values, values + k, values + count);
    return values[k];
}

double FrameSteps::MeanSeconds() const {
    const bool steady = kept() > 0;
    const double* values = steady ? times : loadingTimes;
    const uint32_t count = steady ? kept() : loadingKept();
    if (count == 0) return 0;
    double total = 0;
    for (uint32_t i = 0; i < count; ++i) total += values[i];
    return total / static_cast<double>(count);
}

void StepMeter::Begin(bool count, bool loading) {
    begun_ = true;
    counting_ = count;
    fileLoading_ = loading;
    fileOpens_ = xapi::FileOpenRequests();
    gpuBlocks_ = xmem::AllocationsAsked();
    if (counting_) {
        loading_ = game::sound::SoundLoads()->inFlight > 0;
        blocks_ = crt::HeapAllocationCount();
        guest::testing::StartCountingHostAllocations();
    }
    took_ = -1;
    start_ = ThreadSeconds();
}

void StepMeter::StopClock() {
    if (begun_ && took_ < 0) took_ = ThreadSeconds() - start_;
}

void FrameSteps::Count(long hostCalls, long blocks, bool loading, uint32_t frame, int32_t state) {
    ++counted;
    host += hostCalls;
    if (loading) loadBlocks += blocks;
    else guest += blocks;
    if ((hostCalls != 0 || (!loading && blocks != 0)) && allocatingFrames++ == 0) {
        firstAllocatingFrame = frame;
        firstAllocatingState = state;
    }
}

void FrameSteps::CountLoading(long hostCalls, long blocks) {
    ++loadingFrames;
    loadingHost += hostCalls;
    loadingGuest += blocks;
}

void StepMeter::End(FrameSteps& into, uint32_t frame, int32_t state, FrameSteps* also) {
    if (!begun_) return;
    const double took = took_ >= 0 ? took_ : ThreadSeconds() - start_;
    begun_ = false;
    // A file opened or GPU memory made: the frame loaded something.
    if (xapi::FileOpenRequests() != fileOpens_ || xmem::AllocationsAsked() != gpuBlocks_) fileLoading_ = true;
    into.Keep(took, fileLoading_);
    if (also) also->Keep(took, fileLoading_);
    if (!counting_) return;
    const long host = guest::testing::StopCountingHostAllocations();
    const long blocks = static_cast<long>(crt::HeapAllocationCount() - blocks_);
    if (fileLoading_) {
        into.CountLoading(host, blocks);
        if (also) also->CountLoading(host, blocks);
        return;
    }
    into.Count(host, blocks, loading_, frame, state);
    if (also) also->Count(host, blocks, loading_, frame, state);
}

void StepMeter::Drop() {
    if (begun_ && counting_) guest::testing::StopCountingHostAllocations();
    begun_ = false;
}

void ReportFrameSteps(FrameSteps& steps, benchmark::State& state) {
    const double counted = steps.counted > 0 ? static_cast<double>(steps.counted) : 1.0;
    state.counters["frames"] = static_cast<double>(steps.frames);
    state.counters["counted frames"] = static_cast<double>(steps.counted);
    state.counters["host allocations per frame"] = static_cast<double>(steps.host) / counted;
    state.counters["guest allocations per frame"] = static_cast<double>(steps.guest) / counted;
    state.counters["allocations per frame"] = static_cast<double>(steps.host + steps.guest) / counted;
    state.counters["guest blocks of sound loads"] = static_cast<double>(steps.loadBlocks);
    // Every loading frame timed (a frame before the counting, such as a
    // bout's warm-up, among them); their allocations are the counted ones'.
    const double loading = steps.loadingFrames > 0 ? static_cast<double>(steps.loadingFrames) : 1.0;
    state.counters["loading frames"] = static_cast<double>(steps.loadingTimed);
    state.counters["host allocations per loading frame"] = static_cast<double>(steps.loadingHost) / loading;
    state.counters["guest allocations per loading frame"] = static_cast<double>(steps.loadingGuest) / loading;
    state.counters["allocating frames"] = static_cast<double>(steps.allocatingFrames);
    state.counters["first allocating frame"] = static_cast<double>(steps.firstAllocatingFrame);
    state.counters["its state"] = static_cast<double>(steps.firstAllocatingState);
    const double median = Percentile(steps.times, steps.kept(), 0.5);
    const double p99 = Percentile(steps.times, steps.kept(), 0.99);
    state.counters["median frame us"] = median * 1e6;
    state.counters["p99 frame us"] = p99 * 1e6;
    state.counters["median frame share"] = median / kFrameSeconds;
    state.counters["p99 frame share"] = p99 / kFrameSeconds;
    const double loadingMedian = Percentile(steps.loadingTimes, steps.loadingKept(), 0.5);
    const double loadingP99 = Percentile(steps.loadingTimes, steps.loadingKept(), 0.99);
    state.counters["loading median frame us"] = loadingMedian * 1e6;
    state.counters["loading p99 frame us"] = loadingP99 * 1e6;
    state.counters["loading median frame share"] = loadingMedian / kFrameSeconds;
    state.counters["loading p99 frame share"] = loadingP99 / kFrameSeconds;
}

FrameGoalsRegistrar::FrameGoalsRegistrar(const char* benchmark) {
    const std::string name = BenchmarkName(benchmark);
    RatioPairs().push_back({name, kFrameName, 0.06, kFrameSeconds});
    // The median frame within 1 ms and the slow frames within 2 ms of one core.
    CountGoals().push_back({name, "median frame share", 0.06});
    CountGoals().push_back({name, "p99 frame share", 0.12});
    // A frame of the running screen allocates nothing.
    CountGoals().push_back({name, "allocations per frame", 0});
    CountGoals().push_back({name, "host allocations per frame", 0});
    CountGoals().push_back({name, "guest allocations per frame", 0});
}

LoadingFramesRegistrar::LoadingFramesRegistrar(const char* benchmark) {
    const std::string name = BenchmarkName(benchmark);
    CountGoals().push_back({name, "loading frames", kNoCountGoal});
    CountGoals().push_back({name, "host allocations per loading frame", kNoCountGoal});
    CountGoals().push_back({name, "guest allocations per loading frame", kNoCountGoal});
    CountGoals().push_back({name, "loading median frame share", kNoCountGoal});
    CountGoals().push_back({name, "loading p99 frame share", kNoCountGoal});
}

pid_t ForkForResult() {
    std::fflush(nullptr);
    return fork();
}

bool WriteWhole(int fd, const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = write(fd, at, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadWhole(int fd, void* data, size_t bytes) {
    char* at = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t n = read(fd, at, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool WaitForChild(pid_t pid) {
    if (pid <= 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zuk::bench
