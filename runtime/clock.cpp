#include <chrono>

#include "guest/machine.h"

namespace zuk::chrono {

// The console's time base runs at 50 MHz; it is derived here from the host's
// monotonic clock.
uint64_t Clock::QueryGuestTickCount() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<uint64_t>(ns) / 20;
}

}  // namespace zuk::chrono
