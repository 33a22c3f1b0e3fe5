// The start menu and the hub frame by frame through the task runner: the
// start menu from its creation to its end routine, and long runs of menu and
// hub frames that allocate nothing, neither through the game's allocation
// hook nor on the host.
#include <atomic>

#include <gtest/gtest.h>

#include "game/fight/tasks/match_support.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/flow/memory_modes.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/screens.h"
#include "game/frontend/select_resident.h"
#include "game/input/pad_state.h"
#include "game/online/screens/online_screens.h"
#include "game/platform/archive.h"
#include "game/platform/archive_builder.h"
#include "game/platform/archive_mount.h"
#include "game/platform/file_read_fixture.h"
#include "game/platform/memory.h"
#include "game/render/view_records.h"
#include "game/progress/menu_hub.h"
#include "game/progress/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlock_table.h"
#include "game/render/command_list.h"
#include "standins/xapi/content.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.inc"

namespace {
std::atomic<long> g_guestAllocations{0};
}  // namespace

namespace menu_frames_testing {

using guest::GuestAddress;

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingAllocationHook);

// The list class's cursor slot and an availability routine, as the image has
// them (a recording fake would allocate).
int32_t ListCursor(GuestAddress list) { return guest::GuestPtr<game::progress::MenuHubList>(list)->cursor; }
GUEST_ROUTINE(ListCursor);
int32_t AlwaysAvailable() { return 1; }
GUEST_ROUTINE(AlwaysAvailable);

}  // namespace menu_frames_testing

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class MenuFramesTest : public guest::testing::GuestTest {
protected:
    MenuFramesTest() {
        xapi::ResetSystemServices();
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 48 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(pool, 0, 48);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(framework::kScreenEffectPointerAddress, Alloc(256));
        // The descriptors and the list class of the image.
        Descriptor(kStartMenuDescriptorAddress, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(UpdateStartMenuTask), GUEST_ADDRESS_OF(EndStartMenuTask));
        Descriptor(kStartMenuBackgroundDescriptorAddress, GUEST_ADDRESS_OF(StartMenuBackgroundStart),
                   GUEST_ADDRESS_OF(framework::TaskEmptyRoutine1), GUEST_ADDRESS_OF(framework::TaskEmptyRoutine2));
        Descriptor(kSigninJobDescriptorAddress, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(UpdateSigninJob), GUEST_ADDRESS_OF(EndSigninJob));
        Descriptor(kRatingCheckDescriptorAddress, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(UpdateRatingCheckJob), GUEST_ADDRESS_OF(EndRatingCheckJob));
        const GuestAddress listClass = PlaceVtable({0, 0, 0, 0, GUEST_ADDRESS_OF(menu_frames_testing::ListCursor)});
        for (uint32_t i = 0; i < kStartMenuListCount; ++i) StartMenuListAt(i)->classWord = listClass;
        for (uint32_t i = 0; i < kMenuHubListCount; ++i) MenuHubListAt(i)->classWord = listClass;
        // The start menu's entries: actions 0, 1, 2, 4.
        const uint16_t actions[4] = {0, 1, 2, 4};
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(kStartMenuEntryTableAddress + 20 * i, 0x0A000010 + i);
            Store16(kStartMenuEntryTableAddress + 20 * i + 4, actions[i]);
        }
        Store32(kStartMenuEntryTableAddress + 80, 0);
        // The members as the archive gives them, read at once.
        size_.Returns(4096);
        read_.Invokes([](int32_t, int32_t, int32_t, A, A record, A, int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            Store32(record + 8, 4096);   // done, with the status
            Store32(record + 12, 4096);  // the loaded size
        });
        counted_.Invokes([](int32_t, int32_t, int32_t, A, A counter, A, int32_t, uint32_t, int32_t, int32_t,
                            uint32_t) { Store32(counter, 4096); });
        flow::SetupModeMemoryLayout(1);
    }
    ~MenuFramesTest() override { xapi::ResetSystemServices(); }

    void Descriptor(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end) {
        GuestPtr<framework::TaskDescriptor> d(at);
        d->start = start;
        d->update = update;
        d->end = end;
        d->hook = 0;
    }
    input::PadInputRecord& Combined() { return input::PadTime()->input.players[0]; }
    // One frame: the fade steps, then the task list runs.
    void Frame(uint32_t pressed = 0, uint32_t repeat = 0, int32_t pad = 0) {
        Combined().pressed = pressed;
        Combined().repeat = repeat;
        for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].pressed = int32_t(p) == pad ? pressed : 0u;
        render::ResetCommandList(render::CommandList());
        framework::FadeUpdate();
        framework::RunTaskList(manager_);
    }
    // Frames until the menu reaches `state`, at most `limit`.
    bool RunUntil(int32_t state, int limit = 200) {
        for (int n = 0; n < limit; ++n) {
            if (task_->state == state) return true;
            Frame();
        }
        return task_->state == state;
    }
    GuestPtr<StartMenuTask> CreateMenu(GuestAddress done) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        CreateStartMenuTask(node, done);
        task_ = GuestPtr<StartMenuTask>(node.Address());
        return task_;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<StartMenuTask> task_;
    FakeRoutine<uint32_t(int32_t, int32_t)> size_{&framework::GetLoadEntrySize};
    FakeRoutine<void(int32_t, int32_t, int32_t, A, A, A, int32_t, uint32_t, int32_t, int32_t, uint32_t)> read_{
        &framework::SpawnFileLoadTask},
        counted_{&framework::SpawnCountedFileLoadTask};
    FakeRoutine<void()> options_{&frontend::ResetOptionRecords}, pads_{&frontend::ResetPadConfigRecords};
    FakeRoutine<void(A)> records_{&frontend::SetUpMenuRecordSet};
    FakeRoutine<void()> recent_{&online::ClearRecentIds};
};

