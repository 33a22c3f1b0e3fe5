// Front-end file loading: the load call, the five-slot cache, the checked
// offset-table lookup and the two fix-ups of loaded tables.
#include <vector>

#include "game/framework/file_load_task.h"
#include "game/frontend/pages/file_loading.h"
#include "page_layer_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class FileLoadingTest : public PageLayerTest {
protected:
    FileLoadingTest() {
        work_ = 0x40000000;  // a work area of its own: the cache spans 5.3 MB
        Store32(kFrontEndWorkAreaWord, work_);
        for (uint32_t j = 0; j < kFileCacheSlots; ++j) Store32(work_ + kFileCacheFiles + 4 * j, 0xFFFFFFFFu);
        Store32(0x82557B68, 0x4C424C31u);
        Store32(0x82557B6C, 0x0E0E0E0Eu);
        size_.Returns(0x1000);
        spawn_.Invokes([](int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, uint32_t,
                          int32_t, int32_t, uint32_t) {});
    }
    void SetMembers(int32_t set, std::vector<int8_t> extra) {
        for (uint32_t k = 0; k < 4; ++k)
            Store8(kFileSetTable + kFileSetRecordSize * set + 16 + k, static_cast<uint8_t>(extra[k]));
    }
    int32_t SlotFile(uint32_t j) { return static_cast<int32_t>(Load32(work_ + kFileCacheFiles + 4 * j)); }
    GuestAddress work_ = 0;
    FakeRoutine<uint32_t(int32_t, int32_t)> size_{&framework::GetLoadEntrySize};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, uint32_t, int32_t,
                     int32_t, uint32_t)>
        spawn_{&framework::SpawnFileLoadTask};
    FakeRoutine<int32_t(uint64_t)> end_{&framework::RequestFileLoadEnd};
};

TEST_F(FileLoadingTest, LoadStartsAnArchiveThreeTask) {
    const GuestAddress completion = Alloc(16), handle = Alloc(8);
    Store32(completion + 8, 5);
    LoadFrontEndFile(212, work_ + kFileCacheSlotBytes, completion, handle);
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(spawn_.calls()[0], std::make_tuple(0x4C424C31, 3, 212, work_ + kFileCacheSlotBytes, completion, handle, 2,
                                                 2u, 0, 0, 0x0E0E0E0Eu));
    EXPECT_EQ(Load32(completion + 8), 0u);
}

// Mended: the member was read whole into its slot whatever its size.
TEST_F(FileLoadingTest, AMemberLargerThanItsRoomIsRefused) {
    const GuestAddress completion = Alloc(16);
    struct Case {
        uint32_t offset, size;
        bool refused;
    } cases[] = {
        {kFileCacheSlotBytes * 2, kFileCacheSlotBytes, false},
        {kFileCacheSlotBytes * 2, kFileCacheSlotBytes + 0x800, true},
        {kFileCacheSlotBytes * 2 + 0x100, kFileCacheSlotBytes, true},
        {0x1000, kFileCacheSlotBytes - 0x1000, false},
        {0x1000, kFileCacheSlotBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        size_.Returns(c.size);
        const size_t before = spawn_.callCount();
        LoadFrontEndFile(210, work_ + c.offset, completion, 0);
        EXPECT_EQ(spawn_.callCount() - before, c.refused ? 0u : 1u);
        EXPECT_EQ(Load32(completion + 8), c.refused ? 0xFFFFFFFFu : 0u);
    }
}

TEST_F(FileLoadingTest, TheCacheKeepsASetResident) {
    SetMembers(4, {-1, -1, -1, -1});
    LoadFrontEndFileSet(4);
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(spawn_.calls()[0]), 212) << "only file s + 208";
    EXPECT_EQ(SlotFile(0), 4);

    SetMembers(1, {2, 3, 5, 6});
    LoadFrontEndFileSet(1);  // slot 0 holds 4, not a member, still loading
    EXPECT_EQ(end_.callCount(), 1u) << "the load still running in slot 0 is cancelled";
    const int32_t want[5] = {1, 2, 3, 5, 6};
    for (uint32_t j = 0; j < 5; ++j) EXPECT_EQ(SlotFile(j), want[j]);
    const size_t loads = spawn_.callCount();
    LoadFrontEndFileSet(1);
    EXPECT_EQ(spawn_.callCount(), loads) << "all five resident: nothing changes";

    // Set 2 = {2, 1, 3, 5, 7}: 7 takes slot 4 (file 6 is no member); that
    // load finished, so it is overwritten without a cancel.
    SetMembers(2, {1, 3, 5, 7});
    Store32(work_ + kFileCacheCompletions + 16 * 4 + 8, 1);
    LoadFrontEndFileSet(2);
    EXPECT_EQ(SlotFile(4), 7);
    EXPECT_EQ(std::get<3>(spawn_.calls().back()), work_ + 5 * kFileCacheSlotBytes);
    EXPECT_EQ(std::get<2>(spawn_.calls().back()), 7 + 208);
    EXPECT_EQ(end_.callCount(), 1u);
}

