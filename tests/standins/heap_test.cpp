#include <algorithm>
#include <vector>

#include "standins/crt/heap.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;

class GuestHeapTest : public GuestTest {
protected:
    ~GuestHeapTest() override {
        crt::SetHeapLimitForTesting(0);
        crt::SetHeapFillByte(-1);
    }
};

TEST_F(GuestHeapTest, FreshMemoryIsAFreshHeap) {
    crt::HeapStats stats = crt::GetHeapStats();
    EXPECT_EQ(stats.blocksInUse, 0u);
    EXPECT_EQ(stats.bytesInUse, 0u);
    GuestAddress block = crt::HeapAlloc(10);
    EXPECT_EQ(block % 8, 0u);
    EXPECT_GE(crt::HeapBlockSize(block), 10u);
    crt::HeapFree(block);
}

TEST_F(GuestHeapTest, FreedBlocksAreReused) {
    GuestAddress small = crt::HeapAlloc(40);
    crt::HeapFree(small);
    EXPECT_EQ(crt::HeapAlloc(40), small);
    GuestAddress a = crt::HeapAlloc(5000);
    GuestAddress b = crt::HeapAlloc(5000);
    GuestAddress guard = crt::HeapAlloc(16);
    crt::HeapFree(a);
    crt::HeapFree(b);
    // The two neighbours merged: a block of both sizes fits where they were.
    uint32_t topBefore = crt::GetHeapStats().top;
    EXPECT_EQ(crt::HeapAlloc(9000), a);
    EXPECT_EQ(crt::GetHeapStats().top, topBefore);
    crt::HeapFree(guard);
}

TEST_F(GuestHeapTest, BlocksFromTheTopPassOverFreedChunks) {
    // A freed small chunk and a freed large one, each of the size asked for.
    GuestAddress small = crt::HeapAlloc(40);
    GuestAddress large = crt::HeapAlloc(5000);
    GuestAddress guard = crt::HeapAlloc(16);
    crt::HeapFree(small);
    crt::HeapFree(large);
    for (uint32_t size : {40u, 5000u}) {
        const uint32_t top = crt::GetHeapStats().top;
        GuestAddress block = crt::HeapAllocFromTop(size);
        EXPECT_EQ(block, top + 8) << size;
        EXPECT_GE(crt::HeapBlockSize(block), size);
        EXPECT_GT(crt::GetHeapStats().top, block);
    }
    // The freed chunks still serve the ordinary allocation.
    EXPECT_EQ(crt::HeapAlloc(40), small);
    EXPECT_EQ(crt::HeapAlloc(5000), large);
    // A block beyond what the top holds is refused, the top unmoved.
    crt::SetHeapLimitForTesting(crt::GetHeapStats().top + 4096);
    const uint32_t top = crt::GetHeapStats().top;
    EXPECT_EQ(crt::HeapAllocFromTop(8192), 0u);
    EXPECT_EQ(crt::GetHeapStats().top, top);
    crt::HeapFree(guard);
}

TEST_F(GuestHeapTest, BadFreesAreCountedAndIgnored) {
    GuestAddress block = crt::HeapAlloc(64);
    GuestAddress keep = crt::HeapAlloc(64);
    Store32(keep, 0x11223344);
    crt::HeapFree(block);
    struct Case {
        const char* what;
        GuestAddress address;
    };
    const Case cases[] = {
        {"double free", block},         {"inside a block", keep + 16},       {"below the heap", 0x00001000},
        {"above the heap", 0x09000000}, {"past the top", crt::kHeapEnd - 8},
    };
    uint32_t invalid = crt::GetHeapStats().invalidFrees;
    for (const Case& c : cases) {
        crt::HeapFree(c.address);
        EXPECT_EQ(crt::GetHeapStats().invalidFrees, ++invalid) << c.what;
    }
    crt::AlignedFree(0x00000010);  // below the heap: its header word is never read
    EXPECT_EQ(crt::GetHeapStats().invalidFrees, ++invalid);
    EXPECT_EQ(Load32(keep), 0x11223344u);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, 1u);
}

