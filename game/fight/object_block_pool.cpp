#include "game/fight/object_block_pool.h"

#include <cstring>

#include "game/framework/math_routines.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

constexpr uint32_t kHeaderBytes = sizeof(BlockPool);
constexpr uint32_t kGroupBytes = sizeof(PoolGroup);

// Whole units for `size` bytes (the division traps and gives 0 for a unit of 0).
uint32_t UnitsFor(uint32_t size, uint32_t unitSize) {
    uint32_t n = DivU32(size, unitSize);
    if (n * unitSize != size) ++n;
    return n;
}

uint32_t RunMask(uint32_t start, uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (((1u << count) - 1u) << start); }

}  // namespace

GuestPtr<BlockPool> PoolCreate(GuestAddress memory, uint32_t size, uint32_t unitSize, uint32_t flags) {
    // A unit of 0 would pass the size test and give every block one address,
    // and both PoolAlloc and PoolFree would divide by it: refused here
    // (the console accepted it).
    if (unitSize == 0) {
        ZUK_LOG_WARN("game", "block pool: a unit size of 0 is refused");
        return GuestPtr<BlockPool>();
    }
    const uint64_t needed = uint64_t{kPoolGroupUnits} * unitSize + kHeaderBytes + kGroupBytes;
    if (size < needed) return GuestPtr<BlockPool>();
    if (memory == 0) {
        memory = framework::AlignedAlloc16(size);
        if (memory == 0) return GuestPtr<BlockPool>();
    }
    GuestPtr<BlockPool> pool(memory);
    pool->size = size;
    pool->unitSize = unitSize;
    pool->flags = flags;
    const uint32_t count = DivU32(size - kHeaderBytes, kPoolGroupUnits * unitSize + kGroupBytes);
    pool->groupCount = count;
    pool->groups = GuestPtr<PoolGroup>(memory + kHeaderBytes);
    pool->data = memory + kHeaderBytes + count * kGroupBytes;
    PoolReset(pool);
    return pool;
}
GUEST_ROUTINE(PoolCreate);

int32_t PoolReset(GuestPtr<BlockPool> pool) {
    if (!pool || !pool->groups) return -1;
    GuestPtr<PoolGroup> group = pool->groups;
    const uint32_t count = pool->groupCount;
    for (uint32_t g = 0; g < count; ++g) {
        PoolGroup& r = group[g];
        r.usedMask = 0;
        r.freeRunLength = 32;
        r.freeRunStart = 0;
        r.byte06 = 32;
        r.byte07 = 0;
        for (auto& word : r.ownerHandles) word = 0;
    }
    return 0;
}
GUEST_ROUTINE(PoolReset);

void UpdateGroupFreeRun(GuestPtr<PoolGroup> group) {
    // Runs of clear bits from bit 0 upward, one run per step; a longer run
    // replaces the best, so ties keep the lower one.
    uint32_t free = ~static_cast<uint32_t>(group->usedMask);
    uint32_t best = 0, bestStart = 0;
    while (free != 0) {
        const uint32_t start = static_cast<uint32_t>(__builtin_ctz(free));
        const uint32_t rest = free >> start;
        const uint32_t length = rest == 0xFFFFFFFFu ? 32 - start : static_cast<uint32_t>(__builtin_ctz(~rest));
        if (length > best) best = length, bestStart = start;
        if (start + length >= 32) break;
        free &= ~(((1u << length) - 1u) << start);
    }
    group->freeRunLength = static_cast<uint8_t>(best);
    group->freeRunStart = static_cast<uint8_t>(bestStart);
}
GUEST_ROUTINE(UpdateGroupFreeRun);

GuestAddress PoolAlloc(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle) {
    if (!handle) return 0;
    auto fail = [&]() -> GuestAddress {
        *handle = 0;
        return 0;
    };
    if (!pool) return fail();
    const uint32_t unitSize = pool->unitSize;
    const uint32_t n = UnitsFor(size, unitSize);
    // A request of 0 bytes (0 units) gets no block: the console handed out a
    // block of no units that shared its address with the next one.
    if (n == 0 || n > kPoolGroupUnits) return fail();
    const uint32_t count = pool->groupCount;
    GuestPtr<PoolGroup> groups = pool->groups;
    for (uint32_t g = 0; g < count; ++g) {
        PoolGroup& r = groups[g];
        if (r.freeRunLength < n) continue;
        const uint32_t s = r.freeRunStart;
        const GuestAddress block = pool->data + (g * kPoolGroupUnits + s) * unitSize;
        *handle = block;
        r.ownerHandles[s] = handle.Address();
        r.usedMask = static_cast<uint32_t>(r.usedMask) | RunMask(s, n);
        UpdateGroupFreeRun(GuestPtr<PoolGroup>(groups.Address() + g * kGroupBytes));
        return block;
    }
    return fail();
}
GUEST_ROUTINE_AT(0x82190558, PoolAlloc);

int32_t PoolFree(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle) {
    if (!handle || !pool) return -1;
    const uint32_t unitSize = pool->unitSize;
    const uint32_t n = UnitsFor(size, unitSize);
    if (n > kPoolGroupUnits) return -1;
    const GuestAddress data = pool->data;
    const uint32_t k = DivU32(static_cast<uint32_t>(*handle) - data, unitSize);
    const uint32_t g = k / kPoolGroupUnits, s = k % kPoolGroupUnits;
    // A handle that names no unit of this pool, or a run that would leave its
    // group, is refused: the console wrote owner words and mask bits wherever
    // the quotient pointed.
    if (g >= pool->groupCount || s + n > kPoolGroupUnits || static_cast<uint32_t>(*handle) < data) {
        ZUK_LOG_WARN("game", "block pool: a handle outside the pool is not freed");
        return -1;
    }
    GuestPtr<PoolGroup> group(pool->groups.Address() + g * kGroupBytes);
    group->ownerHandles[s] = 0;
    group->usedMask = static_cast<uint32_t>(group->usedMask) & ~RunMask(s, n);
    *handle = 0;
    if (pool->flags & kPoolCompactAfterFree) CompactPoolGroup(pool, g);
    else UpdateGroupFreeRun(group);
    return 0;
}
GUEST_ROUTINE_AT(0x82190670, PoolFree);

void CompactPoolGroup(GuestPtr<BlockPool> pool, uint32_t groupIndex) {
    const uint32_t unitSize = pool->unitSize;
    GuestPtr<PoolGroup> group(pool->groups.Address() + groupIndex * kGroupBytes);
    const GuestAddress base = pool->data + groupIndex * kPoolGroupUnits * unitSize;
    uint32_t mask = group->usedMask;
    uint32_t cursor = 1;
    for (uint32_t v = 0; v < kPoolGroupUnits; ++v) {
        if ((mask >> v) & 1u) continue;
        if (cursor <= v) cursor = v + 1;
        if (cursor >= kPoolGroupUnits) break;
        uint32_t i = cursor;
        while (i < kPoolGroupUnits && !((mask >> i) & 1u)) ++i;
        if (i >= kPoolGroupUnits) break;
        cursor = i;
        const GuestAddress to = base + v * unitSize;
        std::memmove(HostPtr(to), HostPtr(base + i * unitSize), unitSize);
        const uint32_t owner = group->ownerHandles[i];
        group->ownerHandles[v] = owner;
        group->ownerHandles[i] = 0;
        if (owner != 0) Store32(owner, to);
        mask = (mask | (1u << v)) & ~(1u << i);
    }
    group->usedMask = mask;
    UpdateGroupFreeRun(group);
}
GUEST_ROUTINE(CompactPoolGroup);

}  // namespace game::fight
