// The deferred event stream: a ring of packed byte records written while a
// fight is recorded (motion commands, spawn groups, a few fighter and sound
// values) and replayed window by window when the fight is played back.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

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

void InitEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress start, int32_t size);  // 0x821A1130
// Byte offset of the next record.
int32_t GetEventStreamFill(GuestPtr<DeferredEventStream> stream);  // 0x821A1148
void AppendEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, GuestAddress payload, int32_t length);
// Writes the type byte and answers where the payload goes (0: stream off).
GuestAddress ReserveEventRecord(GuestPtr<DeferredEventStream> stream, int32_t type, int32_t length);
void RecordCommandEvent(GuestPtr<DeferredEventStream> stream, GuestPtr<fight::FighterRecord> fighter, int32_t wordCount,
                        GuestAddress words);
void RecordSpawnEvent(int32_t group, GuestPtr<fight::FighterRecord> fighter, int32_t effectId);
// Replays one spawn-group record; answers the position after it.
GuestAddress ReplaySpawnGroupEvent(GuestAddress payload);
void ReplayEventStream(GuestPtr<DeferredEventStream> stream, GuestAddress from, GuestAddress to);
void ReplayEventStreamFrom(GuestPtr<DeferredEventStream> stream, int32_t fromOffset, int32_t toOffset);  // 0x821A1398

}  // namespace game::effects
