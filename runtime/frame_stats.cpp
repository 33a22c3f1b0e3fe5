// Statistics of the frames presented and of the frames stepped: a ring of recent frame times
// each, under a lock that the frame holds for a few stores and the overlay for a copy.
#include "zuk/frame_stats.h"

#include <array>
#include <chrono>
#include <mutex>

namespace zuk {
namespace {

// A ring of the times between notes.
struct FrameClock {
    std::mutex mutex;
    uint64_t frames = 0;
    int64_t last = 0;  // nanoseconds; meaningful once frames > 0
    std::array<float, FrameStats::kHistory> ring{};
    uint32_t next = 0;   // the slot the next frame time goes to
    uint32_t count = 0;  // slots holding a time

    void Note(int64_t nanoseconds) {
        std::lock_guard lock(mutex);
        if (frames > 0) {
            ring[next] = float(double(nanoseconds - last) / 1e6);
            next = (next + 1) % FrameStats::kHistory;
            if (count < FrameStats::kHistory) ++count;
        }
        last = nanoseconds;
        ++frames;
    }
    // The frames, the times oldest first, the newest and the rate over them.
    void Read(uint64_t* total, std::array<float, FrameStats::kHistory>* times, uint32_t* kept, double* newest,
              double* rate) {
        std::lock_guard lock(mutex);
        *total = frames;
        *kept = count;
        const uint32_t oldest = (next + FrameStats::kHistory - count) % FrameStats::kHistory;
        double total_ms = 0.0;
        for (uint32_t i = 0; i < count; ++i) {
            const float time = ring[(oldest + i) % FrameStats::kHistory];
            (*times)[i] = time;
            total_ms += time;
        }
        if (count > 0) {
            *newest = (*times)[count - 1];
            if (total_ms > 0.0) *rate = 1000.0 * count / total_ms;
        }
    }
    void Reset() {
        std::lock_guard lock(mutex);
        frames = 0;
        last = 0;
        next = 0;
        count = 0;
    }
};

FrameClock& Presents() {
    static FrameClock clock;
    return clock;
}

FrameClock& Steps() {
    static FrameClock clock;
    return clock;
}

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void NoteFramePresented() { NoteFramePresentedAt(Now()); }

void NoteFramePresentedAt(int64_t nanoseconds) { Presents().Note(nanoseconds); }

void NoteFrameStepped() { NoteFrameSteppedAt(Now()); }

void NoteFrameSteppedAt(int64_t nanoseconds) { Steps().Note(nanoseconds); }

FrameStats ReadFrameStats() {
    FrameStats stats;
    Presents().Read(&stats.frame_count, &stats.frame_times_ms, &stats.history_count, &stats.frame_time_ms,
                    &stats.frames_per_second);
    Steps().Read(&stats.step_count, &stats.step_times_ms, &stats.step_history_count, &stats.step_time_ms,
                 &stats.steps_per_second);
    return stats;
}

void ResetFrameStats() {
    Presents().Reset();
    Steps().Reset();
}

}  // namespace zuk
