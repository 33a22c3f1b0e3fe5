// The display clock.
#include "standins/graphics/display_clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "guest/kit.h"
#include "runtime/guest_thread.h"
#include "standins/graphics/d3d.h"
#include "zuk/log.h"

namespace d3d {

namespace {

struct Clock {
    std::mutex mutex;
    std::condition_variable ticked;
    std::atomic<bool> running{false};
    std::atomic<uint64_t> presents{0};
    uint64_t ticks = 0;
    uint64_t ticksAtFirstPresent = 0;
    std::chrono::nanoseconds period{16666667};
    std::shared_ptr<zuk::GuestThread> thread;
    std::function<void()> pacer;
    std::function<void()> observer;
};

Clock& C() {
    static Clock clock;
    return clock;
}

}  // namespace

// The clock's guest thread: one display event per tick until stopped.
uint32_t DisplayClockEntry(uint32_t) {
    Clock& c = C();
    auto next = std::chrono::steady_clock::now();
    while (c.running.load()) {
        next += c.period;
        std::this_thread::sleep_until(next);
        // A clock that fell behind (a paused process) starts afresh instead
        // of delivering the missed ticks at once.
        const auto now = std::chrono::steady_clock::now();
        if (now - next > 4 * c.period) next = now;
        if (!c.running.load()) break;
        FireCallbackB(0);
        {
            std::lock_guard<std::mutex> hold(c.mutex);
            ++c.ticks;
        }
        c.ticked.notify_all();
    }
    return 0;
}
GUEST_ROUTINE(DisplayClockEntry);

void StartDisplayClock(uint32_t hz) {
    Clock& c = C();
    if (c.running.exchange(true)) return;
    c.period = std::chrono::nanoseconds(1000000000LL / (hz == 0 ? 60 : hz));
    c.thread = zuk::GuestThread::Create(GUEST_ADDRESS_OF(DisplayClockEntry), 0, zuk::GuestThread::kDefaultStackSize,
                                        "display clock");
    if (!c.thread) {
        c.running.store(false);
        ZUK_LOG_ERROR("gpu", "The display clock could not be started: no guest stack");
        return;
    }
    c.thread->Resume();
}

void StopDisplayClock() {
    Clock& c = C();
    if (!c.running.exchange(false)) return;
    c.ticked.notify_all();
    if (c.thread) c.thread->Wait();
    c.thread.reset();
}

bool DisplayClockRunning() { return C().running.load(); }

uint64_t DisplayTicks() {
    std::lock_guard<std::mutex> hold(C().mutex);
    return C().ticks;
}

uint64_t PacedPresents() { return C().presents.load(); }

uint64_t TicksSinceFirstPresent() {
    Clock& c = C();
    std::lock_guard<std::mutex> hold(c.mutex);
    return c.presents.load() == 0 ? 0 : c.ticks - c.ticksAtFirstPresent;
}

void SetFramePacer(std::function<void()> pacer) { C().pacer = std::move(pacer); }

void SetSwapObserver(std::function<void()> observer) { C().observer = std::move(observer); }

void WaitForNextDisplayTick() {
    Clock& c = C();
    if (c.observer) c.observer();
    if (c.pacer) {
        c.pacer();
        return;
    }
    if (!c.running.load()) return;
    std::unique_lock<std::mutex> hold(c.mutex);
    const uint64_t now = c.ticks;
    if (c.presents.fetch_add(1) == 0) c.ticksAtFirstPresent = now;
    c.ticked.wait_for(hold, 4 * c.period, [&] { return c.ticks != now || !c.running.load(); });
}

}  // namespace d3d
