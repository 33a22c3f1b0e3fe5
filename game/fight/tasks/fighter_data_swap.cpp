#include "game/fight/tasks/fighter_data_swap.h"

#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/platform/files/byte_order.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

// The fields of one record, reversed in place as the platform layer's
// byte-swap routines do (platform::ByteSwap16InPlace and its siblings),
// through `Where`, which gives the host byte of an offset into the record.
template <class Where>
class Fields : Where {
public:
    using Where::Where;

    template <class T>
    [[gnu::always_inline]] void Swap(uint32_t offset) const {
        uint8_t* p = this->At(offset);
        T value;
        std::memcpy(&value, p, sizeof(T));
        value = guest::ByteSwap(value);
        std::memcpy(p, &value, sizeof(T));
    }
    [[gnu::always_inline]] void Swap16(std::initializer_list<uint32_t> offsets) const {
        for (uint32_t o : offsets) Swap<uint16_t>(o);
    }
    [[gnu::always_inline]] void Swap32(std::initializer_list<uint32_t> offsets) const {
        for (uint32_t o : offsets) Swap<uint32_t>(o);
    }
};

// A record at a guest address. A block converts tens of thousands of fields,
// so the record's host address is taken once; a record that straddles the
// remapped top of guest memory goes field by field.
class GuestRecord {
public:
    GuestRecord(GuestAddress base, uint32_t length) : base_(base), host_(HostRunPtr(base, length)) {}

protected:
    [[gnu::always_inline]] uint8_t* At(uint32_t offset) const {
        return host_ ? host_ + offset : HostPtr(base_ + offset);
    }

private:
    GuestAddress base_;
    uint8_t* host_;
};

// A record inside a table that was found to lie in one piece of the host
// view (HostRunPtr), so that its fields need no address translation at all.
class HostRecord {
public:
    explicit HostRecord(uint8_t* host) : host_(host) {}

protected:
    [[gnu::always_inline]] uint8_t* At(uint32_t offset) const { return host_ + offset; }

private:
    uint8_t* host_;
};

using RecordFields = Fields<GuestRecord>;
using HostFields = Fields<HostRecord>;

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

void SwapShortTriple(GuestAddress address) {
    platform::ByteSwap16InPlace(address);
    platform::ByteSwap16InPlace(address + 2);
    platform::ByteSwap16InPlace(address + 4);
}
GUEST_ROUTINE_AT(0x821C0788, SwapShortTriple);

namespace {

template <class R>
[[gnu::always_inline]] inline void SwapTrackEntryAt(const R& r, uint32_t at) {
    r.Swap16({at, at + 2, at + 4});
    r.Swap32({at + 8, at + 12});
}

// Converts `count` records of `stride` bytes from `first` with `swap`: through
// one host pointer when the table lies in one piece of the host view, else
// record by record at their guest addresses (which wrap as the console's do).
template <class Swap>
[[gnu::always_inline]] inline void SwapTable(GuestAddress first, uint32_t count, uint32_t stride, Swap swap) {
    if (uint8_t* host = HostRunPtr(first, uint64_t{count} * stride)) {
        for (uint32_t i = 0; i < count; ++i) swap(HostFields(host + uint64_t{stride} * i));
    } else {
        for (uint32_t i = 0; i < count; ++i) swap(RecordFields(first + stride * i, stride));
    }
}

}  // namespace

void SwapActionRecord(GuestAddress record) {
    RecordFields r(record, kActionSize);
    platform::ByteSwap64InPlace(record);  // the part mask
    for (uint32_t o = 8; o < 50; o += 6) SwapShortTriple(record + o);
    for (uint32_t o = 50; o < 92; o += 2) r.Swap<uint16_t>(o);
}
GUEST_ROUTINE_AT(0x821C0810, SwapActionRecord);

void SwapTrackEntry(GuestAddress entry) { SwapTrackEntryAt(RecordFields(entry, sizeof(TrackEntry)), 0); }
GUEST_ROUTINE_AT(0x821C0B08, SwapTrackEntry);

void SwapMotionEntryHead(GuestAddress entry) {
    SwapTrackEntry(entry);
    SwapTrackEntry(entry + 16);
    RecordFields r(entry, 60);
    platform::ByteSwap64InPlace(entry + 32);  // the byte variables' set and clear masks
    platform::ByteSwap64InPlace(entry + 40);
    r.Swap32({48, 52, 56});
}
GUEST_ROUTINE_AT(0x821C0BD0, SwapMotionEntryHead);

