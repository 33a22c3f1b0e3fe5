// The fixed-size block pool: one stretch of guest memory split into groups of
// 32 units; a block is 1..32 consecutive units of one group. An owner keeps
// its block's address in a handle word of its own record, and the pool keeps
// the address of that handle word, so that a compacting pool can move blocks
// and rewrite their owners' handles.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

inline constexpr uint32_t kPoolGroupUnits = 32;
inline constexpr uint32_t kPoolCompactAfterFree = 1;  // flags bit 0

struct PoolGroup {
    be<uint32_t> usedMask;                       // +0x00  bit i: unit i belongs to a block
    uint8_t freeRunLength;                       // +0x04  longest run of free units (0..32)
    uint8_t freeRunStart;                        // +0x05  its first unit (0 when full)
    uint8_t byte06;                              // +0x06  32 after a reset
    uint8_t byte07;                              // +0x07  0 after a reset
    be<uint32_t> ownerHandles[kPoolGroupUnits];  // +0x08  first unit of a block: its handle word's address
};
static_assert(offsetof(PoolGroup, freeRunLength) == 4 && offsetof(PoolGroup, freeRunStart) == 5);
static_assert(offsetof(PoolGroup, byte06) == 6 && offsetof(PoolGroup, byte07) == 7);
static_assert(offsetof(PoolGroup, ownerHandles) == 8);
static_assert(sizeof(PoolGroup) == 136);

struct BlockPool {
    be<uint32_t> size;           // +0x00  bytes of the whole pool memory
    be<uint32_t> unitSize;       // +0x04
    be<uint32_t> groupCount;     // +0x08
    GuestPtr<PoolGroup> groups;  // +0x0C  pool + 24
    be<uint32_t> data;           // +0x10  pool + 24 + 136 x group count
    be<uint32_t> flags;          // +0x14  bit 0: compact a group after every free in it
};
static_assert(offsetof(BlockPool, unitSize) == 4 && offsetof(BlockPool, groupCount) == 8);
static_assert(offsetof(BlockPool, groups) == 12 && offsetof(BlockPool, data) == 16);
static_assert(offsetof(BlockPool, flags) == 20);
static_assert(sizeof(BlockPool) == 24);

// Lays a pool over `memory` (0: takes `size` bytes from AlignedAlloc16).
// Returns the pool, or 0 when `size` cannot hold one group or the unit size
// is 0.
GuestPtr<BlockPool> PoolCreate(GuestAddress memory, uint32_t size, uint32_t unitSize, uint32_t flags);
// Marks every unit free; 0, or -1 for a missing pool or group records.
int32_t PoolReset(GuestPtr<BlockPool> pool);
// Takes a block of `size` bytes, storing its address in the handle word and
// returning it; 0 (and 0 in the handle) when none can be had.
GuestAddress PoolAlloc(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle);  // 0x82190558
// Gives the block in the handle word back (the size it was taken with) and
// clears the handle; 0, or -1 when refused.
int32_t PoolFree(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle);  // 0x82190670
void UpdateGroupFreeRun(GuestPtr<PoolGroup> group);
// Slides the used units of one group to its start, rewriting owners' handles.
void CompactPoolGroup(GuestPtr<BlockPool> pool, uint32_t groupIndex);

}  // namespace game::fight
