#include "game/fight/objects/object_block_pool.h"

#include <bit>
#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

constexpr uint32_t kHeaderBytes = sizeof(BlockPool);
constexpr uint32_t kGroupBytes = sizeof(PoolGroup);

// `value` / `unitSize`: a shift for a unit size that is a power of two (the
// effect work pool's 4096), a division otherwise (which traps and gives 0 for
// a unit of 0).
uint32_t DivideByUnit(uint32_t value, uint32_t unitSize) {
    if (unitSize != 0 && (unitSize & (unitSize - 1)) == 0) return value >> std::countr_zero(unitSize);
    return DivU32(value, unitSize);
}

// Whole units for `size` bytes.
uint32_t UnitsFor(uint32_t size, uint32_t unitSize) {
    if (unitSize != 0 && (unitSize & (unitSize - 1)) == 0)
        return (size >> std::countr_zero(unitSize)) + ((size & (unitSize - 1)) != 0 ? 1u : 0u);
    uint32_t n = DivU32(size, unitSize);
    if (n * unitSize != size) ++n;
    return n;
}

uint32_t RunMask(uint32_t start, uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (((1u << count) - 1u) << start); }

// Stores the longest run of free units (clear bits of `used`) and its first
// unit into the group's bytes +4 and +5: runs from unit 0 upward, one run per
// step; a longer run replaces the best, so ties keep the lower one. A full
// group gives 0 and 0, an empty one 32 and 0.
[[gnu::always_inline]] inline void StoreFreeRun(PoolGroup& group, uint32_t used) {
    uint32_t free = ~used;
    uint32_t best = 0, bestStart = 0;
    while (free != 0) {
        const uint32_t start = static_cast<uint32_t>(std::countr_zero(free));
        const uint32_t rest = free >> start;
        const uint32_t length = static_cast<uint32_t>(std::countr_one(rest));
        if (length > best) best = length, bestStart = start;
        if (start + length >= 32) break;
        free &= ~(((1u << length) - 1u) << start);
    }
    group.freeRunLength = static_cast<uint8_t>(best);
    group.freeRunStart = static_cast<uint8_t>(bestStart);
}

}  // namespace

