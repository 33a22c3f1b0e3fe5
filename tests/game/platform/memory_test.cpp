#include <atomic>
#include <thread>
#include <vector>

#include "game/platform/memory.h"
#include "standins/crt/exception.h"
#include "standins/crt/heap.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace memory_test {

// Replacement allocator and release routines installed through the hook words.
std::vector<std::pair<uint32_t, uint32_t>> g_hookAllocations;
std::vector<GuestAddress> g_hookReleases;
GuestAddress g_hookResult = 0;

GuestAddress RecordingAllocationHook(uint32_t size, uint32_t alignment) {
    g_hookAllocations.emplace_back(size, alignment);
    return g_hookResult;
}
GUEST_ROUTINE(RecordingAllocationHook);

void RecordingFreeHook(GuestAddress block) { g_hookReleases.push_back(block); }
GUEST_ROUTINE(RecordingFreeHook);

}  // namespace memory_test

using namespace memory_test;

class OperatorNewTest : public GuestTest {
protected:
    OperatorNewTest() {
        g_hookAllocations.clear();
        g_hookReleases.clear();
        g_hookResult = 0;
    }
    ~OperatorNewTest() override { crt::SetHeapLimitForTesting(0); }
};

TEST_F(OperatorNewTest, ZeroSizeGivesDistinctAlignedBlocks) {
    GuestAddress a = OperatorNew(0);
    GuestAddress b = OperatorNew(0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(b % 16, 0u);
    uint32_t before = crt::GetHeapStats().blocksInUse;
    OperatorDelete(a);
    OperatorDelete(b);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, before - 2);
}

TEST_F(OperatorNewTest, BlocksLieInTheHeapRangeAndDoNotOverlap) {
    std::vector<GuestAddress> blocks;
    for (uint32_t size : {1u, 15u, 16u, 17u, 100u, 1000u, 5000u, 70000u, 1u << 20}) {
        GuestAddress block = OperatorNew(size);
        EXPECT_GE(block, crt::kHeapBase);
        EXPECT_LE(uint64_t{block} + size, crt::kHeapEnd);
        std::memset(HostPtr(block), static_cast<int>(blocks.size() + 1), size);
        blocks.push_back(block);
    }
    uint32_t index = 1;
    for (uint32_t size : {1u, 15u, 16u, 17u, 100u, 1000u, 5000u, 70000u, 1u << 20}) {
        const uint8_t* p = HostPtr(blocks[index - 1]);
        EXPECT_EQ(p[0], index);
        EXPECT_EQ(p[size - 1], index) << size;
        ++index;
    }
    for (GuestAddress block : blocks) OperatorDelete(block);
}

TEST_F(OperatorNewTest, AlignmentRules) {
    struct Case {
        uint32_t alignment;
        uint32_t expectAligned;  // 0: must throw
    };
    const Case cases[] = {{0, 4},   {1, 4},       {2, 4},  {4, 4}, {8, 8},          {16, 16},
                          {64, 64}, {4096, 4096}, {12, 0}, {3, 0}, {0x80000001u, 0}};
    for (const Case& c : cases) {
        if (c.expectAligned == 0) {
            EXPECT_THROW(OperatorNewAligned(32, c.alignment), crt::BadAllocation) << c.alignment;
            continue;
        }
        GuestAddress block = OperatorNewAligned(32, c.alignment);
        EXPECT_EQ(block % c.expectAligned, 0u) << c.alignment;
        OperatorDelete(block);
    }
}

TEST_F(OperatorNewTest, SizesThatOverflowThrow) {
    EXPECT_THROW(OperatorNew(0xFFFFFFF0u), crt::BadAllocation);  // size + 16 + 3 overflows
    EXPECT_THROW(OperatorNew(0xFFFFFFFFu), crt::BadAllocation);  // the callers' "count too large"
    EXPECT_THROW(OperatorNewAligned(0xFFFFFFFFu - 4096, 4096), crt::BadAllocation);
    EXPECT_THROW(OperatorNew(0x7F000000u), crt::BadAllocation);  // larger than the heap
}

