// Front-end file loads read frame by frame through real file-load tasks from
// an archive the tests build: the five-slot cache filling, keeping and
// replacing a set's members, a running load cancelled for its slot, and a
// member too large for its room refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/file_read_fixture.h"
#include "game/render/view_records.h"

namespace game::frontend::testing {
namespace {

using namespace game::platform;

constexpr GuestAddress kWork = 0x40000000;  // the cache spans 5.3 MB
constexpr uint32_t kMembers = 220;

// Member m of the front-end archive: a size and pattern of its own.
std::vector<uint8_t> Member(uint32_t m) {
    return files_test::FileReadTest::Pattern(0x1800 + 0x100 * (m % 16), uint8_t(m));
}

class FileLoadingArchiveTest : public files_test::FileReadTest {
protected:
    FileLoadingArchiveTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 32 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 32);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(kRootPathTable, Str("data"));
        GuestAddress view = Alloc(5040);  // the view pass file-load tasks run in
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        owner_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        owner_->descriptor = framework::kGenericTaskDescriptorAddress;
        Store32(kFrontEndWorkAreaWord, kWork);
        for (uint32_t j = 0; j < kFileCacheSlots; ++j) Store32(kWork + kFileCacheFiles + 4 * j, 0xFFFFFFFFu);
        Store32(0x82557B68, Str("frontend"));
        Store32(0x82557B6C, 0);
    }

    // The main archive holds five archives; the third (archive 3) is the
    // front end's.
    void Mount(std::vector<std::vector<uint8_t>> frontEnd) {
        std::vector<std::vector<uint8_t>> inner;
        for (int i = 0; i < 5; ++i) inner.push_back(files_test::BuildArchive({Pattern(100, uint8_t(i))}).bytes);
        inner[2] = files_test::BuildArchive(frontEnd).bytes;
        MakeFile("data/MAIN.ARC", files_test::BuildArchive(inner).bytes);
        Store32(kMountTable + 0, 0);
        Store32(kMountTable + 4, Str("MAIN.ARC"));
        Store32(kMountTable + 8, 0);
        for (int n = 1; n <= 5; ++n) {
            Store32(kMountTable + 12 * n, 0);
            Store32(kMountTable + 12 * n + 4, 1);
            Store32(kMountTable + 12 * n + 8, 0);
        }
        Store32(kMountTable + 12 * 6 + 4, 0);
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) Frame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void MountStandard() {
        std::vector<std::vector<uint8_t>> m;
        for (uint32_t i = 0; i < kMembers; ++i) m.push_back(Member(i));
        Mount(std::move(m));
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        PumpArchiveRequests();
        WaitForWorkerIdle();
    }
    // Frames until `done`, at most `limit`; -1 when it never held.
    template <typename Done>
    int FramesUntil(Done done, int limit = 300) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame();
        }
        return done() ? limit : -1;
    }
    // The calls as the owning task makes them: its load tasks are its children.
    void LoadSet(int32_t set) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(owner_);
        LoadFrontEndFileSet(set);
    }
    void SetMembers(int32_t set, std::vector<int8_t> extra) {
        for (uint32_t k = 0; k < 4; ++k)
            Store8(kMenuItemTable + kFileSetRecordSize * set + 16 + k, static_cast<uint8_t>(extra[k]));
    }
    int32_t SlotFile(uint32_t j) { return static_cast<int32_t>(Load32(kWork + kFileCacheFiles + 4 * j)); }
    uint32_t SlotDone(uint32_t j) { return Load32(kWork + kFileCacheCompletions + 16 * j + 8); }
    GuestAddress SlotData(uint32_t j) { return kWork + kFileCacheSlotBytes * (j + 1); }
    bool AllDone(uint32_t slots) {
        for (uint32_t j = 0; j < slots; ++j)
            if (SlotDone(j) != 1) return false;
        return true;
    }
    // Slot j holds set file f whole.
    void ExpectSlotHolds(uint32_t j, int32_t f) {
        SCOPED_TRACE(j);
        EXPECT_EQ(SlotFile(j), f);
        const std::vector<uint8_t> want = Member(static_cast<uint32_t>(f + kFrontEndFileBase));
        EXPECT_EQ(Bytes(SlotData(j), static_cast<uint32_t>(want.size())), want);
    }
    uint32_t Children() { return owner_->childCount; }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> owner_;
};

