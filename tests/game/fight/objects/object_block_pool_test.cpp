// The fixed-size block pool: sizes, group choice, free runs, compaction and a
// churn against a host model.
#include "game/fight/objects/object_block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "support/guest_fixture.h"

namespace game::fight {
namespace {

constexpr uint32_t kUnit = 64;
constexpr uint32_t kGroupBytes = 32 * kUnit;

class BlockPoolTest : public guest::testing::GuestTest {
protected:
    // A pool over fresh memory with room for `groups` groups.
    GuestPtr<BlockPool> Make(uint32_t groups, uint32_t flags = 0) {
        const uint32_t size = 24 + groups * (136 + kGroupBytes);
        return PoolCreate(Alloc(size), size, kUnit, flags);
    }
    GuestPtr<be<uint32_t>> Handle() { return GuestPtr<be<uint32_t>>(Alloc(4)); }
    static PoolGroup& Group(GuestPtr<BlockPool> pool, uint32_t g) { return pool->groups[g]; }
};

TEST_F(BlockPoolTest, CreateLaysOutHeaderGroupsAndData) {
    const uint32_t size = 32 * kUnit + 160;
    const GuestAddress memory = Alloc(size);
    GuestPtr<BlockPool> pool = PoolCreate(memory, size, kUnit, 1);
    ASSERT_EQ(pool.Address(), memory);
    EXPECT_EQ(pool->size, size);
    EXPECT_EQ(pool->unitSize, kUnit);
    EXPECT_EQ(pool->groupCount, 1u);
    EXPECT_EQ(pool->groups.Address(), memory + 24);
    EXPECT_EQ(pool->data, memory + 24 + 136);
    EXPECT_EQ(pool->flags, 1u);
    EXPECT_EQ(Group(pool, 0).freeRunLength, 32);
    EXPECT_EQ(Group(pool, 0).byte06, 32);
    // One byte short of a group fails before anything is written; memory 0
    // takes the size from the allocator.
    EXPECT_FALSE(PoolCreate(Alloc(size), size - 1, kUnit, 0));
    GuestPtr<BlockPool> own = PoolCreate(0, size, kUnit, 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->groupCount, 1u);
}

TEST_F(BlockPoolTest, AUnitOfZeroAndARequestOfZeroAreRefused) {
    EXPECT_FALSE(PoolCreate(Alloc(4096), 4096, 0, 0));
    GuestPtr<BlockPool> pool = Make(1);
    auto h = Handle();
    *h = 0x1234;
    EXPECT_EQ(PoolAlloc(pool, 0, h), 0u);
    EXPECT_EQ(*h, 0u);
    EXPECT_EQ(Group(pool, 0).usedMask, 0u);
}

TEST_F(BlockPoolTest, SizesTakeWholeUnits) {
    struct Case {
        uint32_t bytes;
        uint32_t mask;  // used mask of group 0 afterwards, 0 when refused
    };
    const Case cases[] = {
        {kUnit, 0x1}, {kUnit + 1, 0x3}, {3 * kUnit, 0x7}, {32 * kUnit, ~0u}, {32 * kUnit + 1, 0}, {1, 0x1},
    };
    for (const Case& c : cases) {
        GuestPtr<BlockPool> pool = Make(2);
        auto h = Handle();
        const GuestAddress got = PoolAlloc(pool, c.bytes, h);
        EXPECT_EQ(Group(pool, 0).usedMask, c.mask) << c.bytes;
        EXPECT_EQ(*h, got) << c.bytes;
        if (c.mask) {
            EXPECT_EQ(got, pool->data) << c.bytes;
            EXPECT_EQ(Group(pool, 0).ownerHandles[0], h.Address()) << c.bytes;
        } else {
            EXPECT_EQ(got, 0u) << c.bytes;
        }
    }
}

TEST_F(BlockPoolTest, TheFirstGroupWithALongEnoughRunServes) {
    GuestPtr<BlockPool> pool = Make(2);
    // Group 0: free runs of 3 at unit 2 and 3 at unit 10 (ties keep the lower).
    Group(pool, 0).usedMask = ~((0x7u << 2) | (0x7u << 10));
    UpdateGroupFreeRun(GuestPtr<PoolGroup>(pool->groups.Address()));
    EXPECT_EQ(Group(pool, 0).freeRunLength, 3);
    EXPECT_EQ(Group(pool, 0).freeRunStart, 2);
    // Group 1: 8 free units at its end only.
    Group(pool, 1).usedMask = 0x00FFFFFFu;
    UpdateGroupFreeRun(GuestPtr<PoolGroup>(pool->groups.Address() + 136));
    auto h = Handle();
    const GuestAddress got = PoolAlloc(pool, 5 * kUnit, h);
    EXPECT_EQ(got, pool->data + (32 + 24) * kUnit);
    EXPECT_EQ(Group(pool, 1).usedMask, 0x1FFFFFFFu);
    EXPECT_EQ(Group(pool, 1).freeRunLength, 3);
    EXPECT_EQ(Group(pool, 1).freeRunStart, 29);
    // A full group reports 0 and 0.
    Group(pool, 0).usedMask = ~0u;
    UpdateGroupFreeRun(GuestPtr<PoolGroup>(pool->groups.Address()));
    EXPECT_EQ(Group(pool, 0).freeRunLength, 0);
    EXPECT_EQ(Group(pool, 0).freeRunStart, 0);
}

// Group records that lie on both sides of 0xE0000000 (whose host view has a
// gap there) are each found at their own guest address: a take fills group 0
// below the line, the next goes to group 1 just above it, and a give frees
// it there.
TEST_F(BlockPoolTest, GroupsOnBothSidesOfTheTopRangeAreFoundByAddress) {
    const uint32_t groups = 3;
    const uint32_t size = 24 + groups * (136 + kGroupBytes);
    const GuestAddress memory = 0xE0000000u - 24 - 136;
    GuestPtr<BlockPool> pool = PoolCreate(memory, size, kUnit, 0);
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->groups.Address() + 136, 0xE0000000u);
    auto a = Handle(), b = Handle();
    EXPECT_EQ(PoolAlloc(pool, 32 * kUnit, a), pool->data);
    EXPECT_EQ(Group(pool, 0).usedMask, ~0u);
    EXPECT_EQ(Group(pool, 0).freeRunLength, 0);
    EXPECT_EQ(PoolAlloc(pool, 3 * kUnit, b), pool->data + 32 * kUnit);
    EXPECT_EQ(Load32(0xE0000000u), 0x7u);  // group 1's used mask, at its guest address
    EXPECT_EQ(Group(pool, 1).freeRunLength, 29);
    EXPECT_EQ(Group(pool, 1).freeRunStart, 3);
    EXPECT_EQ(Group(pool, 1).ownerHandles[0], b.Address());
    EXPECT_EQ(Group(pool, 2).usedMask, 0u);
    EXPECT_EQ(PoolFree(pool, 3 * kUnit, b), 0);
    EXPECT_EQ(*b, 0u);
    EXPECT_EQ(Group(pool, 1).usedMask, 0u);
    EXPECT_EQ(Group(pool, 1).freeRunLength, 32);
}

TEST_F(BlockPoolTest, FreeClearsTheHandleAndTheRun) {
    GuestPtr<BlockPool> pool = Make(1);
    auto a = Handle(), b = Handle();
    PoolAlloc(pool, 2 * kUnit, a);
    PoolAlloc(pool, 3 * kUnit, b);
    EXPECT_EQ(PoolFree(pool, 2 * kUnit, a), 0);
    EXPECT_EQ(*a, 0u);
    EXPECT_EQ(Group(pool, 0).usedMask, 0x1Cu);
    EXPECT_EQ(Group(pool, 0).freeRunLength, 27);
    EXPECT_EQ(Group(pool, 0).freeRunStart, 5);
    EXPECT_EQ(Group(pool, 0).ownerHandles[0], 0u);
    // Refusals change nothing.
    EXPECT_EQ(PoolFree(pool, 33 * kUnit, b), -1);
    EXPECT_EQ(PoolFree(GuestPtr<BlockPool>(), kUnit, b), -1);
    EXPECT_EQ(PoolFree(pool, kUnit, GuestPtr<be<uint32_t>>()), -1);
    // A handle naming no unit of the pool is refused.
    auto stray = Handle();
    *stray = pool->data + 40 * kUnit;
    EXPECT_EQ(PoolFree(pool, kUnit, stray), -1);
    EXPECT_EQ(*b, pool->data + 2 * kUnit);
    EXPECT_EQ(Group(pool, 0).usedMask, 0x1Cu);
}

TEST_F(BlockPoolTest, CompactionMovesBlocksDownAndRewritesTheirHandles) {
    GuestPtr<BlockPool> pool = Make(1, kPoolCompactAfterFree);
    auto a = Handle(), b = Handle(), c = Handle();
    PoolAlloc(pool, kUnit, a);
    PoolAlloc(pool, 2 * kUnit, b);
    PoolAlloc(pool, kUnit, c);
    for (uint32_t i = 0; i < 2 * kUnit; ++i) Store8(*b + i, static_cast<uint8_t>(i * 7));
    Store32(*c, 0xC0FFEE00);
    EXPECT_EQ(PoolFree(pool, kUnit, a), 0);
    EXPECT_EQ(*b, pool->data);
    EXPECT_EQ(*c, pool->data + 2 * kUnit);
    for (uint32_t i = 0; i < 2 * kUnit; ++i) ASSERT_EQ(Load8(*b + i), static_cast<uint8_t>(i * 7)) << i;
    EXPECT_EQ(Load32(*c), 0xC0FFEE00u);
    EXPECT_EQ(Group(pool, 0).usedMask, 0x7u);
    EXPECT_EQ(Group(pool, 0).ownerHandles[0], b.Address());
    EXPECT_EQ(Group(pool, 0).ownerHandles[1], 0u);
    EXPECT_EQ(Group(pool, 0).ownerHandles[2], c.Address());
    EXPECT_EQ(Group(pool, 0).freeRunLength, 29);
    EXPECT_EQ(Group(pool, 0).freeRunStart, 3);
}

// Compaction as a unit-by-unit walk: each free unit from the bottom takes the
// next used unit above it (bytes, then owner word, then the owner's handle).
void CompactUnitByUnit(GuestPtr<BlockPool> pool, uint32_t g) {
    const uint32_t unit = pool->unitSize;
    PoolGroup& group = pool->groups[g];
    const GuestAddress base = pool->data + g * 32 * unit;
    uint32_t mask = group.usedMask;
    uint32_t cursor = 1;
    for (uint32_t v = 0; v < 32; ++v) {
        if ((mask >> v) & 1u) continue;
        if (cursor <= v) cursor = v + 1;
        if (cursor >= 32) break;
        uint32_t i = cursor;
        while (i < 32 && !((mask >> i) & 1u)) ++i;
        if (i >= 32) break;
        cursor = i;
        std::memmove(HostPtr(base + v * unit), HostPtr(base + i * unit), unit);
        const uint32_t owner = group.ownerHandles[i];
        group.ownerHandles[v] = owner;
        group.ownerHandles[i] = 0;
        if (owner != 0) Store32(owner, base + v * unit);
        mask = (mask | (1u << v)) & ~(1u << i);
    }
    group.usedMask = mask;
    UpdateGroupFreeRun(GuestPtr<PoolGroup>(pool->groups.Address() + g * 136));
}

// Compaction moves runs of units with one copy each, and must leave exactly
// what the unit-by-unit walk leaves: bytes, owner words, masks, free runs and
// handles, even when a handle word lies inside a unit that moves later.
TEST_F(BlockPoolTest, CompactionMatchesMovingUnitByUnit) {
    constexpr uint32_t kGroups = 2, kHandles = 16;
    const uint32_t size = 24 + kGroups * (136 + kGroupBytes);
    const GuestAddress memory = Alloc(size);
    const GuestAddress handles = Alloc(4 * kHandles);
    std::mt19937 rng(29);
    const uint32_t edgeMasks[] = {0u, ~0u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x1u, 0xAAAAAAAAu, 0x55555555u};
    for (int trial = 0; trial < 400; ++trial) {
        GuestPtr<BlockPool> pool = PoolCreate(memory, size, kUnit, kPoolCompactAfterFree);
        const uint32_t g = trial % kGroups;
        const GuestAddress groupData = pool->data + g * kGroupBytes;
        PoolGroup& group = pool->groups[g];
        group.usedMask = trial < 8 ? edgeMasks[trial] : static_cast<uint32_t>(rng());
        for (uint32_t i = 0; i < kGroupBytes; ++i) Store8(groupData + i, static_cast<uint8_t>(rng()));
        for (uint32_t i = 0; i < kHandles; ++i) Store32(handles + 4 * i, 0);
        for (uint32_t u = 0; u < 32; ++u) {
            // Owner words: none, a handle word outside the pool, or one inside
            // the group's own units (so that the order of moves shows).
            const uint32_t pick = rng() % 4;
            uint32_t owner = 0;
            if (pick == 1) owner = handles + 4 * (rng() % kHandles);
            if (pick == 2) owner = groupData + 4 * (rng() % (kGroupBytes / 4));
            group.ownerHandles[u] = owner;
        }
        UpdateGroupFreeRun(GuestPtr<PoolGroup>(pool->groups.Address() + g * 136));
        const std::vector<uint8_t> before(HostPtr(memory), HostPtr(memory) + size);
        const std::vector<uint8_t> handlesBefore(HostPtr(handles), HostPtr(handles) + 4 * kHandles);

        CompactUnitByUnit(pool, g);
        const std::vector<uint8_t> expected(HostPtr(memory), HostPtr(memory) + size);
        const std::vector<uint8_t> expectedHandles(HostPtr(handles), HostPtr(handles) + 4 * kHandles);

        std::memcpy(HostPtr(memory), before.data(), size);
        std::memcpy(HostPtr(handles), handlesBefore.data(), handlesBefore.size());
        CompactPoolGroup(pool, g);
        ASSERT_TRUE(std::memcmp(HostPtr(memory), expected.data(), size) == 0) << "trial " << trial;
        ASSERT_TRUE(std::memcmp(HostPtr(handles), expectedHandles.data(), expectedHandles.size()) == 0)
            << "trial " << trial;
    }
}

// The longest free run agrees with a plain scan over every unit.
TEST_F(BlockPoolTest, FreeRunsAgreeWithAPlainScan) {
    GuestPtr<BlockPool> pool = Make(1);
    std::mt19937 rng(39);
    for (int trial = 0; trial < 5000; ++trial) {
        // Mostly sparse or dense masks, so that long runs and many runs occur.
        uint32_t mask = static_cast<uint32_t>(rng());
        if (trial % 3 == 1) mask &= static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng());
        if (trial % 3 == 2) mask |= static_cast<uint32_t>(rng()) | static_cast<uint32_t>(rng());
        if (trial < 64) mask = trial < 32 ? (1u << trial) : ~(1u << (trial - 32));
        if (trial == 64 || trial == 65) mask = trial == 64 ? 0u : ~0u;  // wholly free, wholly used
        uint32_t best = 0, bestStart = 0, run = 0;
        for (uint32_t u = 0; u <= 32; ++u) {
            if (u < 32 && !((mask >> u) & 1u)) {
                ++run;
                continue;
            }
            if (run > best) best = run, bestStart = u - run;
            run = 0;
        }
        Group(pool, 0).usedMask = mask;
        UpdateGroupFreeRun(pool->groups);
        ASSERT_EQ(Group(pool, 0).freeRunLength, best) << std::hex << mask;
        ASSERT_EQ(Group(pool, 0).freeRunStart, bestStart) << std::hex << mask;
    }
}

