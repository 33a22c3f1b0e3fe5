// Statistics of the frames presented: a ring of recent frame times under a
// lock that the present holds for a few stores and the overlay for a copy.
#include "zuk/frame_stats.h"

#include <chrono>
#include <mutex>

namespace zuk {
namespace {

struct FrameClock {
    std::mutex mutex;
    uint64_t frames = 0;
    int64_t last_present = 0;  // nanoseconds; meaningful once frames > 0
    std::array<float, FrameStats::kHistory> ring{};
    uint32_t next = 0;   // the slot the next frame time goes to
    uint32_t count = 0;  // slots holding a time
};

FrameClock& Frames() {
    static FrameClock clock;
    return clock;
}

}  // namespace

void NoteFramePresented() {
    NoteFramePresentedAt(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void NoteFramePresentedAt(int64_t nanoseconds) {
    FrameClock& c = Frames();
    std::lock_guard lock(c.mutex);
    if (c.frames > 0) {
        c.ring[c.next] = float(double(nanoseconds - c.last_present) / 1e6);
        c.next = (c.next + 1) % FrameStats::kHistory;
        if (c.count < FrameStats::kHistory) ++c.count;
    }
    c.last_present = nanoseconds;
    ++c.frames;
}

FrameStats ReadFrameStats() {
    FrameClock& c = Frames();
    FrameStats stats;
    std::lock_guard lock(c.mutex);
    stats.frame_count = c.frames;
    stats.history_count = c.count;
    const uint32_t oldest = (c.next + FrameStats::kHistory - c.count) % FrameStats::kHistory;
    double total_ms = 0.0;
    for (uint32_t i = 0; i < c.count; ++i) {
        const float time = c.ring[(oldest + i) % FrameStats::kHistory];
        stats.frame_times_ms[i] = time;
        total_ms += time;
    }
    if (c.count > 0) {
        stats.frame_time_ms = stats.frame_times_ms[c.count - 1];
        if (total_ms > 0.0) stats.frames_per_second = 1000.0 * c.count / total_ms;
    }
    return stats;
}

void ResetFrameStats() {
    FrameClock& c = Frames();
    std::lock_guard lock(c.mutex);
    c.frames = 0;
    c.last_present = 0;
    c.next = 0;
    c.count = 0;
}

}  // namespace zuk
