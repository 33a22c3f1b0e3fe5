// Data of the platform layer whose place in the game image is not known: the
// virtual tables of its classes and a few global words. They live in one
// reserved page of guest memory next to the heap's control record. Class
// tables are written by constructors, so a fresh guest memory gets them back
// on first use; a table that other threads read while objects of its class
// are made and deleted is written once, before those threads exist (the
// worker pool's construction writes those of the pool and its threads). The
// words start at 0.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "guest/kit.h"

namespace game::platform {

inline constexpr GuestAddress kPlatformDataPage = 0x00101000;
inline constexpr GuestAddress kClassTablePage = kPlatformDataPage;
inline constexpr uint32_t kClassTableStride = 64;  // up to 16 slots each, 16 classes

// Global words.
inline constexpr GuestAddress kTimerFrequency = kPlatformDataPage + 0x400;       // 64-bit
inline constexpr GuestAddress kDefaultDevice = kPlatformDataPage + 0x408;        // 32-bit
inline constexpr GuestAddress kWorkerPoolInstance = kPlatformDataPage + 0x40C;   // 32-bit
inline constexpr GuestAddress kDevicePrefixTable = kPlatformDataPage + 0x420;    // 7 string addresses
inline constexpr GuestAddress kDevicePrefixStrings = kPlatformDataPage + 0x440;  // 7 x 16 bytes
// The name constant a ThreadObject copies (16 characters; empty until filled).
inline constexpr GuestAddress kThreadObjectName = kPlatformDataPage + 0x4B0;

enum class PlatformClass : uint32_t {
    kMersenneTwister = 0,
    kGameThread = 1,
    kWorkerThread = 2,
    kWorkerPool = 3,
    kWorkerPoolBase = 4,
    kThreadObject = 5,
    kLockBase = 6,
    kSoundFile = 7,
    kSoundEngineThread = 8,
};

inline constexpr GuestAddress ClassTableAddress(PlatformClass id) {
    return kClassTablePage + kClassTableStride * static_cast<uint32_t>(id);
}

// Writes the slots (guest routine addresses) of a class table at `table` and
// returns `table`.
inline GuestAddress WriteClassTable(GuestAddress table, std::initializer_list<GuestAddress> slots) {
    GuestAddress at = table;
    for (GuestAddress slot : slots) {
        Store32(at, slot);
        at += 4;
    }
    return table;
}

}  // namespace game::platform
