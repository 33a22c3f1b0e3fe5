#include "game/fight/fighter_data_swap.h"

#include "game/fight/fighter_records.h"
#include "game/input/pad_state.h"
#include "game/platform/byte_order.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

using platform::ByteSwap16InPlace;
using platform::ByteSwap32InPlace;
using platform::ByteSwap64InPlace;

constexpr uint32_t kEntrySize = sizeof(MotionEntry);
constexpr uint32_t kActionSize = sizeof(ActionRecord);
constexpr uint32_t kGroupSize = 52;
constexpr uint32_t kRangeEntrySize = 8;
constexpr uint32_t kRangeHeaderSize = 20;

// Values of the record as the file holds them (little-endian), read before
// the conversion.
uint16_t FileU16(GuestAddress a) { return __builtin_bswap16(Load16(a)); }
uint32_t FileU32(GuestAddress a) { return __builtin_bswap32(Load32(a)); }

// Does a table of `count` records of `recordSize` bytes at `offset` lie
// inside a record of `size` bytes?
bool TableFits(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t size) {
    return count == 0 || (offset <= size && count * recordSize <= size - offset);
}

void Swap16At(GuestAddress base, std::initializer_list<uint32_t> offsets) {
    for (uint32_t o : offsets) ByteSwap16InPlace(base + o);
}
void Swap32At(GuestAddress base, std::initializer_list<uint32_t> offsets) {
    for (uint32_t o : offsets) ByteSwap32InPlace(base + o);
}

GuestAddress CopyAndAnswer(GuestAddress record, int32_t size, GuestAddress destination) {
    if (size > 0 && destination != 0) {
        input::CopyIfPositive(destination, record, size);
        return destination;
    }
    return record;
}

GuestAddress Refuse(const char* what, GuestAddress record, int32_t size) {
    ZUK_LOG_WARN("io", "{} at {:08X} ({} bytes) does not fit its size: left unconverted", what, record, size);
    return 0;
}

}  // namespace

void SwapShortTriple(GuestAddress address) { Swap16At(address, {0, 2, 4}); }
GUEST_ROUTINE_AT(0x821C0788, SwapShortTriple);

void SwapActionRecord(GuestAddress record) {
    ByteSwap64InPlace(record);
    for (uint32_t t = 0; t < 7; ++t) SwapShortTriple(record + 8 + 6 * t);
    for (uint32_t u = 0; u < 21; ++u) ByteSwap16InPlace(record + 50 + 2 * u);
}
GUEST_ROUTINE_AT(0x821C0810, SwapActionRecord);

void SwapTrackEntry(GuestAddress entry) {
    Swap16At(entry, {0, 2, 4});
    Swap32At(entry, {8, 12});
}
GUEST_ROUTINE_AT(0x821C0B08, SwapTrackEntry);

void SwapMotionEntryHead(GuestAddress entry) {
    SwapTrackEntry(entry);
    SwapTrackEntry(entry + 16);
    ByteSwap64InPlace(entry + 32);
    ByteSwap64InPlace(entry + 40);
    Swap32At(entry, {48, 52, 56});
}
GUEST_ROUTINE_AT(0x821C0BD0, SwapMotionEntryHead);

void SwapMotionEntry(GuestAddress entry) {
    SwapMotionEntryHead(entry);
    Swap32At(entry, {80, 84});
    Swap16At(entry, {88, 90});
}
GUEST_ROUTINE_AT(0x821C0CA8, SwapMotionEntry);

void SwapMotionBankRow(GuestAddress bankFields, int32_t row) {
    Swap16At(bankFields + 36 + 8 * static_cast<uint32_t>(row), {0, 2, 4, 6});
}
GUEST_ROUTINE_AT(0x821C0D58, SwapMotionBankRow);

void SwapMotionBankFields(GuestAddress block, int32_t bank) {
    GuestAddress k = block + sizeof(MotionBank) * static_cast<uint32_t>(bank);
    Swap16At(k, {40, 42, 44, 46});
    Swap32At(k, {48, 52, 56, 60, 64, 68, 72});
    for (int32_t r = 0; r < 16; ++r) SwapMotionBankRow(k + 40, r);
}
GUEST_ROUTINE_AT(0x821C0E10, SwapMotionBankFields);

