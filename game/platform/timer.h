// The high-resolution timer words shared by the game's time measurements:
// the performance-counter frequency and the last counter stamp taken.
#pragma once

#include <cstdint>

#include "game/platform/platform_data.h"
#include "guest/kit.h"

namespace game::platform {

inline constexpr GuestAddress kTimerFrequencyReal = 0x825D7B90;  // double: ticks per second
inline constexpr GuestAddress kTimerFreeze = 0x825D7BA0;         // byte: readers keep the stamp while set
inline constexpr GuestAddress kTimerStamp = 0x825D7BA8;          // 64-bit: last counter value taken
// kTimerFrequency (64-bit signed ticks per second) is in platform_data.h.

// Reads the frequency and a first stamp, clears the freeze flag
// (guest 0x822C8800; the frame-rendering code calls it InitFrameTimer).
void InitHighResTimer();
// The frequency as a double.
double GetTimerFrequency();  // also called GetTickFrequency

// The readers' pattern: unless the timer is frozen, take a fresh stamp; the
// stamp is the current time in counter ticks.
uint64_t ReadTimerTicks();
// The same in seconds: the stamp over the frequency.
double ReadTimerSeconds();

}  // namespace game::platform