TEST_F(FileLoadingTest, CheckedBlockEntries) {
    const GuestAddress table = Alloc(32);
    const uint32_t le[] = {2, 12, 20};
    for (uint32_t i = 0; i < 3; ++i) Store32(table + 4 * i, __builtin_bswap32(le[i]));
    EXPECT_EQ(GetCheckedBlockEntry(table, 0), table + 12);
    EXPECT_EQ(GetCheckedBlockEntry(table, 1), table + 20);
    // Mended: the console ended the process for index 2 and missed -1.
    EXPECT_EQ(GetCheckedBlockEntry(table, 2), 0u);
    EXPECT_EQ(GetCheckedBlockEntry(table, -1), 0u);
    EXPECT_EQ(GetCheckedBlockEntryWithin(table, 1, 20), 0u) << "the entry points past the size";
    EXPECT_EQ(GetCheckedBlockEntryWithin(table, 1, 10), 0u) << "the offset word lies past the size";
    EXPECT_EQ(GetCheckedBlockEntryWithin(table, 1, 21), table + 20);
    EXPECT_EQ(GetCheckedBlockEntryWithin(table, 0, 3), 0u);
}

TEST_F(FileLoadingTest, TheRecordTableIsConvertedOnce) {
    const GuestAddress file = Alloc(kRecordTableBytes + 16);
    for (uint32_t i = 0; i < kRecordTableBytes; ++i) Store8(file + i, static_cast<uint8_t>(i * 7 + 3));
    std::vector<uint8_t> original(HostPtr(file), HostPtr(file) + kRecordTableBytes);
    GuestPtr<RecordTableDescriptor> d(Alloc(sizeof(RecordTableDescriptor)));

    FixUpRecordTableFile(d, file, 0x1234, kRecordTableBytes - 1);
    EXPECT_EQ(d->file, 0u);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), HostPtr(file))) << "a short file is left alone";

    FixUpRecordTableFile(d, file, 0x1234, kRecordTableBytes);
    EXPECT_EQ(d->value, 0x1234u);
    EXPECT_EQ(d->file, file);
    EXPECT_EQ(d->records, file + 20);
    auto le32 = [&](uint32_t at) {
        return uint32_t(original[at]) | uint32_t(original[at + 1]) << 8 | uint32_t(original[at + 2]) << 16 |
               uint32_t(original[at + 3]) << 24;
    };
    EXPECT_EQ(Load32(file + 4), le32(4));
    EXPECT_EQ(Load16(file + 10), uint16_t(original[10] | original[11] << 8));
    EXPECT_EQ(Load8(file + 8), original[8]);
    const uint32_t last = 20 + 251 * 64;
    EXPECT_EQ(Load32(file + last + 60), le32(last + 60));
    EXPECT_EQ(Load32(file + last), le32(last));
    EXPECT_EQ(Load8(file + last + 48), original[last + 48]);
    const uint32_t once = Load32(file + 24);
    FixUpRecordTableFile(d, file, 0x1234, kRecordTableBytes);
    EXPECT_EQ(Load32(file + 24), once);
}

TEST_F(FileLoadingTest, EntryGroups) {
    GuestPtr<EntryGroupIndex> index(Alloc(sizeof(EntryGroupIndex)));
    const GuestAddress list = Alloc(12 * 40);
    for (uint32_t e = 0; e < 40; ++e) Store16(list + 12 * e, 1);
    Store16(list, 0xFFFF);           // group 0 is empty
    Store16(list + 12 * 3, 0xFFFF);  // group 1: entries 1, 2
    for (uint32_t g = 2; g < 16; ++g) Store16(list + 12 * (2 + 2 * g), 0xFFFF);
    IndexEntryGroups(index, list, 40);
    EXPECT_EQ(index->limit, 40u) << "kept for the walks over the groups";
    EXPECT_EQ(index->source, list);
    EXPECT_EQ(index->groupStart[0], 0u);
    EXPECT_EQ(index->groupStart[1], 1u);
    EXPECT_EQ(index->groupStart[2], 4u);
    EXPECT_EQ(index->groupStart[15], 31u);
    // The limit: groups not ended by entry 10 start there.
    IndexEntryGroups(index, list, 10);
    EXPECT_EQ(index->groupStart[3], 7u);
    EXPECT_EQ(index->groupStart[4], 9u);
    EXPECT_EQ(index->groupStart[5], 10u);
    EXPECT_EQ(index->groupStart[15], 10u);
}

}  // namespace
}  // namespace game::frontend::testing