void SwapMotionBankBlock(GuestAddress block) {
    GuestPtr<MotionBankBlock> b(block);
    Swap16At(block, {0, 2});
    ByteSwap32InPlace(block + 36);
    for (int32_t k = 0; k < kMotionBankCount; ++k) SwapMotionBankFields(block, k);
    Swap32At(block, {696, 700, 704, 708, 712});
    GuestAddress entries = block + b->banks[0].entries.Address();
    for (int32_t i = 0; i < b->banks[0].entryCount; ++i) SwapMotionEntry(entries + kEntrySize * i);
    GuestAddress actions = block + b->banks[0].actions.Address();
    for (uint32_t i = 0; i < b->actionCount; ++i) SwapActionRecord(actions + kActionSize * i);
    GuestAddress actionEntries = block + b->banks[0].actionEntries;
    for (uint32_t i = 0; i < b->actionEntryCount; ++i) ByteSwap16InPlace(actionEntries + 2 * i);
}
GUEST_ROUTINE_AT(0x821C0FC8, SwapMotionBankBlock);

GuestAddress ConvertMotionBankBlock(GuestAddress record, int32_t size, GuestAddress destination) {
    // The counts and offsets come from the file: every table must lie inside
    // the block before anything is converted (the console trusted them).
    uint64_t n = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (n < sizeof(MotionBankBlock)) return Refuse("Motion-bank block", record, size);
    int16_t entryCount = static_cast<int16_t>(FileU16(record + offsetof(MotionBank, entryCount)));
    uint32_t actionCount = FileU32(record + offsetof(MotionBankBlock, actionCount));
    uint32_t actionEntryCount = FileU32(record + offsetof(MotionBankBlock, actionEntryCount));
    if (!TableFits(FileU32(record + offsetof(MotionBank, entries)), entryCount > 0 ? entryCount : 0, kEntrySize, n) ||
        !TableFits(FileU32(record + offsetof(MotionBank, actions)), actionCount, kActionSize, n) ||
        !TableFits(FileU32(record + offsetof(MotionBank, actionEntries)), actionEntryCount, 2, n))
        return Refuse("Motion-bank block", record, size);
    SwapMotionBankBlock(record);
    return CopyAndAnswer(record, size, destination);
}
GUEST_ROUTINE_AT(0x821C11C0, ConvertMotionBankBlock);

GuestAddress ConvertGroupTable(GuestAddress record, int32_t size, GuestAddress destination) {
    uint64_t n = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (n < 4) return Refuse("Group table", record, size);
    int32_t groups = static_cast<int32_t>(FileU32(record));
    if (!TableFits(4, groups > 0 ? static_cast<uint64_t>(groups) : 0, kGroupSize, n))
        return Refuse("Group table", record, size);
    ByteSwap32InPlace(record);
    for (int32_t g = 0; g < groups; ++g) {
        GuestAddress group = record + 4 + kGroupSize * static_cast<uint32_t>(g);
        Swap16At(group, {0, 2});
        for (uint32_t r = 0; r < 6; ++r) Swap16At(group + 8 * r, {4, 6, 8, 10});
    }
    return CopyAndAnswer(record, size, destination);
}
GUEST_ROUTINE_AT(0x821C1210, ConvertGroupTable);

GuestAddress ConvertRangeTable(GuestAddress record, int32_t size, GuestAddress destination) {
    uint64_t n = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (n < kRangeHeaderSize) return Refuse("Range table", record, size);
    uint32_t first = FileU32(record);
    uint32_t firstOffset = FileU32(record + 4), secondOffset = FileU32(record + 8);
    if (!TableFits(firstOffset, first, kRangeEntrySize, n)) return Refuse("Range table", record, size);
    uint32_t second = 0;
    if (first != 0) {
        GuestAddress last = record + firstOffset + kRangeEntrySize * (first - 1);
        second = uint32_t{FileU16(last)} + FileU16(last + 2);
    }
    if (!TableFits(secondOffset, second, kRangeEntrySize, n)) return Refuse("Range table", record, size);
    Swap32At(record, {0, 4, 8, 12, 16});
    for (uint32_t j = 0; j < first; ++j) Swap16At(record + firstOffset + kRangeEntrySize * j, {0, 2, 4, 6});
    for (uint32_t j = 0; j < second; ++j) Swap16At(record + secondOffset + kRangeEntrySize * j, {0, 2, 4, 6});
    return CopyAndAnswer(record, size, destination);
}
GUEST_ROUTINE_AT(0x821C1370, ConvertRangeTable);

}  // namespace game::fight
