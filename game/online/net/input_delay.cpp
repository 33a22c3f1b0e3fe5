#include "game/online/net/input_delay.h"

#include <cstring>

namespace game::online {

namespace {

uint32_t Index(const InputDelayBuffer& b, int32_t i) {
    return static_cast<uint32_t>(i) & static_cast<uint32_t>(b.mask.get());
}

const InputRecord* Newest(const InputDelayBuffer& b) {
    if (b.head == b.tail) return nullptr;
    return &b.ring[Index(b, WrapSub(b.tail, 1))];
}

}  // namespace

void ClearInputRecord(InputRecord& record) {
    record.tag = kNoTag;
    record.size = 1;
    std::memset(record.data, 0, sizeof(record.data));
}

int32_t HeldInputs(const InputDelayBuffer& b) { return static_cast<int32_t>(Index(b, WrapSub(b.tail, b.head))); }

void InitInputRecord(GuestPtr<InputRecord> record, int32_t tag, GuestAddress source, uint32_t size, uint32_t index) {
    // Departure: the console copied size bytes to size x index unchecked; here the copy
    // and the size stay inside the 18 data bytes (a deliberate difference).
    if (size > kInputDataBytes) size = kInputDataBytes;
    record->tag = tag;
    record->size = static_cast<uint8_t>(size);
    if (source == 0) {
        std::memset(record->data, 0, kInputDataBytes);
        return;
    }
    uint64_t at = uint64_t{size} * index;
    if (at + size > kInputDataBytes) return;
    std::memcpy(record->data + at, HostPtr(source), size);
}
GUEST_ROUTINE_AT(0x82181E38, InitInputRecord);

void InitInputDelayBuffer(GuestPtr<InputDelayBuffer> buffer) {
    buffer->lastHandedTag = kNoTag;
    buffer->lastPushedTag = kNoTag;
    buffer->lastConsumedFrame = kNoTag;
    buffer->delay = -1;
    buffer->head = 0;
    buffer->tail = 0;
    buffer->mask = static_cast<int32_t>(kDelayRingEntries - 1);
}
GUEST_ROUTINE_AT(0x82181E78, InitInputDelayBuffer);

uint32_t PushInputRing(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record) {
    InputDelayBuffer& b = *buffer;
    uint32_t tail = Index(b, b.tail);
    if (Index(b, WrapAdd(b.tail, 1)) == Index(b, b.head)) return 0;
    std::memcpy(&b.ring[tail], record.Get(), sizeof(InputRecord));
    b.tail = static_cast<int32_t>(Index(b, WrapAdd(b.tail, 1)));
    return 1;
}
GUEST_ROUTINE_AT(0x82181EA8, PushInputRing);

uint32_t PushInputTagged(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record, int32_t tag) {
    GuestStackFrame frame(sizeof(InputRecord));
    GuestPtr<InputRecord> copy = frame.Alloc<InputRecord>();
    std::memcpy(copy.Get(), record.Get(), sizeof(InputRecord));
    copy->tag = tag;
    uint32_t pushed = PushInputRing(buffer, copy);
    buffer->lastPushedTag = tag;
    return pushed;
}
GUEST_ROUTINE_AT(0x82181F20, PushInputTagged);

int32_t FillInputsTo(GuestPtr<InputDelayBuffer> buffer, int32_t tag) {
    const InputRecord* newest = Newest(*buffer);
    int32_t next = newest ? WrapAdd(newest->tag, 1) : 0;
    int32_t target = WrapAdd(buffer->delay, tag);
    if (next > target) return -1;
    // Departure: the console kept pushing fillers after the ring was full, up to ~2^31
    // times for a tag the peer chose.
    // Departure: a record whose fillers alone would not fit is refused before
    // any is pushed (a deliberate difference); when the fillers fit but the
    // record does not, the full ring refuses the record itself, whose tag is
    // still kept as the last pushed one.
    int32_t room = static_cast<int32_t>(kDelayRingEntries - 1) - HeldInputs(*buffer);
    if (int64_t{target} - next > room) return -1;
    GuestStackFrame frame(sizeof(InputRecord));
    GuestPtr<InputRecord> filler = frame.Alloc<InputRecord>();
    if (newest) std::memcpy(filler.Get(), newest, sizeof(InputRecord));
    else ClearInputRecord(*filler);
    for (; next < target; ++next)
        if (PushInputTagged(buffer, filler, next) == 0) return -1;
    return target;
}
GUEST_ROUTINE_AT(0x82181F78, FillInputsTo);

uint32_t FetchInput(GuestPtr<InputDelayBuffer> buffer, int32_t frame, GuestPtr<InputRecord> out) {
    const InputDelayBuffer& b = *buffer;
    if (b.head == b.tail) return 0;
    int64_t d = int64_t{frame} - b.ring[Index(b, b.head)].tag;
    int32_t n = HeldInputs(b);
    if (d >= n) return 0;
    int32_t step = d <= 0 ? 0 : static_cast<int32_t>(d);
    std::memcpy(out.Get(), &b.ring[Index(b, WrapAdd(b.head, step))], sizeof(InputRecord));
    return 1;
}
GUEST_ROUTINE_AT(0x82182040, FetchInput);

void TrimInputs(GuestPtr<InputDelayBuffer> buffer, int32_t frame) {
    InputDelayBuffer& b = *buffer;
    int32_t f = frame < b.lastConsumedFrame ? frame : static_cast<int32_t>(b.lastConsumedFrame);
    if (f >= b.lastPushedTag) {
        b.head = 0;
        b.tail = 0;
        return;
    }
    if (b.head == b.tail) return;
    int64_t k = int64_t{f} - b.ring[Index(b, b.head)].tag + 1;
    int32_t held = HeldInputs(b);
    if (k <= 0) return;
    if (k > held) k = held;
    b.head = static_cast<int32_t>(Index(b, WrapAdd(b.head, static_cast<int32_t>(k))));
}
GUEST_ROUTINE_AT(0x821820E0, TrimInputs);

void EnqueueInput(GuestPtr<InputDelayBuffer> buffer, GuestPtr<InputRecord> record) {
    int32_t tag = record->tag;
    buffer->lastHandedTag = tag;
    int32_t stored = FillInputsTo(buffer, tag);
    // Departure: a record the full ring refused was not stored: its tag says so (the
    // console left the frame there). Its frame is the last pushed tag all the
    // same, as PushInputTagged keeps it whether or not the push took.
    if (stored != -1 && PushInputTagged(buffer, record, stored) == 0) stored = -1;
    record->tag = stored;
}
GUEST_ROUTINE_AT(0x82182158, EnqueueInput);

}  // namespace game::online
