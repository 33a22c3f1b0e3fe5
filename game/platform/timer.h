// The high-resolution timer words shared by the game's time measurements:
// the performance-counter frequency and the last counter stamp taken.
#pragma once

#include <bit>
#include <cstdint>

#include "game/platform/platform_data.h"
#include "guest/kit.h"

namespace game::platform {

inline constexpr GuestAddress kTimerFrequencyReal = 0x825D7B90;  // double: ticks per second
inline constexpr GuestAddress kTimerFreeze = 0x825D7BA0;         // byte: readers keep the stamp while set
inline constexpr GuestAddress kTimerStamp = 0x825D7BA8;          // 64-bit: last counter value taken
// kTimerFrequency (64-bit signed ticks per second) is in platform_data.h.

// The timer words are shared by the game's threads (the frame, the sound
// engine's thread, the pads' poll): each reads and writes them whole, as the
// console's single aligned loads and stores do, through these.
inline uint64_t LoadTimerWord(GuestAddress a) {
    return ByteSwap(__atomic_load_n(reinterpret_cast<uint64_t*>(HostPtr(a)), __ATOMIC_RELAXED));
}
inline void StoreTimerWord(GuestAddress a, uint64_t v) {
    __atomic_store_n(reinterpret_cast<uint64_t*>(HostPtr(a)), ByteSwap(v), __ATOMIC_RELAXED);
}
inline uint64_t LoadTimerStamp() { return LoadTimerWord(kTimerStamp); }
inline void StoreTimerStamp(uint64_t stamp) { StoreTimerWord(kTimerStamp, stamp); }
inline bool TimerFrozen() { return __atomic_load_n(HostPtr(kTimerFreeze), __ATOMIC_RELAXED) != 0; }
inline double LoadTimerFrequencyReal() { return std::bit_cast<double>(LoadTimerWord(kTimerFrequencyReal)); }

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