// A unit size that is not a power of two divides; one that is shifts; both
// give the same units and blocks.
TEST_F(BlockPoolTest, UnitSizesThatAreNotAPowerOfTwoTakeTheSameUnits) {
    for (uint32_t unit : {64u, 100u, 48u}) {
        const uint32_t size = 24 + 136 + 32 * unit;
        GuestPtr<BlockPool> pool = PoolCreate(Alloc(size), size, unit, 0);
        ASSERT_TRUE(pool) << unit;
        auto a = Handle(), b = Handle(), c = Handle();
        EXPECT_EQ(PoolAlloc(pool, 2 * unit + 1, a), pool->data) << unit;
        EXPECT_EQ(PoolAlloc(pool, unit, b), pool->data + 3 * unit) << unit;
        EXPECT_EQ(PoolAlloc(pool, 1, c), pool->data + 4 * unit) << unit;
        EXPECT_EQ(Group(pool, 0).usedMask, 0x1Fu) << unit;
        EXPECT_EQ(PoolFree(pool, unit, b), 0) << unit;
        EXPECT_EQ(Group(pool, 0).usedMask, 0x17u) << unit;
        EXPECT_EQ(Group(pool, 0).ownerHandles[3], 0u) << unit;
        EXPECT_EQ(PoolFree(pool, 2 * unit + 1, a), 0) << unit;
        EXPECT_EQ(Group(pool, 0).usedMask, 0x10u) << unit;
        EXPECT_EQ(Group(pool, 0).freeRunLength, 27) << unit;
        EXPECT_EQ(Group(pool, 0).freeRunStart, 5) << unit;
    }
}

