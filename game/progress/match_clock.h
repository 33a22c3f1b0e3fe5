// The match clock: a count-up play-time clock (minutes, seconds and
// hundredths, stopped at 99:59.99) or a count-down time limit, advanced by the
// scene flow with the elapsed frames, and its text form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

inline constexpr uint32_t kMatchClockTextSize = 16;

// The clock record, owned by its caller.
struct MatchClock {
    be<int32_t> rate;                // +0x00  frames per second; 0 is no clock (every routine leaves it alone)
    be<int32_t> hours;               // +0x04  the count-down only
    be<int32_t> minutes;             // +0x08
    be<int32_t> seconds;             // +0x0C
    be<int32_t> frames;              // +0x10  frames into the current second
    be<int32_t> capped;              // +0x14  1 once the count-up clock reached its limit
    be<int32_t> reserved[5];         // +0x18  cleared when a count-down runs out
    char text[kMatchClockTextSize];  // +0x2C  what FormatClock writes
};
static_assert(offsetof(MatchClock, frames) == 0x10 && offsetof(MatchClock, capped) == 0x14);
static_assert(offsetof(MatchClock, reserved) == 0x18 && offsetof(MatchClock, text) == 0x2C);
static_assert(sizeof(MatchClock) == 0x3C);

// ---- game-image data named by its role (host memory) -----------------------
struct MatchClockImageData {
    GuestAddress clockFormat = 0;  // the clock's text: minutes, seconds, hundredths
};
inline MatchClockImageData g_matchClockImageData;

// Adds `n` frames to a count-up clock; 1 when the clock has just been capped
// at 99:59.99. Also called CountUpClock.
int32_t AddClockFrames(GuestPtr<MatchClock> clock, int32_t n);  // guest 0x821E19B0
// Takes `n` frames from a count-down clock; 1 when it has run out.
int32_t CountDownClock(GuestPtr<MatchClock> clock, int32_t n);  // guest 0x821E1A68
// Writes the clock's text (minutes, seconds, hundredths) and answers it.
GuestAddress FormatClock(GuestPtr<MatchClock> clock);  // guest 0x821E1928

}  // namespace game::progress