TEST_F(FileLoadingArchiveTest, SetsFillKeepAndReplaceTheirSlotsFrameByFrame) {
    MountStandard();
    // All four extra bytes -1: only file s + 208 loads, into slot 0.
    SetMembers(4, {-1, -1, -1, -1});
    LoadSet(4);
    EXPECT_EQ(Children(), 1u);
    EXPECT_EQ(SlotDone(0), 0u);
    const int frames = FramesUntil([&] { return SlotDone(0) == 1; });
    ASSERT_NE(frames, -1);
    EXPECT_GT(frames, 1) << "the read takes frames";
    ExpectSlotHolds(0, 4);
    for (uint32_t j = 1; j < 5; ++j) EXPECT_EQ(SlotFile(j), -1);
    EXPECT_EQ(FramesUntil([&] { return Children() == 0; }), 0) << "the finished load task has ended";

    // Set 1 = {1, 2, 3, 5, 6} fills the five slots; 1 takes slot 0 (file 4 is
    // no member) over the finished load.
    SetMembers(1, {2, 3, 5, 6});
    LoadSet(1);
    EXPECT_EQ(Children(), 5u);
    ASSERT_NE(FramesUntil([&] { return AllDone(5); }), -1);
    const int32_t want[5] = {1, 2, 3, 5, 6};
    for (uint32_t j = 0; j < 5; ++j) ExpectSlotHolds(j, want[j]);
    EXPECT_EQ(FramesUntil([&] { return Children() == 0; }), 0);

    // Loading set 1 again changes nothing: no load, no completion cleared.
    LoadSet(1);
    EXPECT_EQ(Children(), 0u);
    EXPECT_TRUE(AllDone(5));

    // Set 2 = {2, 1, 3, 5, 7}: 7 takes slot 4 (file 6 is no member).
    SetMembers(2, {1, 3, 5, 7});
    LoadSet(2);
    EXPECT_EQ(Children(), 1u);
    ASSERT_NE(FramesUntil([&] { return AllDone(5); }), -1);
    const int32_t after[5] = {1, 2, 3, 5, 7};
    for (uint32_t j = 0; j < 5; ++j) ExpectSlotHolds(j, after[j]);
}

TEST_F(FileLoadingArchiveTest, ALoadStillRunningInANeededSlotIsCancelled) {
    MountStandard();
    SetMembers(4, {-1, -1, -1, -1});
    LoadSet(4);
    Frame();
    ASSERT_EQ(SlotDone(0), 0u) << "file 4 still loading";
    // Set 1 needs slot 0: file 4's load is ended, file 1's takes its place.
    SetMembers(1, {2, 3, 5, 6});
    LoadSet(1);
    ASSERT_NE(FramesUntil([&] { return AllDone(5) && Children() == 0; }), -1);
    const int32_t want[5] = {1, 2, 3, 5, 6};
    for (uint32_t j = 0; j < 5; ++j) ExpectSlotHolds(j, want[j]);
    for (int n = 0; n < 10; ++n) Frame();
    ExpectSlotHolds(0, 1);
}

// A member is read whole into its slot: one larger than the room left at its
// destination is refused before any read; one that just fits is read.
TEST_F(FileLoadingArchiveTest, AMemberLargerThanItsRoomIsRefused) {
    std::vector<std::vector<uint8_t>> m;
    for (uint32_t i = 0; i < kMembers; ++i) m.push_back(Member(i));
    m[210] = Pattern(kFileCacheSlotBytes + 1, 3);
    m[211] = Pattern(kFileCacheSlotBytes, 4);
    m[212] = Pattern(kFileCacheSlotBytes - 0x1000 + 0x800, 5);
    Mount(std::move(m));
    const std::vector<uint8_t> guard = Pattern(0x100, 0xEE);
    for (uint32_t j = 0; j < 5; ++j) std::memcpy(HostPtr(SlotData(j)), guard.data(), guard.size());

    struct Case {
        int32_t file;
        GuestAddress destination;
        uint32_t slot;  // the completion record used
        bool refused;
    } cases[] = {
        {210, SlotData(0), 0, true},           // one byte over a whole slot
        {211, SlotData(1), 1, false},          // exactly a slot
        {212, SlotData(2) + 0x1000, 2, true},  // over the room left after 0x1000
        {210, SlotData(3), 3, true},
    };
    framework::SchedulerContextSave save;
    framework::MakeTaskCurrent(owner_);
    for (const Case& c : cases) {
        const GuestAddress completion = kWork + kFileCacheCompletions + 16 * c.slot;
        const GuestAddress handle = kWork + kFileCacheHandles + 8 * c.slot;
        LoadFrontEndFile(c.file, c.destination, completion, handle);
    }
    EXPECT_EQ(Children(), 1u) << "only the member that fits is read";
    ASSERT_NE(FramesUntil([&] { return SlotDone(1) == 1 && Children() == 0; }), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SlotDone(c.slot), c.refused ? 0xFFFFFFFFu : 1u);
    }
    EXPECT_EQ(Bytes(SlotData(1), kFileCacheSlotBytes), Pattern(kFileCacheSlotBytes, 4));
    // Nothing written past the fitting member's slot, nor by the refused ones.
    for (uint32_t j : {0u, 2u, 3u, 4u}) EXPECT_EQ(Bytes(SlotData(j), 0x100), guard) << j;
    EXPECT_EQ(Bytes(SlotData(2) + 0x1000, 4), std::vector<uint8_t>(4, 0));
}

}  // namespace
}  // namespace game::frontend::testing
