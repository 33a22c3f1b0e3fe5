// Waiting in a test for what it needs, not for a time: a busy or small machine may take long to
// get a thread or a process there, so a test waits for the state itself. The limit only ends a
// test that would otherwise hang; a passing run returns as soon as the state holds.
#pragma once

#include <chrono>
#include <thread>

namespace zuk::testing {

inline constexpr std::chrono::seconds kHangLimit{300};

// Polls `done` until it holds: true, or false once `limit` has passed without it.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = kHangLimit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace zuk::testing
