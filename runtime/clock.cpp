#include <atomic>
#include <chrono>

#include "guest/machine.h"

namespace zuk::chrono {

// The console's time base runs at 50 MHz; it is derived here from the host's
// monotonic clock.
namespace {
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualTicks{0};
}  // namespace

uint64_t Clock::QueryGuestTickCount() {
    if (g_virtual.load(std::memory_order_acquire)) return g_virtualTicks.load(std::memory_order_relaxed);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<uint64_t>(ns) / 20;
}

void Clock::UseVirtualTicks(uint64_t ticks) {
    g_virtualTicks.store(ticks, std::memory_order_relaxed);
    g_virtual.store(true, std::memory_order_release);
}

void Clock::AdvanceVirtualTicks(uint64_t ticks) { g_virtualTicks.fetch_add(ticks, std::memory_order_relaxed); }

void Clock::UseHostClock() { g_virtual.store(false, std::memory_order_release); }

}  // namespace zuk::chrono
