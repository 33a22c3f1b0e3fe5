// Blocks of loaded data that index their own parts: a header word, then a
// table of 32-bit offsets from the block's start, one per entry and one more
// for the end of the last entry.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

// block + offset[|i|]. The caller knows the block's layout: nothing is checked.
GuestAddress GetOffsetTableEntry(GuestAddress block, int32_t index);
// offset[i + 1] - offset[i], for entry numbers from 0 upward.
uint32_t GetOffsetTableEntrySize(GuestAddress block, int32_t index);

// For loaded data whose size is known: where entry `index` lies, or a refusal
// when the table word, the offsets or the entry fall outside the block.
enum class OffsetTableStatus { kOk, kIndexOutsideBlock, kOffsetOutsideBlock, kEntryReversed };

// Host memory, not guest memory: the answer, a host value.
struct OffsetTableEntry {
    GuestAddress address = 0;
    uint32_t size = 0;
};

OffsetTableStatus LocateOffsetTableEntry(GuestAddress block, uint32_t blockSize, int32_t index,
                                         OffsetTableEntry& entry);

}  // namespace game::framework