TEST_F(MenuFramesTest, TheStartMenuRunsFromItsCreationToItsEndRoutine) {
    const GuestAddress done = Alloc(4);
    CreateMenu(done);
    EXPECT_EQ(task_->routineWord, 1u);
    ASSERT_NE(task_->block, 0u);
    ASSERT_TRUE(RunUntil(3)) << "state " << task_->state;
    EXPECT_EQ(read_.callCount(), 1u);
    EXPECT_EQ(counted_.callCount(), 1u);
    EXPECT_NE(task_->background, 0u);
    EXPECT_EQ(options_.callCount(), 1u);
    // The set-up's fade holds the menu; then pad 0, the signed-in profile's, confirms the first entry.
    ASSERT_NE(framework::IsFadeActive(), 0u);
    Frame(0x40, 0, 0);
    EXPECT_EQ(task_->state, 3);
    for (int n = 0; n < 100 && framework::IsFadeActive() != 0; ++n) Frame();
    ASSERT_EQ(framework::IsFadeActive(), 0u);
    task_->user = 3;
    Frame(0x40, 0, 0);
    EXPECT_EQ(task_->state, 5);
    EXPECT_EQ(task_->user, 0u);
    // The sign-in and rating jobs over the stand-ins, the closing fade and the end.
    for (int n = 0; n < 300 && Load8(done) == 0; ++n) Frame();
    EXPECT_EQ(task_->state, 17) << int(task_->signinResult) << " " << int(task_->ratingResult);
    EXPECT_EQ(Load8(done), 1u);
    EXPECT_EQ(Load8(kStartMenuFinishedAddress), 1u);
    EXPECT_EQ(task_->listener, 0u);
    EXPECT_EQ(task_->packageBuffer, 0u);
}

// The same run with the resident file and the package read frame by frame
// through real file-load tasks from a test archive.
class MenuArchiveFramesTest : public MenuFramesTest {
protected:
    MenuArchiveFramesTest() {
        std::string pattern = (files_test::fs::temp_directory_path() / "menu_archive_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        platform::InitArchiveSystem();
        Store32(platform::kRootPathTable, PlaceString("data"));
        GuestAddress view = Alloc(5040);  // the view pass file-load tasks run in
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        size_.Invokes([](int32_t a, int32_t e) { return framework::GetLoadEntrySize(a, e); });
        read_.Invokes([this](int32_t l, int32_t a, int32_t e, A b, A r, A h, int32_t p, uint32_t t, int32_t o,
                             int32_t s, uint32_t u) {
            ++reads_;
            framework::SpawnFileLoadTask(l, a, e, b, r, h, p, t, o, s, u);
        });
        counted_.Invokes([this](int32_t l, int32_t a, int32_t e, A b, A c, A h, int32_t p, uint32_t t, int32_t o,
                                int32_t s, uint32_t u) {
            ++reads_;
            framework::SpawnCountedFileLoadTask(l, a, e, b, c, h, p, t, o, s, u);
        });
    }
    ~MenuArchiveFramesTest() override {
        platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        files_test::fs::remove_all(top_, ec);
    }
    // The main archive holds five archives; the third (archive 3) holds the
    // resident file (member 8) and the texture packages (50, 51).
    void Mount() {
        using namespace game::platform;
        std::vector<std::vector<uint8_t>> frontEnd(52, std::vector<uint8_t>(4096, 0));
        std::vector<std::vector<uint8_t>> inner(5, files_test::BuildArchive({std::vector<uint8_t>(100, 0)}).bytes);
        inner[2] = files_test::BuildArchive(frontEnd).bytes;
        const std::vector<uint8_t> main = files_test::BuildArchive(inner).bytes;
        files_test::fs::create_directories(top_ / "data");
        std::ofstream(top_ / "data/MAIN.ARC", std::ios::binary)
            .write(reinterpret_cast<const char*>(main.data()), static_cast<std::streamsize>(main.size()));
        Store32(kMountTable + 0, 0);
        Store32(kMountTable + 4, PlaceString("MAIN.ARC"));
        Store32(kMountTable + 8, 0);
        for (int n = 1; n <= 5; ++n) {
            Store32(kMountTable + 12 * n, 0);
            Store32(kMountTable + 12 * n + 4, 1);
            Store32(kMountTable + 12 * n + 8, 0);
        }
        Store32(kMountTable + 12 * 6 + 4, 0);
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) ArchiveFrame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    // One frame, then the archive pump.
    void ArchiveFrame(uint32_t pressed = 0) {
        Frame(pressed, 0, 0);
        platform::PumpArchiveRequests();
        auto worker = platform::CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !platform::IsWorkerBusy(worker); });
    }
    // Frames until the menu reaches `state`; the frames taken, or -1.
    int FramesUntilState(int32_t state, int limit = 300) {
        for (int n = 0; n < limit; ++n) {
            if (task_->state == state) return n;
            ArchiveFrame();
        }
        return task_->state == state ? limit : -1;
    }
    files_test::fs::path top_;
    int reads_ = 0;
};

