// The match clock.
#include "game/progress/match_clock.h"

#include "standins/crt/format.h"

namespace game::progress {

namespace {

constexpr int32_t kClockMinuteLimit = 99;

// Borrows whole units of `unit` from `higher` while `lower` is negative:
// `higher` loses m / unit + 1 and `lower` becomes unit - m mod unit (1..unit).
void Borrow(be<int32_t>& lower, be<int32_t>& higher, int32_t unit) {
    int32_t value = lower;
    if (value >= 0) return;
    int32_t m = -value;
    higher = higher - (m / unit + 1);
    lower = unit - m % unit;
}

}  // namespace

GuestAddress FormatClock(GuestPtr<MatchClock> clock) {
    MatchClock& c = *clock;
    // Departure: a clock without a rate divides by nothing: it shows 0 hundredths (the
    // console divided by 0).
    int32_t rate = c.rate;
    int32_t hundredths = rate == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(c.frames) * 100 / rate);
    if (c.capped != 0) {
        hundredths = 99;
        c.minutes = kClockMinuteLimit;
        c.seconds = 59;
    }
    GuestAddress text = clock.Address() + offsetof(MatchClock, text);
    crt::sprintf(text, kMatchClockTextSize, g_matchClockImageData.clockFormat, int32_t{c.minutes}, int32_t{c.seconds},
                 hundredths);
    return text;
}
GUEST_ROUTINE_AT(0x821E1928, FormatClock);

int32_t AddClockFrames(GuestPtr<MatchClock> clock, int32_t n) {
    MatchClock& c = *clock;
    int32_t rate = c.rate;
    if (rate == 0) return 0;  // Departure: no rate: the clock stands (the console divided by 0)
    int32_t t = c.frames + n;
    int32_t carry = t / rate;
    c.seconds = c.seconds + carry;
    c.frames = t - carry * rate;
    carry = c.seconds / 60;
    c.minutes = c.minutes + carry;
    c.seconds = c.seconds - carry * 60;
    if (c.minutes > kClockMinuteLimit) {
        c.minutes = kClockMinuteLimit;
        c.seconds = 59;
        c.frames = 99;
        c.capped = 1;
        return 1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821E19B0, AddClockFrames);

int32_t CountDownClock(GuestPtr<MatchClock> clock, int32_t n) {
    MatchClock& c = *clock;
    if (n == 0) return 0;
    int32_t rate = c.rate;
    if (rate == 0) return 0;  // Departure: no rate: the clock stands (the console divided by 0)
    c.frames = c.frames - n;
    Borrow(c.frames, c.seconds, rate);
    Borrow(c.seconds, c.minutes, 60);
    Borrow(c.minutes, c.hours, 60);
    if (c.hours < 0) {
        // The hours and the nine words after them, through the last reserved one.
        c.hours = 0;
        c.minutes = 0;
        c.seconds = 0;
        c.frames = 0;
        c.capped = 0;
        for (be<int32_t>& word : c.reserved) word = 0;
        return 1;
    }
    return c.hours <= 0 && c.minutes <= 0 && c.seconds <= 0 && c.frames <= 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821E1A68, CountDownClock);

}  // namespace game::progress
