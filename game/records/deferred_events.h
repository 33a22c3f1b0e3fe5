// The deferred event stream's record: the ring of packed byte records that the
// motion commands, the spawn groups and the fighters' sounds write while a
// fight is recorded, and the record types. Its routines are the effects'
// (game/effects/fighters/event_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

struct DeferredEventStream {
    be<uint32_t> bufferStart;  // +0x00  0: the stream is off
    be<uint32_t> writePos;     // +0x04  where the next record goes
    be<uint32_t> bufferEnd;    // +0x08  one past the buffer
};
static_assert(sizeof(DeferredEventStream) == 12);
static_assert(offsetof(DeferredEventStream, writePos) == 4 && offsetof(DeferredEventStream, bufferEnd) == 8);

inline constexpr GuestAddress kDeferredEventStreamAddress = 0x82579628;
inline GuestPtr<DeferredEventStream> GetDeferredEventStream() {
    return GuestPtr<DeferredEventStream>(kDeferredEventStreamAddress);
}

// Record types (the type byte before each payload).
inline constexpr uint8_t kEventFighterCommand = 0x00;  // fighter, count n, n words
inline constexpr uint8_t kEventSpawnGroup = 0x01;      // group, fighter, effect id (16-bit)
inline constexpr uint8_t kEventFighterState = 0x02;    // state byte, nibble byte
inline constexpr uint8_t kEventFighterSound = 0x03;    // channel byte, value, level (16-bit)
inline constexpr uint8_t kEventFighterVariables = 0x04;
inline constexpr uint8_t kEventWrapMarker = 0xFF;
// Most words a fighter command record carries.
inline constexpr int32_t kEventMaxCommandWords = 8;

}  // namespace game::effects