TEST_F(MenuArchiveFramesTest, TheStartMenuRunsOverATestArchive) {
    Mount();
    const GuestAddress done = Alloc(4);
    CreateMenu(done);
    ASSERT_EQ(FramesUntilState(1), 1) << "the load state starts both reads";
    EXPECT_EQ(reads_, 2);
    const int frames = FramesUntilState(3);
    ASSERT_NE(frames, -1) << "state " << task_->state;
    EXPECT_GT(frames, 1) << "the reads take frames";
    EXPECT_EQ(task_->packageSize, 1) << "the counted read finished once";
    EXPECT_NE(task_->background, 0u);
    ASSERT_NE(framework::IsFadeActive(), 0u);
    for (int n = 0; n < 100 && framework::IsFadeActive() != 0; ++n) ArchiveFrame();
    ASSERT_EQ(framework::IsFadeActive(), 0u);
    task_->user = 3;
    ArchiveFrame(0x40);
    EXPECT_EQ(task_->state, 5);
    for (int n = 0; n < 300 && Load8(done) == 0; ++n) ArchiveFrame();
    EXPECT_EQ(task_->state, 17);
    EXPECT_EQ(Load8(done), 1u);
    EXPECT_EQ(Load8(kStartMenuFinishedAddress), 1u);
    EXPECT_EQ(task_->packageBuffer, 0u);
}

TEST_F(MenuFramesTest, SixHundredStartMenuFramesAllocateNothing) {
    const GuestAddress done = Alloc(4);
    CreateMenu(done);
    ASSERT_TRUE(RunUntil(3));
    for (int n = 0; n < 60; ++n) Frame(0, n % 10 == 0 ? 0x1000u : 0u);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(menu_frames_testing::CountingAllocationHook));
    g_guestAllocations = 0;
    const int16_t cursorBefore = StartMenuListAt(0)->cursor;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Frame(0, n % 10 == 0 ? 0x1000u : 0u);
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    // They were menu frames: the menu stayed idle and its cursor went round.
    EXPECT_EQ(task_->state, 3);
    EXPECT_EQ(StartMenuListAt(0)->cursor, int16_t((cursorBefore + 60) % 4));
}

TEST_F(MenuFramesTest, SixHundredHubFramesAllocateNothing) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    framework::Scheduler()->current = node;
    GuestPtr<MenuHubTask> hub(node.Address());
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    hub->block = block.Address();
    // Seven rows on list 0 (drawn from the image's table), each opening a
    // sub-list of two rows: the second panel shows.
    const GuestAddress table = kMenuHubTopTableAddress, sub = Alloc(32 * 3);
    for (uint32_t i = 0; i < 7; ++i) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(table) + int32_t(i);
        e->text = 0x0A000000 + i;
        e->action = 2;
        e->available = GUEST_ADDRESS_OF(menu_frames_testing::AlwaysAvailable);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(sub) + int32_t(i);
        e->text = 0x0A000100 + i;
        e->action = 20;
        e->available = GUEST_ADDRESS_OF(menu_frames_testing::AlwaysAvailable);
    }
    Store32(kMenuHubSubTablesAddress + 8, sub);
    GuestPtr<MenuHubList> list0 = MenuHubListAt(0);
    list0->entryTable = table;
    list0->firstIndex = 0;
    list0->lastIndex = 6;
    list0->cursor = 0;
    MenuHubListAt(1)->entryTable = sub;
    MenuHubListAt(1)->lastIndex = 1;
    Hub()->currentList = list0.Address();
    Hub()->depth = 0;
    hub->state = 2;
    for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = p < 2;
    Store32(kActiveUserIndexAddress, 0);
    auto hubFrame = [&](int n) {
        input::PadTime()->input.slots[0].repeat = n % 10 == 0 ? 0x1000u : 0u;
        input::PadTime()->input.players[0].held = 1;  // no idle fall-back
        render::ResetCommandList(render::CommandList());
        UpdateMenuHub(hub);
        DrawMenuHub(hub);
    };
    for (int n = 0; n < 60; ++n) hubFrame(n);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(menu_frames_testing::CountingAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) hubFrame(n);
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    EXPECT_EQ(hub->state, 2);
    EXPECT_EQ(hub->frameCounter, 660);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 660 / 10 % 7) << "the cursor went round the rows";
}

}  // namespace
}  // namespace game::progress
