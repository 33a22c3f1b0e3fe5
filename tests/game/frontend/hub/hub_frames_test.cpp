// The start menu and the hub frame by frame through the task runner: the
// start menu from its creation to its end routine, and long runs of menu and
// hub frames that allocate nothing, neither through the game's allocation
// hook nor on the host.
#include <atomic>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/fight/skeleton/drift_element.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/file_read_fixture.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/hub/start_menu_draw.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/view_records.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "game/frontend/lobby/leaderboard_browser.h"

namespace {
std::atomic<long> g_guestAllocations{0};
}  // namespace

namespace hub_frames_testing {

using guest::GuestAddress;

// Installed as the game's allocation hook: counts, and hands out nothing.
GuestAddress CountingAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingAllocationHook);

// The list class's cursor slot and an availability routine, as the image has
// them (a recording fake would allocate).
int32_t ListCursor(GuestAddress list) { return guest::GuestPtr<game::frontend::MenuHubList>(list)->cursor; }
GUEST_ROUTINE(ListCursor);
int32_t AlwaysAvailable() { return 1; }
GUEST_ROUTINE(AlwaysAvailable);

}  // namespace hub_frames_testing

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class HubFramesTest : public guest::testing::GuestTest {
protected:
    HubFramesTest() {
        xapi::ResetSystemServices();
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 48 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(pool, 0, 48);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        Store32(framework::kScreenEffectPointerAddress, Alloc(256));
        // The descriptors and the list class of the image.
        Descriptor(image::kStartMenuDescriptor, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(UpdateStartMenuTask), GUEST_ADDRESS_OF(EndStartMenuTask));
        Descriptor(image::kStartMenuBackgroundDescriptor, GUEST_ADDRESS_OF(StartMenuBackgroundStart),
                   GUEST_ADDRESS_OF(framework::TaskEmptyRoutine1), GUEST_ADDRESS_OF(framework::TaskEmptyRoutine2));
        Descriptor(image::kSigninJobDescriptor, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(progress::UpdateSigninJob), GUEST_ADDRESS_OF(progress::EndSigninJob));
        Descriptor(image::kRatingCheckDescriptor, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                   GUEST_ADDRESS_OF(progress::UpdateRatingCheckJob), GUEST_ADDRESS_OF(progress::EndRatingCheckJob));
        const GuestAddress listClass = PlaceVtable({0, 0, 0, 0, GUEST_ADDRESS_OF(hub_frames_testing::ListCursor)});
        for (uint32_t i = 0; i < kStartMenuListCount; ++i) StartMenuListAt(i)->classWord = listClass;
        for (uint32_t i = 0; i < kMenuHubListCount; ++i) MenuHubListAt(i)->classWord = listClass;
        // The start menu's entries: actions 0, 1, 2, 4.
        const uint16_t actions[4] = {0, 1, 2, 4};
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(image::kStartMenuEntryTable + 20 * i, 0x0A000010 + i);
            Store16(image::kStartMenuEntryTable + 20 * i + 4, actions[i]);
        }
        Store32(image::kStartMenuEntryTable + 80, 0);
        // The members as the archive gives them, read at once.
        size_.Returns(4096);
        read_.Invokes([](int32_t, int32_t, int32_t, A, A record, A, int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            Store32(record + 8, 4096);   // done, with the status
            Store32(record + 12, 4096);  // the loaded size
        });
        counted_.Invokes([](int32_t, int32_t, int32_t, A, A counter, A, int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            Store32(counter, 4096);
        });
        flow::SetupModeMemoryLayout(1);
    }
    ~HubFramesTest() override { xapi::ResetSystemServices(); }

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
    FakeRoutine<void(A)> records_{GUEST_ADDRESS_OF(frontend::ResetRecordsBlock)};
    FakeRoutine<void()> recent_{&frontend::ClearRecentIds};
};