// Large blocks merge with free neighbours and with the top; a second free of
// a merged block must still be refused, or the heap would hand out overlaps.
TEST_F(GuestHeapTest, DoubleFreeOfAMergedBlockIsRefused) {
    for (bool mergeIntoTop : {false, true}) {
        GuestAddress a = crt::HeapAlloc(5000);
        GuestAddress b = crt::HeapAlloc(5000);
        GuestAddress guard = mergeIntoTop ? 0 : crt::HeapAlloc(16);
        crt::HeapFree(a);
        crt::HeapFree(b);  // joins a (or, with a, the top)
        uint32_t invalid = crt::GetHeapStats().invalidFrees;
        crt::HeapFree(b);
        EXPECT_EQ(crt::GetHeapStats().invalidFrees, invalid + 1) << mergeIntoTop;
        GuestAddress x = crt::HeapAlloc(9000);
        GuestAddress y = crt::HeapAlloc(5000);
        EXPECT_TRUE(y >= x + 9000 || y + 5000 <= x) << "overlapping blocks " << mergeIntoTop;
        crt::HeapFree(x);
        crt::HeapFree(y);
        crt::HeapFree(guard);
        EXPECT_EQ(crt::GetHeapStats().blocksInUse, 0u);
    }
}

TEST_F(GuestHeapTest, CachedSmallBlocksServeALargeRequestWhenTheHeapIsFull) {
    crt::SetHeapLimitForTesting(crt::kHeapBase + 0x00100000);
    std::vector<GuestAddress> blocks;
    for (GuestAddress b; (b = crt::HeapAlloc(100)) != 0;) blocks.push_back(b);
    EXPECT_EQ(crt::HeapAlloc(0x8000), 0u);
    for (GuestAddress b : blocks) crt::HeapFree(b);
    GuestAddress big = crt::HeapAlloc(0x80000);
    EXPECT_NE(big, 0u);
    crt::HeapFree(big);
    EXPECT_EQ(crt::GetHeapStats().bytesInUse, 0u);
}

TEST_F(GuestHeapTest, AlignedBlocksRecordTheirUnderlyingBlock) {
    GuestAddress aligned = crt::AlignedMalloc(100, 256);
    ASSERT_NE(aligned, 0u);
    EXPECT_EQ(aligned % 256, 0u);
    GuestAddress raw = Load32(aligned - 4);
    EXPECT_GE(crt::HeapBlockSize(raw), 100u + 256 + 3);
    EXPECT_LE(aligned + 100, raw + crt::HeapBlockSize(raw));
    crt::AlignedFree(aligned);
    EXPECT_EQ(crt::HeapBlockSize(raw), 0u);
    EXPECT_EQ(crt::AlignedMalloc(16, 24), 0u);
    EXPECT_EQ(crt::AlignedMalloc(0xFFFFFFFFu - 18, 16), 0u);
}

TEST_F(GuestHeapTest, BlocksAreFilledWhenAskedAndObjectsStillZeroed) {
    crt::SetHeapFillByte(0x5A);
    const GuestAddress block = crt::HeapAlloc(40);
    const GuestAddress object = crt::HeapAllocObject(0x82001234, 16);
    crt::SetHeapFillByte(-1);
    for (uint32_t at = 0; at < 40; ++at) ASSERT_EQ(Load8(block + at), 0x5A) << at;
    EXPECT_EQ(Load32(object), 0x82001234u);
    EXPECT_EQ(Load32(object + 12), 0u);
    // Off again: a reused block keeps what it held (past the free list's link word).
    Store8(block + 20, 7);
    crt::HeapFree(block);
    EXPECT_EQ(crt::HeapAlloc(40), block);
    EXPECT_EQ(Load8(block + 20), 7);
    EXPECT_EQ(Load8(block + 21), 0x5A);
}

TEST_F(GuestHeapTest, TheWalkVisitsTheLiveBlocksInAddressOrder) {
    std::vector<GuestAddress> made;
    for (uint32_t size : {24u, 5000u, 16u, 2000u}) made.push_back(crt::HeapAlloc(size));
    crt::HeapFree(made[1]);
    const GuestAddress aligned = crt::AlignedMalloc(100, 64);
    std::vector<std::pair<GuestAddress, uint32_t>> seen;
    crt::ForEachLiveBlock([&](GuestAddress b, uint32_t size) { seen.push_back({b, size}); });
    std::vector<GuestAddress> expected = {made[0], made[2], made[3], Load32(aligned - 4)};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i]) << i;
        EXPECT_EQ(seen[i].second, crt::HeapBlockSize(expected[i])) << i;
    }
}
