// Offset-table blocks.
#include "game/framework/offset_table.h"

namespace game::framework {

namespace {

uint32_t Magnitude(int32_t index) {
    uint32_t u = static_cast<uint32_t>(index);
    return index < 0 ? 0u - u : u;
}

}  // namespace

GuestAddress GetOffsetTableEntry(GuestAddress block, int32_t index) {
    // Departure: unchecked, as on the console: the caller knows the block's layout.
    return block + Load32(block + 4 + 4 * Magnitude(index));
}
GUEST_ROUTINE_AT(0x821AF9D8, GetOffsetTableEntry);

uint32_t GetOffsetTableEntrySize(GuestAddress block, int32_t index) {
    GuestAddress word = block + 4 + 4 * static_cast<uint32_t>(index);
    return Load32(word + 4) - Load32(word);
}
GUEST_ROUTINE_AT(0x821AF9F8, GetOffsetTableEntrySize);

// Not a console routine: a checked lookup for data of known size; nothing outside the block is read.
OffsetTableStatus LocateOffsetTableEntry(GuestAddress block, uint32_t blockSize, int32_t index,
                                         OffsetTableEntry& entry) {
    entry = {};
    if (index < 0) return OffsetTableStatus::kIndexOutsideBlock;
    // Both table words (this entry's and the next one's) must lie in the block.
    uint64_t lastWordEnd = 4ull + 4ull * (static_cast<uint64_t>(index) + 2);
    if (lastWordEnd > blockSize) return OffsetTableStatus::kIndexOutsideBlock;
    GuestAddress word = block + 4 + 4 * static_cast<uint32_t>(index);
    uint32_t begin = Load32(word);
    uint32_t end = Load32(word + 4);
    if (begin > blockSize || end > blockSize) return OffsetTableStatus::kOffsetOutsideBlock;
    if (end < begin) return OffsetTableStatus::kEntryReversed;
    entry.address = block + begin;
    entry.size = end - begin;
    return OffsetTableStatus::kOk;
}

}  // namespace game::framework