TEST_F(OperatorNewTest, ExhaustionThrowsAndFreeingMakesRoomAgain) {
    crt::SetHeapLimitForTesting(crt::kHeapBase + 0x00400000);  // about 4 MiB
    std::vector<GuestAddress> blocks;
    try {
        for (int i = 0; i < 100; ++i) blocks.push_back(OperatorNew(0x10000));
        FAIL() << "the heap never ran out";
    } catch (const crt::BadAllocation& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_GT(blocks.size(), 10u);
    for (GuestAddress block : blocks) OperatorDelete(block);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 0u);
    // Everything came back: one block of nearly the whole space fits.
    GuestAddress big = OperatorNew(0x00300000);
    EXPECT_NE(big, 0u);
    OperatorDelete(big);
}

TEST_F(OperatorNewTest, DeleteOfNullDoesNothing) {
    crt::HeapStats before = crt::GetHeapStats();
    OperatorDelete(0);
    crt::HeapStats after = crt::GetHeapStats();
    EXPECT_EQ(after.blocksInUse, before.blocksInUse);
    EXPECT_EQ(after.invalidFrees, before.invalidFrees);
}

TEST_F(OperatorNewTest, AllocationHookReceivesSizeAndAlignment) {
    g_hookResult = Alloc(64);
    Store32(kAllocationHook, GUEST_ADDRESS_OF(RecordingAllocationHook));
    EXPECT_EQ(OperatorNew(40), g_hookResult);
    EXPECT_EQ(OperatorNewAligned(8, 128), g_hookResult);
    ASSERT_EQ(g_hookAllocations.size(), 2u);
    EXPECT_EQ(g_hookAllocations[0], std::make_pair(40u, 16u));
    EXPECT_EQ(g_hookAllocations[1], std::make_pair(8u, 128u));
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 0u);
}

TEST_F(OperatorNewTest, HookReturningZeroThrows) {
    Store32(kAllocationHook, GUEST_ADDRESS_OF(RecordingAllocationHook));
    EXPECT_THROW(OperatorNew(16), crt::BadAllocation);
}

TEST_F(OperatorNewTest, FreeHookAloneGetsHeapBlocksAndNull) {
    GuestAddress block = OperatorNew(24);
    Store32(kFreeHook, GUEST_ADDRESS_OF(RecordingFreeHook));
    OperatorDelete(block);
    OperatorDelete(0);
    ASSERT_EQ(g_hookReleases.size(), 2u);
    EXPECT_EQ(g_hookReleases[0], block);
    EXPECT_EQ(g_hookReleases[1], 0u);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 1u);  // the heap never saw the release
}

TEST_F(OperatorNewTest, ReachableByGuestAddress) {
    GuestAddress block = CallGuest<GuestAddress>(0x822C80D0, 48u);
    EXPECT_EQ(block % 16, 0u);
    GuestAddress aligned = CallGuest<GuestAddress>(0x822C80C8, 48u, 256u);
    EXPECT_EQ(aligned % 256, 0u);
    CallGuest<void>(0x822C80A8, block);
    CallGuest<void>(0x822C80A8, aligned);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 0u);
}

TEST_F(OperatorNewTest, ManyThreadsAllocateAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<GuestAddress> mine;
            for (int i = 0; i < kRounds; ++i) {
                uint32_t size = 8 + ((i * 37 + t * 11) % 3000);
                GuestAddress block = OperatorNew(size);
                std::memset(HostPtr(block), t + 1, size);
                mine.push_back(block);
                if (i % 3 == 2) {
                    GuestAddress old = mine[mine.size() - 2];
                    if (*HostPtr(old) != t + 1) failures++;
                    OperatorDelete(old);
                    mine.erase(mine.end() - 2);
                }
            }
            for (GuestAddress block : mine) {
                if (*HostPtr(block) != t + 1) failures++;
                OperatorDelete(block);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 0u);
}