void SwapMotionEntry(GuestAddress entry) {
    SwapMotionEntryHead(entry);
    RecordFields r(entry, kEntrySize);
    r.Swap32({80, 84});
    r.Swap16({88, 90});
}
GUEST_ROUTINE_AT(0x821C0CA8, SwapMotionEntry);

void SwapMotionBankRow(GuestAddress bankFields, int32_t row) {
    RecordFields(bankFields + 36 + 8 * static_cast<uint32_t>(row), 8).Swap16({0, 2, 4, 6});
}
GUEST_ROUTINE_AT(0x821C0D58, SwapMotionBankRow);

void SwapMotionBankFields(GuestAddress block, int32_t bank) {
    GuestAddress k = block + sizeof(MotionBank) * static_cast<uint32_t>(bank);
    RecordFields r(k, 204);
    r.Swap16({40, 42, 44, 46});
    r.Swap32({48, 52, 56, 60, 64, 68, 72});
    for (int32_t row = 0; row < 16; ++row) SwapMotionBankRow(k + 40, row);
}
GUEST_ROUTINE_AT(0x821C0E10, SwapMotionBankFields);

// The per-record routines are inlined here: a block holds thousands of records.
[[gnu::flatten]] void SwapMotionBankBlock(GuestAddress block) {
    GuestPtr<MotionBankBlock> b(block);
    RecordFields header(block, sizeof(MotionBankBlock));
    header.Swap16({0, 2});
    header.Swap<uint32_t>(36);
    for (int32_t k = 0; k < kMotionBankCount; ++k) SwapMotionBankFields(block, k);
    header.Swap32({696, 700, 704, 708, 712});
    // Departure: every table's place and count is read before any table is
    // converted (the console read the action tables' after converting the
    // entries): a table that overlaps the header would otherwise turn a count
    // or an offset back into its file form, and the next table would run far
    // past the block with a count nobody checked.
    const GuestAddress entries = block + b->banks[0].entries.Address();
    const int32_t entryCount = b->banks[0].entryCount;
    const GuestAddress actions = block + b->banks[0].actions.Address();
    const uint32_t actionCount = b->actionCount;
    const GuestAddress actionEntries = block + b->banks[0].actionEntries;
    const uint32_t actionEntryCount = b->actionEntryCount;
    for (int32_t i = 0; i < entryCount; ++i) SwapMotionEntry(entries + kEntrySize * static_cast<uint32_t>(i));
    for (uint32_t i = 0; i < actionCount; ++i) SwapActionRecord(actions + kActionSize * i);
    SwapTable(actionEntries, actionEntryCount, 2, [](const auto& r) { r.template Swap<uint16_t>(0); });
}
GUEST_ROUTINE_AT(0x821C0FC8, SwapMotionBankBlock);

GuestAddress ConvertMotionBankBlock(GuestAddress record, int32_t size, GuestAddress destination) {
    // Departure: the counts and offsets come from the file: every table must lie inside
    // the block before anything is converted (the console trusted them).
    uint64_t n = size > 0 ? static_cast<uint64_t>(size) : 0;
    if (n < sizeof(MotionBankBlock)) return Refuse("Motion-bank block", record, size);
    // Departure: the block is read and used as a record of 32-bit fields: one off their
    // boundary (an offset table may place it anywhere) is refused.
    if (record % alignof(MotionBankBlock) != 0) {
        ZUK_LOG_WARN("io", "Motion-bank block at {:08X} is not on a {}-byte boundary: left unconverted", record,
                     alignof(MotionBankBlock));
        return 0;
    }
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
    RecordFields(record, 4).Swap<uint32_t>(0);
    for (int32_t g = 0; g < groups; ++g) {
        RecordFields group(record + 4 + kGroupSize * static_cast<uint32_t>(g), kGroupSize);
        group.Swap16({0, 2});
        for (uint32_t o = 4; o < 52; o += 2) group.Swap<uint16_t>(o);  // six rows of four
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
    RecordFields(record, kRangeHeaderSize).Swap32({0, 4, 8, 12, 16});
    for (uint32_t j = 0; j < first; ++j)
        RecordFields(record + firstOffset + kRangeEntrySize * j, kRangeEntrySize).Swap16({0, 2, 4, 6});
    for (uint32_t j = 0; j < second; ++j)
        RecordFields(record + secondOffset + kRangeEntrySize * j, kRangeEntrySize).Swap16({0, 2, 4, 6});
    return CopyAndAnswer(record, size, destination);
}
GUEST_ROUTINE_AT(0x821C1370, ConvertRangeTable);

}  // namespace game::fight