TEST_F(HubFramesTest, TheStartMenuRunsFromItsCreationToItsEndRoutine) {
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

// Each of the menu's ways out of its idle state, frame by frame through the
// task list over the system-service stand-ins: the states it passes through,
// in order, until it is back in the idle state (or, for the title launch,
// stays in it).
TEST_F(HubFramesTest, EveryActionRunsFrameByFrameAndComesBack) {
    std::vector<A> sprites;
    FakeRoutine<A(A, int32_t, A, A, A, int32_t, A, int32_t)> drift(&fight::SpawnDriftTask);
    drift.Invokes([&](A, int32_t, A, A, A, int32_t, A, int32_t) {
        sprites.push_back(Alloc(256));
        return sprites.back();
    });
    A onlineResult = 0;
    FakeRoutine<void(A, A, int32_t, A, int32_t, uint32_t)> browser(&frontend::InitLeaderboardBrowser);
    browser.Invokes([&](A, A result, int32_t, A, int32_t, uint32_t) { onlineResult = result; });
    FakeRoutine<A(A, A, int32_t, int32_t)> notice(&frontend::InitMessageDialog);
    const A box = Alloc(256);
    notice.Returns(box);
    std::vector<uint32_t> viewers;
    xapi::SetAchievementsUiHook([&](uint32_t user) { viewers.push_back(user); });
    std::memcpy(HostPtr(image::kLeaveTitlePath), "game:\\leave.xex", 16);
    struct Case {
        const char* what;
        int16_t entry;
        int32_t pad;
        bool live, invited;
        std::vector<int32_t> states;
    } cases[] = {
        {"action 1 signed in: the online screens", 1, 0, true, false, {3, 5, 6, 7, 8, 9, 4, 3}},
        {"action 1 not signed in: the notice", 1, 0, false, false, {3, 5, 6, 7, 8, 11, 4, 3}},
        {"action 2: the viewer, closed by notification 9", 2, 0, false, false, {3, 5, 6, 7, 8, 10, 4, 3}},
        {"action 4: the title launch, no job", 3, 0, false, false, {3, 15}},
        {"a failed sign-in: pad 2 has no profile", 0, 2, false, false, {3, 5, 6, 4, 3}},
        // An accepted invitation skips the menu: action 0 for the invited pad, whatever the cursor.
        {"an invitation: action 0 and the end", 2, -1, false, true, {3, 5, 6, 7, 8, 17}},
    };
    for (const Case& c : cases) {
        xapi::SetOnlineProfiles(c.live ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
        const size_t launches = xapi::LaunchedTitles().size(), notices = notice.callCount();
        const size_t browsers = browser.callCount(), viewed = viewers.size();
        sprites.clear();
        onlineResult = 0;
        const A done = Alloc(4);
        CreateMenu(done);
        ASSERT_TRUE(RunUntil(3)) << c.what;
        for (int n = 0; n < 100 && framework::IsFadeActive() != 0; ++n) Frame();
        ASSERT_EQ(framework::IsFadeActive(), 0u);
        GuestPtr<StartMenuBackground> bg(task_->background);
        ASSERT_TRUE(bg) << c.what;
        StartMenuListAt(0)->cursor = c.entry;
        input::PadTime()->invitationPending = c.invited ? 1 : 0;
        input::PadTime()->invitationPad = 0;
        std::vector<int32_t> seen{task_->state};
        Frame(c.invited ? 0u : 0x40u, 0, c.pad);
        for (int n = 0; n < 300; ++n) {
            if (Load8(done) != 0) break;  // the menu finished and ended
            if (seen.back() != task_->state) seen.push_back(task_->state);
            if (seen.size() > 1 && task_->state == 3) break;
            if (task_->state == 15 && n > 5) break;
            if (task_->state == 9) {
                EXPECT_EQ(bg->onlineSprites[0] != 0u ? Load32(bg->onlineSprites[0] + 192) : 0u, 0u) << c.what;
                if (onlineResult != 0) Store32(onlineResult, 1);  // the online screens finish
            }
            Frame(task_->state == 11 ? 0x40u : 0u, 0, c.pad);
        }
        EXPECT_EQ(seen, c.states) << c.what;
        EXPECT_EQ(Load8(done), c.invited ? 1u : 0u) << c.what;
        input::PadTime()->invitationPending = 0;
        if (c.invited) {
            EXPECT_EQ(Load8(kStartMenuFinishedAddress), 1u);
            continue;
        }
        EXPECT_EQ(browser.callCount() - browsers, c.states[5 % c.states.size()] == 9 ? 1u : 0u) << c.what;
        EXPECT_EQ(notice.callCount() - notices, c.states.size() > 5 && c.states[5] == 11 ? 1u : 0u) << c.what;
        EXPECT_EQ(viewers.size() - viewed, c.states.size() > 5 && c.states[5] == 10 ? 1u : 0u) << c.what;
        EXPECT_EQ(xapi::LaunchedTitles().size() > launches, c.entry == 3) << c.what;
        if (c.states.size() > 5 && c.states[5] == 9) {
            ASSERT_NE(bg->onlineSprites[0], 0u);
            EXPECT_EQ(Load32(bg->onlineSprites[0] + 192), 1u) << "shown again";
            EXPECT_EQ(Load32(bg->onlineSprites[1] + 192), 1u);
            EXPECT_EQ(task_->visibility, 1.0f);
        }
        if (c.states.size() > 5 && c.states[5] == 11) {
            EXPECT_EQ(std::get<2>(notice.calls().back()), 9);
        }
        // The menu ends with its tree before the next case.
        task_->command = 1;
        Frame();
        EXPECT_EQ(Load8(done), 1u) << c.what;
    }
    xapi::SetAchievementsUiHook(nullptr);
    xapi::SetOnlineProfiles({});
}

// While a screen fade runs the load state waits and the finish state neither
// marks the menu finished nor ends it.
TEST_F(HubFramesTest, AFadeHoldsTheLoadAndTheFinishStates) {
    const A done = Alloc(4);
    framework::FadeStart(2, 30, 0.0f, 0.0f, 0.0f);
    CreateMenu(done);
    for (int n = 0; n < 5; ++n) Frame();
    EXPECT_EQ(task_->state, 0);
    EXPECT_EQ(read_.callCount(), 0u);
    ASSERT_TRUE(RunUntil(1));
    EXPECT_EQ(read_.callCount(), 1u);
    EXPECT_EQ(framework::IsFadeActive(), 0u);
    ASSERT_TRUE(RunUntil(3));
    for (int n = 0; n < 100 && framework::IsFadeActive() != 0; ++n) Frame();
    StartMenuListAt(0)->cursor = 0;
    Frame(0x40, 0, 0);
    for (int n = 0; n < 300 && task_->state != 17; ++n) Frame();
    ASSERT_EQ(task_->state, 17);
    ASSERT_NE(framework::IsFadeActive(), 0u) << "the fade-out of action 0";
    int held = 0;
    while (framework::IsFadeActive() != 0 && held < 100) {
        EXPECT_EQ(Load8(done), 0u);
        EXPECT_EQ(Load8(kStartMenuFinishedAddress), 0u);
        Frame();
        ++held;
    }
    EXPECT_GT(held, 1);
    for (int n = 0; n < 3 && Load8(done) == 0; ++n) Frame();
    EXPECT_EQ(Load8(done), 1u);
    EXPECT_EQ(Load8(kStartMenuFinishedAddress), 1u);
}

// A menu whose parent ends it (not through its finish state) still sets its
// completion byte, through its end routine.
TEST_F(HubFramesTest, TheCompletionByteIsSetWhenTheParentEndsTheMenu) {
    GuestPtr<framework::TaskNode> parent = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    const A done = Alloc(4);
    CreateStartMenuTask(node, done);
    task_ = GuestPtr<StartMenuTask>(node.Address());
    ASSERT_TRUE(RunUntil(3));
    EXPECT_EQ(Load8(done), 0u);
    const uint32_t serial = node->serial;
    parent->command = 1;
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node) || node->serial != serial) << "the menu ended with its parent";
    EXPECT_EQ(Load8(done), 1u);
    EXPECT_EQ(Load8(kStartMenuFinishedAddress), 0u);
}