// Random takes and gives against a host model: blocks never overlap, every
// handle holds its block, and the pool's bytes agree with the model.
TEST_F(BlockPoolTest, ChurnAgreesWithAHostModel) {
    for (uint32_t flags : {0u, kPoolCompactAfterFree}) {
        constexpr uint32_t kGroups = 4, kOwners = 48;
        GuestPtr<BlockPool> pool = Make(kGroups, flags);
        std::vector<GuestPtr<be<uint32_t>>> handles;
        for (uint32_t i = 0; i < kOwners; ++i) handles.push_back(Handle());
        std::vector<uint32_t> sizes(kOwners, 0);
        std::mt19937 rng(7 + flags);
        for (int step = 0; step < 4000; ++step) {
            const uint32_t i = rng() % kOwners;
            if (sizes[i] == 0) {
                const uint32_t bytes = 1 + rng() % (6 * kUnit);
                if (PoolAlloc(pool, bytes, handles[i]) != 0) {
                    sizes[i] = bytes;
                    // The block's first byte names its owner.
                    Store8(*handles[i], static_cast<uint8_t>(i));
                }
            } else {
                ASSERT_EQ(PoolFree(pool, sizes[i], handles[i]), 0);
                sizes[i] = 0;
            }
            // The model: each live owner's units, none shared, mask and owner words agree.
            std::vector<int> owner(kGroups * 32, -1);
            for (uint32_t k = 0; k < kOwners; ++k) {
                if (sizes[k] == 0) continue;
                const uint32_t at = *handles[k];
                ASSERT_EQ(Load8(at), static_cast<uint8_t>(k)) << step;
                const uint32_t unit = (at - pool->data) / kUnit, n = (sizes[k] + kUnit - 1) / kUnit;
                ASSERT_EQ(unit / 32, (unit + n - 1) / 32) << "a block crosses a group";
                EXPECT_EQ(Group(pool, unit / 32).ownerHandles[unit % 32], handles[k].Address());
                for (uint32_t u = unit; u < unit + n; ++u) {
                    ASSERT_EQ(owner[u], -1) << "overlap at step " << step;
                    owner[u] = static_cast<int>(k);
                }
            }
            for (uint32_t g = 0; g < kGroups; ++g) {
                uint32_t mask = 0;
                for (uint32_t u = 0; u < 32; ++u)
                    if (owner[g * 32 + u] >= 0) mask |= 1u << u;
                ASSERT_EQ(Group(pool, g).usedMask, mask) << step;
            }
        }
    }
}

}  // namespace
}  // namespace game::fight
