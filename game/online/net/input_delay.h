// One player's input for one frame, and the delay buffer that holds a player
// slot's records by the frame at which they take effect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::online {

inline constexpr uint32_t kInputDataBytes = 18;
inline constexpr int32_t kNoTag = -1;

struct InputRecord {
    be<int32_t> tag;                // +0x00  frame (and sequence number); -1 = no record
    uint8_t size;                   // +0x04  data bytes in use (the pad word uses 4)
    uint8_t data[kInputDataBytes];  // +0x05  bit n is bit (n mod 8) of data[n / 8]
    uint8_t spare;                  // +0x17
};
static_assert(offsetof(InputRecord, size) == 4);
static_assert(offsetof(InputRecord, data) == 5);
static_assert(offsetof(InputRecord, spare) == 0x17);
static_assert(sizeof(InputRecord) == 24);

inline constexpr uint32_t kDelayRingEntries = 128;  // holds 127

struct InputDelayBuffer {
    be<int32_t> lastHandedTag;            // +0x000  tag of the last record handed in, before the delay
    be<int32_t> lastPushedTag;            // +0x004
    be<int32_t> lastConsumedFrame;        // +0x008
    be<int32_t> delay;                    // +0x00C  -1 until the match fixes it
    InputRecord ring[kDelayRingEntries];  // +0x010  consecutive tags in frame order
    be<int32_t> head;                     // +0xC10
    be<int32_t> tail;                     // +0xC14
    be<int32_t> mask;                     // +0xC18  127
};
static_assert(offsetof(InputDelayBuffer, delay) == 12);
static_assert(offsetof(InputDelayBuffer, ring) == 16);
static_assert(offsetof(InputDelayBuffer, head) == 3088);
static_assert(offsetof(InputDelayBuffer, tail) == 3092);
static_assert(offsetof(InputDelayBuffer, mask) == 3096);
static_assert(sizeof(InputDelayBuffer) == 3100);

// Tags and frame numbers wrap as 32-bit values.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Stores tag and size; a null source zeroes the data, otherwise size bytes
// are copied from it to data byte size x index (guest 0x82181E38).
void InitInputRecord(GuestPtr<InputRecord> record, int32_t tag, GuestAddress source, uint32_t size, uint32_t index);
// The empty record: tag -1, size 1, data zero.
void ClearInputRecord(InputRecord& record);

void InitInputDelayBuffer(GuestPtr<InputDelayBuffer> buffer);                             // guest 0x82181E78
uint32_t PushInputRing(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record);  // guest 0x82181EA8
uint32_t PushInputTagged(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record,
                         int32_t tag);  // guest 0x82181F20
// Fills the frames before delay + tag with the newest record (or the empty
// one); answers delay + tag, or -1 when that frame is not after the newest
// held one (guest 0x82181F78).
int32_t FillInputsTo(GuestPtr<InputDelayBuffer> buffer, int32_t tag);
uint32_t FetchInput(GuestPtr<InputDelayBuffer> buffer, int32_t frame, GuestPtr<InputRecord> out);  // 0x82182040
void TrimInputs(GuestPtr<InputDelayBuffer> buffer, int32_t frame);                                 // 0x821820E0
// On return the record's tag is the frame it was stored at, or -1 when it
// was not stored (guest 0x82182158).
void EnqueueInput(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record);

// Records held.
int32_t HeldInputs(const InputDelayBuffer& buffer);

}  // namespace game::online