// The same run with the resident file and the package read frame by frame
// through real file-load tasks from a test archive.
class HubArchiveFramesTest : public HubFramesTest {
protected:
    HubArchiveFramesTest() {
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
    ~HubArchiveFramesTest() override {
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

TEST_F(HubArchiveFramesTest, TheStartMenuRunsOverATestArchive) {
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

// The hub through the task list from its start entry: its resident file,
// its backdrop, a confirmed entry out to a sub-screen and back, then the
// cancel at the top that leaves for mode 5 and ends it, listener and backdrop
// with it. It draws through its node's draw word from the first frame after
// its file is in.
TEST_F(HubFramesTest, TheHubRunsFromItsStartEntryToItsEnd) {
    StoreFloat(0x820067A0, 0.25f);  // the rate
    input::PadTime()->frameStepFactor = 1.0f;
    const A hubDescriptor = Alloc(16);
    Descriptor(hubDescriptor, GUEST_ADDRESS_OF(MenuHubStartEntry), GUEST_ADDRESS_OF(MenuHubUpdateEntry),
               GUEST_ADDRESS_OF(MenuHubEndEntry));
    Store32(hubDescriptor + 12, GUEST_ADDRESS_OF(framework::CallTaskWord32));  // the draw word +32
    Descriptor(image::kHubBackdropDescriptor, GUEST_ADDRESS_OF(StartHubBackdropTask),
               GUEST_ADDRESS_OF(framework::TaskEmptyRoutine1), GUEST_ADDRESS_OF(EndHubBackdropTask));
    Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(image::kMenuHubTopTable) + int32_t(i);
        e->text = 0x0A000000 + i;
        e->action = int16_t(13 + i);
        e->available = GUEST_ADDRESS_OF(hub_frames_testing::AlwaysAvailable);
    }
    const A actions = Alloc(16 * 16);
    Store32(kMenuHubActionTableWord, actions);
    GuestPtr<MenuHubAction> action = GuestPtr<MenuHubAction>(actions) + 13;
    action->kind = -12;
    action->unlockSlot = -1;
    Store32(kPreviousModeAddress, 5);
    A result = 0;
    FakeRoutine<void(A, A, A)> viewer(&frontend::SetUpPageViewer);
    viewer.Invokes([&](A, A r, A) { result = r; });
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    FakeRoutine<void(float, float, A, uint64_t, uint64_t, A)> title(GUEST_ADDRESS_OF(render::DebugPrintAt));
    for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = p < 2;
    Store32(progress::kActiveUserIndexAddress, 0);
    input::PadTime()->input.players[0].held = 1;  // not idle

    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(hubDescriptor);
    // The runner calls a node's end routine at release only when its end word
    // is set (the start menu's creation sets its own); and draws in a view.
    node->wordC = 1;
    GuestAddress view = Alloc(5040);
    Store32(render::kCurrentViewAddress, view);
    Store32(view + render::kViewNumberOffset, 1);
    GuestPtr<MenuHubTask> hub(node.Address());
    Frame();
    ASSERT_EQ(read_.callCount(), 2u) << "the menu's resident file, then the selection screens'";
    EXPECT_EQ(std::get<4>(read_.calls()[0]), hub->block + 8);
    EXPECT_EQ(hub->drawEnable, 1u);
    EXPECT_EQ(hub->drawRoutine, GUEST_ADDRESS_OF(MenuHubDrawEntry));
    EXPECT_NE(Hub()->listener, 0u);
    ASSERT_EQ(hub->state, 2) << "the file was in at once";
    ASSERT_NE(hub->backdrop, 0u);
    GuestPtr<framework::TaskNode> backdrop(hub->backdrop);
    const size_t drawn = title.callCount();
    Frame();
    EXPECT_EQ(GuestPtr<framework::TaskNode>(hub->backdrop)->wordC, 1u) << "the backdrop's start routine ran";
    EXPECT_NE(Load32(hub->backdrop + 188), 0u);
    EXPECT_EQ(title.callCount(), drawn + 1) << "drawn once a frame";
    // Entry 0 out to its sub-screen and back.
    Frame(0x40, 0, 0);
    EXPECT_EQ(hub->state, 5);
    std::vector<int32_t> seen{hub->state};
    for (int n = 0; n < 40 && !(seen.size() > 1 && hub->state == 2); ++n) {
        if (hub->state == 8 && result != 0) Store32(result, 1);
        Frame();
        if (seen.back() != hub->state) seen.push_back(hub->state);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{5, 7, 8, 9, 2}));
    EXPECT_EQ(viewer.callCount(), 1u);
    // The cancel at the top: mode 5 is asked for and the hub ends with its tree.
    flow::GetModeControl()->requestedMode = -1;
    Frame(0x4020, 0, 0);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 5);
    for (int n = 0; n < 5 && !framework::IsFreeTask(node); ++n) Frame();
    EXPECT_TRUE(framework::IsFreeTask(node)) << "state " << hub->state;
    EXPECT_TRUE(framework::IsFreeTask(backdrop));
    EXPECT_EQ(Hub()->listener, 0u) << "the end routine dropped the listener";
}

TEST_F(HubFramesTest, SixHundredStartMenuFramesAllocateNothing) {
    const GuestAddress done = Alloc(4);
    CreateMenu(done);
    ASSERT_TRUE(RunUntil(3));
    for (int n = 0; n < 60; ++n) Frame(0, n % 10 == 0 ? 0x1000u : 0u);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(hub_frames_testing::CountingAllocationHook));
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

TEST_F(HubFramesTest, SixHundredHubFramesAllocateNothing) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    framework::Scheduler()->current = node;
    GuestPtr<MenuHubTask> hub(node.Address());
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    hub->block = block.Address();
    // Seven rows on list 0 (drawn from the image's table), each opening a
    // sub-list of two rows: the second panel shows.
    const GuestAddress table = image::kMenuHubTopTable, sub = Alloc(32 * 3);
    for (uint32_t i = 0; i < 7; ++i) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(table) + int32_t(i);
        e->text = 0x0A000000 + i;
        e->action = 2;
        e->available = GUEST_ADDRESS_OF(hub_frames_testing::AlwaysAvailable);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(sub) + int32_t(i);
        e->text = 0x0A000100 + i;
        e->action = 20;
        e->available = GUEST_ADDRESS_OF(hub_frames_testing::AlwaysAvailable);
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
    Store32(progress::kActiveUserIndexAddress, 0);
    auto hubFrame = [&](int n) {
        input::PadTime()->input.slots[0].repeat = n % 10 == 0 ? 0x1000u : 0u;
        input::PadTime()->input.players[0].held = 1;  // no idle fall-back
        render::ResetCommandList(render::CommandList());
        UpdateMenuHub(hub);
        DrawMenuHub(hub);
    };
    for (int n = 0; n < 60; ++n) hubFrame(n);
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(hub_frames_testing::CountingAllocationHook));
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
}  // namespace game::frontend