GuestPtr<BlockPool> PoolCreate(GuestAddress memory, uint32_t size, uint32_t unitSize, uint32_t flags) {
    // Departure: a unit of 0 would pass the size test and give every block one address,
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

void UpdateGroupFreeRun(GuestPtr<PoolGroup> group) { StoreFreeRun(*group, group->usedMask); }
GUEST_ROUTINE(UpdateGroupFreeRun);

GuestAddress PoolAlloc(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle) {
    if (!handle) return 0;
    auto fail = [&]() -> GuestAddress {
        *handle = 0;
        return 0;
    };
    if (!pool) return fail();
    // The header is read before anything is stored (a store into guest
    // memory would make every later read go back to memory).
    const BlockPool& header = *pool;
    const uint32_t unitSize = header.unitSize;
    const uint32_t count = header.groupCount;
    const GuestAddress groups = header.groups.Address(), data = header.data;
    const uint32_t n = UnitsFor(size, unitSize);
    // Departure: a request of 0 bytes (0 units) gets no block: the console handed out a
    // block of no units that shared its address with the next one.
    if (n == 0 || n > kPoolGroupUnits) return fail();
    // The group records are walked through one host view when they lie in
    // one piece of guest memory (as they do: one block after the header);
    // else group by group through their guest addresses.
    uint8_t* const run = HostRunPtr(groups, uint64_t{count} * kGroupBytes);
    for (uint32_t g = 0; g < count; ++g) {
        PoolGroup& r = run != nullptr ? *reinterpret_cast<PoolGroup*>(run + uint64_t{g} * kGroupBytes)
                                      : *GuestPtr<PoolGroup>(groups + g * kGroupBytes);
        if (r.freeRunLength < n) continue;
        const uint32_t s = r.freeRunStart;
        const GuestAddress block = data + (g * kPoolGroupUnits + s) * unitSize;
        const uint32_t used = static_cast<uint32_t>(r.usedMask) | RunMask(s, n);
        *handle = block;
        r.ownerHandles[s] = handle.Address();
        r.usedMask = used;
        UpdateGroupFreeRun(GuestPtr<PoolGroup>(groups + g * kGroupBytes));
        return block;
    }
    return fail();
}
GUEST_ROUTINE_AT(0x82190558, PoolAlloc);

int32_t PoolFree(GuestPtr<BlockPool> pool, uint32_t size, GuestPtr<be<uint32_t>> handle) {
    if (!handle || !pool) return -1;
    const BlockPool& header = *pool;
    const uint32_t unitSize = header.unitSize;
    const uint32_t n = UnitsFor(size, unitSize);
    if (n > kPoolGroupUnits) return -1;
    be<uint32_t>& handleWord = *handle;
    const GuestAddress data = header.data, block = handleWord;
    const uint32_t k = DivideByUnit(block - data, unitSize);
    const uint32_t g = k / kPoolGroupUnits, s = k % kPoolGroupUnits;
    // Departure: a handle that names no unit of this pool, or a run that would leave its
    // group, is refused: the console wrote owner words and mask bits wherever
    // the quotient pointed.
    if (g >= header.groupCount || s + n > kPoolGroupUnits || block < data) {
        ZUK_LOG_WARN("game", "block pool: a handle outside the pool is not freed");
        return -1;
    }
    const bool compact = (header.flags & kPoolCompactAfterFree) != 0;
    const GuestPtr<PoolGroup> group(header.groups.Address() + g * kGroupBytes);
    PoolGroup& r = *group;
    const uint32_t used = static_cast<uint32_t>(r.usedMask) & ~RunMask(s, n);
    r.ownerHandles[s] = 0;
    r.usedMask = used;
    handleWord = 0;
    if (compact) CompactPoolGroup(pool, g);
    else UpdateGroupFreeRun(group);
    return 0;
}
GUEST_ROUTINE_AT(0x82190670, PoolFree);

// Kept out of line: the give that does not compact should not carry its
// registers.
[[gnu::noinline]] void CompactPoolGroup(GuestPtr<BlockPool> pool, uint32_t groupIndex) {
    const uint32_t unitSize = pool->unitSize;
    GuestPtr<PoolGroup> group(pool->groups.Address() + groupIndex * kGroupBytes);
    const GuestAddress base = pool->data + groupIndex * kPoolGroupUnits * unitSize;
    const uint32_t mask = group->usedMask;
    // The used units slide down in order, each to the lowest free unit, and
    // a block's owner learns its new address right after its first unit has
    // moved. Consecutive units move with one copy up to the next unit that
    // names an owner, so that a handle word lying in a unit still to move is
    // carried along with it, exactly as moving unit by unit would. Nothing
    // below the first free unit moves, and nothing at all when the used units
    // already start at unit 0 in one run.
    uint32_t to = static_cast<uint32_t>(std::countr_one(mask));  // the first free unit
    uint32_t from = to;
    while (from < kPoolGroupUnits) {
        const uint32_t above = mask >> from;
        if (above == 0) break;
        from += static_cast<uint32_t>(std::countr_zero(above));
        const uint32_t end = from + static_cast<uint32_t>(std::countr_one(mask >> from));  // this run's end
        uint32_t copied = from;  // units of the run already moved
        for (uint32_t i = from; i < end; ++i) {
            const uint32_t owner = group->ownerHandles[i];
            if (owner == 0 && i + 1 < end) continue;
            const uint32_t v = to + (copied - from);
            std::memmove(HostPtr(base + v * unitSize), HostPtr(base + copied * unitSize), (i + 1 - copied) * unitSize);
            for (uint32_t u = copied; u <= i; ++u) {
                group->ownerHandles[to + (u - from)] = group->ownerHandles[u];
                group->ownerHandles[u] = 0;
            }
            copied = i + 1;
            if (owner != 0) Store32(owner, base + (to + (i - from)) * unitSize);
        }
        to += end - from;
        from = end;
    }
    // The used units now form one run from unit 0.
    const uint32_t used = to >= kPoolGroupUnits ? 0xFFFFFFFFu : (1u << to) - 1u;
    group->usedMask = used;
    UpdateGroupFreeRun(group);
}
GUEST_ROUTINE(CompactPoolGroup);

}  // namespace game::fight
