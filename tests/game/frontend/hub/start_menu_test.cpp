// The start menu: its states over the task pool and the system-service stand-ins.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"

#include "game/flow/play_record.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/hub/start_menu_draw.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/records/system_hub.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class StartMenuTest : public guest::testing::GuestTest {
protected:
    // A pool of `nodes` nodes with the menu's node taken and current.
    void MakePool(uint32_t nodes) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node;
        task_ = GuestPtr<StartMenuTask>(node.Address());
    }
    StartMenuTest() {
        xapi::ResetSystemServices();
        Store32(framework::kScreenEffectPointerAddress, Alloc(256));
        MakePool(6);
        // Sentinel entry table: four entries with actions 0, 1, 2, 4.
        const uint16_t actions[4] = {0, 1, 2, 4};
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(image::kStartMenuEntryTable + 20 * i, 0x0A000010 + i);
            Store16(image::kStartMenuEntryTable + 20 * i + 4, actions[i]);
        }
        Store32(image::kStartMenuEntryTable + 80, 0);
        GuestPtr<MenuHubList> list = StartMenuListAt(0);
        list->classWord = PlaceVtable({0, 0, 0, 0, cursorSlot_.address()});
        list->firstIndex = 0;
        list->lastIndex = 3;
        list->entryTable = image::kStartMenuEntryTable;
        cursorSlot_.Invokes([](GuestAddress l) { return int32_t(GuestPtr<MenuHubList>(l)->cursor); });
        task_->listener = xapi::CreateNotificationListener(3);
    }
    ~StartMenuTest() override { xapi::ResetSystemServices(); }

    input::PadInputRecord& Combined() { return input::PadTime()->input.players[0]; }

    GuestPtr<StartMenuTask> task_;
    FakeRoutine<void(GuestPtr<StartMenuTask>)> draw_{GUEST_ADDRESS_OF(DrawStartMenu)};
    FakeRoutine<int32_t(GuestAddress)> cursorSlot_{0x9FFF0040u};
};

TEST_F(StartMenuTest, MoveMenuCursorStepsWrapsAndSkipsEmptyEntries) {
    struct Case {
        int16_t from;
        uint32_t buttons;
        int32_t want;
    } cases[] = {
        {1, 0x2000, 0}, {0, 0x2000, 3}, {3, 0x1000, 0}, {1, 0x3000, 0}, {2, 0, 2},
    };
    GuestPtr<MenuHubList> list = StartMenuListAt(0);
    for (const Case& c : cases) {
        list->cursor = c.from;
        EXPECT_EQ(MoveMenuCursor(list.Address(), c.buttons), c.want) << c.from << " " << c.buttons;
        EXPECT_EQ(int32_t(list->cursor), c.want);
    }
    // Entry 2 empty: stepping down from 1 lands on 3.
    Store32(image::kStartMenuEntryTable + 40, 0);
    list->cursor = 1;
    EXPECT_EQ(MoveMenuCursor(list.Address(), 0x1000), 3);
    // Every entry empty: a full turn leaves the cursor.
    for (uint32_t i = 0; i < 4; ++i) Store32(image::kStartMenuEntryTable + 20 * i, 0);
    EXPECT_EQ(MoveMenuCursor(list.Address(), 0x1000), 3);
}

TEST_F(StartMenuTest, IdleStateConfirmsMovesAndFollowsInvitations) {
    struct Case {
        const char* what;
        int16_t cursor;
        uint32_t repeat, pressed;
        int32_t padWithConfirm;  // -1 none
        uint8_t invitation;
        int32_t wantState, wantAction;
        uint32_t wantUser;
    } cases[] = {
        {"confirm entry 1 by pad 2", 1, 0, 0x40, 2, 0, 5, 1, 2},
        {"confirm with no pad's own bit keeps the user", 2, 0, 0x40, -1, 0, 5, 2, 3},
        {"move and confirm: the move wins", 0, 0x1000, 0x40, 1, 0, 3, -7, 3},
        {"action 4 launches", 3, 0, 0x40, 0, 0, 15, 4, 0},
        {"invitation for pad 1", 0, 0, 0, -1, 1, 5, 0, 1},
    };
    for (const Case& c : cases) {
        task_->state = 3;
        task_->user = 3;
        task_->action = -7;
        StartMenuListAt(0)->cursor = c.cursor;
        Combined().repeat = c.repeat;
        Combined().pressed = c.pressed;
        for (uint32_t p = 0; p < 4; ++p)
            input::PadTime()->input.slots[p].pressed = int32_t(p) == c.padWithConfirm ? 0x40u : 0u;
        input::PadTime()->invitationPending = c.invitation;
        input::PadTime()->invitationPad = 1;
        StartMenuIdleState(task_);
        EXPECT_EQ(task_->state, c.wantState) << c.what;
        EXPECT_EQ(task_->action, c.wantAction) << c.what;
        EXPECT_EQ(uint32_t(task_->user), c.wantUser) << c.what;
    }
}

TEST_F(StartMenuTest, AFadeHoldsTheIdleAndFinishStates) {
    framework::FadeStart(2, 30, 0, 0, 0);
    ASSERT_NE(framework::IsFadeActive(), 0u);
    Combined().pressed = 0x40;
    task_->state = 3;
    StartMenuIdleState(task_);
    EXPECT_EQ(task_->state, 3);
    task_->state = 17;
    StartMenuFinishState(task_);
    EXPECT_EQ(task_->command, 0u);
    EXPECT_EQ(Load8(kStartMenuFinishedAddress), 0u);
}

TEST_F(StartMenuTest, AnExhaustedPoolReturnsEveryWaitingStateToTheMenu) {
    while (framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0)) {}
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, int32_t, int32_t)> notice(&frontend::InitMessageDialog);
    struct Case {
        int32_t state, action;
        uint32_t signin;
    } cases[] = {{5, 0, 0}, {7, 0, 0}, {8, 1, 2}, {8, 1, 0}};
    for (const Case& c : cases) {
        task_->state = c.state;
        task_->action = c.action;
        task_->ratingResult = 1;
        task_->user = 0;
        Store32(progress::kUserSigninStatesAddress, c.signin);
        if (c.state == 5) StartMenuSignInState(task_);
        else if (c.state == 7) StartMenuRatingState(task_);
        else StartMenuDispatchState(task_);
        EXPECT_EQ(task_->state, 4) << c.state << "/" << c.signin;
    }
    EXPECT_EQ(notice.callCount(), 0u);
}

// The set-up with the pool exhausted: no background, no screen object; the
// menu still reaches its idle state and draws without them.
TEST_F(StartMenuTest, SetUpWithThePoolExhaustedRunsWithoutItsBackground) {
    using A = GuestAddress;
    while (framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0)) {}
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    block->arena = Alloc(sizeof(framework::NamedArena));
    block->menuData = Alloc(64);
    block->menuLoad[2] = 64;
    block->menuLoad[3] = 64;
    task_->block = block.Address();
    task_->packageBuffer = platform::OperatorNew(kStartMenuPackageBytes);
    task_->packageSize = 64;
    FakeRoutine<void()> options(&frontend::ResetOptionRecords), pads(&frontend::ResetPadConfigRecords);
    FakeRoutine<void(A)> records(GUEST_ADDRESS_OF(frontend::ResetRecordsBlock));
    FakeRoutine<void()> recent(&frontend::ClearRecentIds);
    FakeRoutine<A(A, A, int32_t, A, uint32_t, A, A, A, A, A)> screenObject(&text::SpawnScreenObject);
    task_->state = 2;
    StartMenuSetUpState(task_);
    EXPECT_EQ(task_->state, 3);
    EXPECT_EQ(task_->background, 0u);
    EXPECT_EQ(task_->screenObject, 0u);
    EXPECT_EQ(block->menuReserved, 1u) << "the read file is still reserved";
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    DrawStartMenu(task_);
    EXPECT_GT(print.callCount(), 0u);
}

TEST_F(StartMenuTest, DispatchStartsTheGameTheNoticeOrTheViewer) {
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, int32_t, int32_t)> notice(&frontend::InitMessageDialog);
    notice.Returns(0x4440);
    task_->ratingResult = 0;
    task_->action = 0;
    task_->state = 8;
    StartMenuDispatchState(task_);
    EXPECT_EQ(task_->state, 8);  // waits for the rating check
    task_->ratingResult = 1;
    StartMenuDispatchState(task_);
    EXPECT_EQ(task_->state, 17);
    // Online without Live: the notice of kind 9.
    task_->action = 1;
    task_->state = 8;
    Store32(progress::kUserSigninStatesAddress, 1);
    StartMenuDispatchState(task_);
    EXPECT_EQ(task_->state, 11);
    ASSERT_EQ(notice.callCount(), 1u);
    EXPECT_EQ(std::get<2>(notice.calls()[0]), 9);
    EXPECT_EQ(task_->noticeNode, 0x4440u);
    task_->action = 2;
    task_->state = 8;
    StartMenuDispatchState(task_);
    EXPECT_EQ(task_->state, 10);
}

TEST_F(StartMenuTest, TheViewerClosesOnTheSystemUiNotification) {
    // The stand-in's viewer opens and closes around the call: one frame.
    task_->state = 10;
    task_->user = 0;
    StartMenuAchievementsState(task_);
    EXPECT_EQ(task_->viewerOpen, 0u);
    EXPECT_EQ(task_->state, 4);
    // A viewer still open waits for notification 9 with parameter 0.
    task_->state = 10;
    task_->viewerOpen = 1;
    xapi::PostNotification(9, 1);
    StartMenuAchievementsState(task_);
    EXPECT_EQ(task_->state, 10);
    xapi::PostNotification(9, 0);
    StartMenuAchievementsState(task_);
    EXPECT_EQ(task_->viewerOpen, 0u);
    EXPECT_EQ(task_->state, 4);
    // A refused viewer returns to the menu at once.
    task_->state = 10;
    task_->user = 7;
    StartMenuAchievementsState(task_);
    EXPECT_EQ(task_->state, 4);
    EXPECT_EQ(task_->viewerOpen, 0u);
}

TEST_F(StartMenuTest, AFailedReadEndsTheWaitAndSetUpBuildsNothingFromIt) {
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    task_->block = block.Address();
    block->menuLoad[2] = uint32_t(-1);
    task_->packageSize = -1;
    task_->state = 1;
    StartMenuWaitLoadState(task_);
    EXPECT_EQ(task_->state, 2);
    FakeRoutine<void()> options(&frontend::ResetOptionRecords), pads(&frontend::ResetPadConfigRecords);
    FakeRoutine<void(GuestAddress)> records(GUEST_ADDRESS_OF(frontend::ResetRecordsBlock));
    FakeRoutine<void()> recent(&frontend::ClearRecentIds);
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, int32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress,
                             GuestAddress, GuestAddress, GuestAddress)>
        screenObject(&text::SpawnScreenObject);
    StartMenuSetUpState(task_);
    EXPECT_EQ(task_->background, 0u);
    EXPECT_EQ(task_->textureSet, 0u);
    EXPECT_EQ(block->menuReserved, 0u);
    EXPECT_EQ(screenObject.callCount(), 0u);
    EXPECT_EQ(task_->state, 3);
}

// Mended: both members were read whole whatever their size.
TEST_F(StartMenuTest, AMemberThatDoesNotFitIsRefusedAsAFailedRead) {
    using A = GuestAddress;
    FakeRoutine<uint32_t(int32_t, int32_t)> size(&framework::GetLoadEntrySize);
    FakeRoutine<void(int32_t, int32_t, int32_t, A, A, A, int32_t, uint32_t, int32_t, int32_t, uint32_t)> read(
        &framework::SpawnFileLoadTask),
        counted(&framework::SpawnCountedFileLoadTask);
    GuestPtr<framework::NamedArena> arena(Alloc(sizeof(framework::NamedArena)));
    arena->capacity = 0x10000;
    arena->used = 0x10000 - 0x4000;  // 8 sectors free
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    block->arena = arena.Address();
    block->menuData = 0x20E00000;
    task_->block = block.Address();
    struct Case {
        uint32_t resident, package;
        bool residentRead, packageRead;
    } cases[] = {
        {0x4000, kStartMenuPackageBytes, true, true},          // both exactly fill their room
        {0x3801, kStartMenuPackageBytes - 0x7FF, true, true},  // whole sectors still fit
        {0x4001, kStartMenuPackageBytes + 1, false, false},    // one byte over is a sector over
        {0x8000, 100, false, true},
    };
    for (const Case& c : cases) {
        size.Invokes([c](int32_t archive, int32_t entry) {
            EXPECT_EQ(archive, kStartMenuArchive);
            return entry == kStartMenuResidentEntry ? c.resident : c.package;
        });
        const size_t reads = read.callCount(), countedReads = counted.callCount();
        block->menuLoad[2] = 0;
        task_->state = 0;
        StartMenuLoadState(task_);
        EXPECT_EQ(task_->state, 1);
        EXPECT_EQ(read.callCount() - reads, c.residentRead ? 1u : 0u) << c.resident;
        EXPECT_EQ(counted.callCount() - countedReads, c.packageRead ? 1u : 0u) << c.package;
        EXPECT_EQ(int32_t(block->menuLoad[2]), c.residentRead ? 0 : -1) << c.resident;
        EXPECT_EQ(task_->packageSize, c.packageRead ? 0 : -1) << c.package;
        if (c.residentRead) {
            const auto call = read.calls().back();
            EXPECT_EQ(std::get<3>(call), 0x20E00000u);
            EXPECT_EQ(std::get<4>(call), block.Address() + 8);
        }
        // A refused member ends the wait like a failed read once the other is in.
        if (c.residentRead) block->menuLoad[2] = 0x4000;
        if (c.packageRead) task_->packageSize = int32_t(c.package);
        StartMenuWaitLoadState(task_);
        EXPECT_EQ(task_->state, 2) << c.resident << " " << c.package;
        platform::OperatorDelete(task_->packageBuffer);
        task_->packageBuffer = 0;
    }
    // No arena to measure against: the resident file is refused too.
    block->arena = 0;
    block->menuLoad[2] = 0;
    QueueMenuResidentFile(block);
    EXPECT_EQ(int32_t(block->menuLoad[2]), -1);
}

TEST_F(StartMenuTest, DrawingPrintsTheEntriesPlacesTheSpritesAndShrinksWideTexts) {
    using A = GuestAddress;
    // Widths in call order: three entries, then whatever follows.
    auto measured = std::make_shared<size_t>(0);
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    extent.Invokes([measured](A w, A h, A, A) {
        const float widths[3] = {400.0f, 50.0f, 0.0f};
        StoreFloat(w, *measured < 3 ? widths[*measured] : 20.0f);
        StoreFloat(h, 10.0f);
        ++*measured;
    });
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    auto doubleOf = [](uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    StoreFloat(0x8200DEDC, 200.0f);  // the width limit
    StoreFloat(0x8200DEC8, 100.0f);
    StoreFloat(0x8200DECC, 50.0f);
    StoreFloat(0x8200DED4, 10.0f);
    StoreFloat(0x8200DED0, 30.0f);
    StoreFloat(0x8200DED8, 5.0f);
    Store64(0x82006828, 0x4000000000000000ull);
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    task_->block = block.Address();
    StartMenuListAt(0)->cursor = 1;

    struct Case {
        const char* what;
        bool background;
        uint32_t entries;  // 4: the fixture's table, 5: a full one
        uint32_t frame;
        uint32_t cursorColour;
    } cases[] = {
        {"no background", false, 4, 0, 0xFFFF00FFu},
        {"shorter table", true, 4, 4, 0xFFFFFFFFu},
        {"five entries", true, 5, 0, 0xFFFF00FFu},
    };
    for (const Case& c : cases) {
        const size_t before = print.callCount();
        *measured = 0;
        Store32(image::kStartMenuEntryTable + 80, c.entries == 5 ? 0x0A000020u : 0u);
        Store32(image::kStartMenuEntryTable + 100, 0x0A000021u);  // a sixth entry is never read
        input::PadTime()->frameCounter = c.frame;
        GuestPtr<StartMenuBackground> bg;
        A sprites[10] = {};
        if (c.background) {
            bg = GuestPtr<StartMenuBackground>(Alloc(sizeof(StartMenuBackground)));
            for (uint32_t i = 0; i < 10; ++i) bg->entrySprites[i] = sprites[i] = Alloc(256);
        }
        task_->background = bg.Address();
        task_->updateCounter = 12345;
        DrawStartMenu(task_);
        const auto all = print.calls();
        const std::vector<decltype(all)::value_type> calls(all.begin() + long(before), all.end());
        ASSERT_EQ(calls.size(), c.entries + 1) << c.what << ": the entries and the footer";
        for (uint32_t i = 0; i < c.entries; ++i) {
            const auto& call = calls[i];
            EXPECT_EQ(std::get<0>(call), i == 1 ? 0x8200CD28u : 0x8200CD10u) << c.what << " " << i;
            EXPECT_EQ(doubleOf(std::get<1>(call)), 100.0 + 10.0 * i) << c.what << " " << i;
            EXPECT_EQ(doubleOf(std::get<2>(call)), 50.0 + 30.0 * i) << c.what << " " << i;
            EXPECT_EQ(std::get<3>(call), 0x4000000000000000ull);
            EXPECT_EQ(uint32_t(std::get<4>(call)), i == 1 ? c.cursorColour : 0xC0C0C0FFu) << c.what << " " << i;
            // Shrunk to the limit, never enlarged; no width keeps the size.
            EXPECT_EQ(doubleOf(std::get<5>(call)), i == 0 ? 0.5 : 1.0) << c.what << " " << i;
        }
        EXPECT_EQ(std::get<0>(calls.back()), 0x82006874u) << c.what;
        // The band behind entry 1.
        EXPECT_EQ(block->highlightVertices[0].x, 110.0f - 10.0f) << c.what;
        EXPECT_EQ(block->highlightVertices[1].x, 100.0f) << c.what;
        EXPECT_EQ(block->highlightVertices[5].w, 1.0f) << c.what;
        if (!c.background) continue;
        const int32_t n = 12345;
        EXPECT_EQ(bg->swayA.x,
                  LoadFloat(0x8200CE04) * (framework::AngleCos(float(n % 10000) * LoadFloat(0x820040EC)) - 1.0f));
        EXPECT_EQ(bg->swayW.x,
                  LoadFloat(0x82003D04) * (framework::AngleSin(float(n % 5000) * LoadFloat(0x82007ADC)) - 1.0f));
        for (uint32_t i = 0; i < 10; ++i) {
            GuestPtr<fight::DriftElement> sprite(sprites[i]);
            const bool drawn = i < c.entries;
            EXPECT_EQ(sprite->placed, drawn ? 1u : 0u) << c.what << " sprite " << i;
            // A shorter table hides the first empty slot's sprite; a full one hides none.
            const bool hidden = c.entries < 5 && i == c.entries;
            EXPECT_EQ(sprite->message, drawn ? 6u : hidden ? 1u : 0u) << c.what << " sprite " << i;
            if (drawn) {
                EXPECT_EQ(sprite->x, 100.0f + 10.0f * float(i) - 5.0f) << c.what << " sprite " << i;
                EXPECT_EQ(sprite->y, 50.0f + 30.0f * float(i) - LoadFloat(0x82003F2C)) << c.what << " sprite " << i;
            }
        }
    }
}

// The background's start routine with the pool running out part-way: every
// slot holds what its spawn gave (0 once the pool is out) and only the given
// sprites get their fields; the drawing then skips the empty slots.
TEST_F(StartMenuTest, TheBackgroundTakesWhatThePoolGivesWhereverItRunsOut) {
    using A = GuestAddress;
    std::vector<A> sprites;
    FakeRoutine<A(A, int32_t, A, A, A, int32_t, A, int32_t)> drift(&fight::SpawnDriftTask);
    drift.Invokes([&](A, int32_t, A, A, A, int32_t, A, int32_t) {
        sprites.push_back(framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0).Address());
        return sprites.back();
    });
    using VA = uint64_t;
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(A, VA, VA, VA, VA, VA, VA, A)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    GuestPtr<frontend::SelectResidentBlock> block(Alloc(sizeof(frontend::SelectResidentBlock)));
    block->menuLoad[3] = 64;
    const A data = Alloc(64);
    for (uint32_t free : {0u, 1u, 2u, 12u, 16u, 17u, 18u, 19u}) {
        // A pool of its own: the menu, its background and `free` nodes more.
        MakePool(free + 2);
        task_->block = block.Address();
        GuestPtr<framework::TaskNode> node =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(task_.Address()), 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(node);
        GuestPtr<StartMenuBackground> bg(node.Address());
        bg->residentData = data;
        task_->background = bg.Address();
        framework::Scheduler()->current = node;
        sprites.clear();
        StartMenuBackgroundStart(bg);
        ASSERT_EQ(sprites.size(), 17u) << free << ": every sprite is asked for";
        for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(sprites[k] != 0u, k < free) << free << " sprite " << k;
        const A* at = sprites.data();
        for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(bg->spritesA[k], *at++) << free;
        for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(bg->entrySprites[k], *at++) << free;
        for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(bg->onlineSprites[k], *at++) << free;
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(bg->waveSprites[k], *at++) << free;
        for (A s : sprites) {
            if (s == 0) continue;
            EXPECT_NE(GuestPtr<fight::DriftElement>(s)->motionHook, 0u) << free;
        }
        for (uint32_t k = 0; k < 10; ++k) {
            if (bg->entrySprites[k] != 0u) {
                EXPECT_EQ(GuestPtr<fight::DriftElement>(bg->entrySprites[k])->message, 1u);
            }
        }
        for (uint32_t k = 0; k < 3; ++k) {
            if (bg->waveSprites[k] != 0u) {
                EXPECT_EQ(GuestPtr<fight::DriftElement>(bg->waveSprites[k])->message, 6u);
            }
        }
        // The two generic nodes come last, priorities 2 and 8.
        uint32_t generic = 0;
        GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
        for (uint32_t i = 0; i < manager->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> n = manager->nodes + int32_t(i);
            if (framework::IsFreeTask(n) || n->parent.Address() != node.Address()) continue;
            if (n->descriptor.Address() != framework::kGenericTaskDescriptorAddress) continue;
            EXPECT_EQ(n->priority, generic == 0 ? 2 : 8) << free;
            EXPECT_EQ(Load32(n.Address() + 100), data) << free;
            ++generic;
        }
        EXPECT_EQ(generic, free > 17 ? free - 17 : 0u) << free;
        EXPECT_EQ(bg->header.wordC, 1u) << free;
        EXPECT_NE(bg->textureSet, 0u) << free;
        // The drawing places what there is.
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(task_.Address());
        DrawStartMenu(task_);
        for (uint32_t k = 0; k < 4; ++k) {
            if (bg->entrySprites[k] != 0u) {
                EXPECT_EQ(GuestPtr<fight::DriftElement>(bg->entrySprites[k])->message, 6u);
            }
        }
    }
}

TEST_F(StartMenuTest, ResetGameProgressClearsTheRecordsAndTheSaveCreatorMark) {
    FakeRoutine<void()> options(&frontend::ResetOptionRecords), pads(&frontend::ResetPadConfigRecords);
    FakeRoutine<void(GuestAddress)> records(GUEST_ADDRESS_OF(frontend::ResetRecordsBlock));
    progress::Progress()->saveCreatedByUser = 1;
    Store8(progress::kSavingDisabledAddress, 1);
    Store8(0x825A0EF4 + 30, 5);
    GuestPtr<flow::PlayRecord> play = flow::GetPlayRecord();
    play->totalSeconds = 99;
    play->flags = 7;
    play->matchKind = 8;
    ResetGameProgress(task_);
    EXPECT_EQ(options.callCount(), 1u);
    EXPECT_EQ(pads.callCount(), 1u);
    ASSERT_EQ(records.callCount(), 1u);
    EXPECT_EQ(std::get<0>(records.calls()[0]), 0x82516DC0u);
    EXPECT_EQ(progress::Progress()->saveCreatedByUser, 0u);
    EXPECT_EQ(Load8(progress::kSavingDisabledAddress), 0u);
    EXPECT_EQ(Load8(0x825A0EF4 + 30), 0u);
    EXPECT_EQ(play->totalSeconds, 0u);
    EXPECT_EQ(play->flags, 0u);
    EXPECT_EQ(play->matchKind, 19u);
    EXPECT_EQ(play->previousMatchKind, 19u);
}

// The resets come in their order: what each step finds done shows where it
// stands (the pad records after the options and before the status table, the
// record set-up after the play record and the copied block, and before the
// three cleared blocks and the saving mark).
TEST_F(StartMenuTest, ResetGameProgressWritesInItsOrder) {
    std::vector<std::string> order;
    auto table = progress::StatusTable();
    GuestPtr<flow::PlayRecord> play = flow::GetPlayRecord();
    FakeRoutine<void()> options(&frontend::ResetOptionRecords), pads(&frontend::ResetPadConfigRecords);
    FakeRoutine<void(GuestAddress)> records(GUEST_ADDRESS_OF(frontend::ResetRecordsBlock));
    options.Invokes([&] { order.push_back("options"); });
    pads.Invokes([&] {
        order.push_back("pads");
        EXPECT_EQ(table->slots[5], 3u) << "the status table is cleared after the pad records";
    });
    records.Invokes([&](GuestAddress) {
        order.push_back("records");
        EXPECT_EQ(table->slots[5], 0u);
        EXPECT_EQ(play->totalSeconds, 0u) << "the play record is cleared before";
        EXPECT_EQ(Load32(0x825A091C), 0xC0FFEEu) << "the block is copied before";
        EXPECT_EQ(Load32(0x82575310), 0x5EEDu) << "the three blocks are cleared after";
        EXPECT_EQ(Load8(0x825A15E8), 7u);
        EXPECT_EQ(Load8(0x825A0EF4), 9u);
        EXPECT_EQ(Load8(progress::kSavingDisabledAddress), 1u);
    });
    table->slots[5] = 3;
    play->totalSeconds = 99;
    Store32(0x825A0A2C, 0xC0FFEE);
    Store32(0x825A0A2C + 268, 0xABCD);
    Store32(0x82575310, 0x5EED);
    Store32(0x82575310 + 556, 0x5EED);
    Store8(0x825A15E8, 7);
    Store8(0x825A15E8 + 51, 7);
    Store8(0x825A0EF4, 9);
    Store8(0x825A0EF4 + 30, 9);
    Store8(progress::kSavingDisabledAddress, 1);
    ResetGameProgress(task_);
    EXPECT_EQ(order, (std::vector<std::string>{"options", "pads", "records"}));
    EXPECT_EQ(Load32(0x825A091C + 268), 0xABCDu) << "272 bytes copied";
    EXPECT_EQ(Load32(0x82575310 + 556), 0u) << "560 bytes cleared";
    EXPECT_EQ(Load8(0x825A15E8 + 51), 0u) << "52 bytes cleared";
    EXPECT_EQ(Load8(0x825A0EF4 + 30), 0u) << "31 bytes cleared";
    EXPECT_EQ(Load8(progress::kSavingDisabledAddress), 0u);
}

TEST_F(StartMenuTest, TheEndRoutineSetsTheCompletionByteAndClosesTheListener) {
    GuestAddress done = Alloc(4);
    task_->completionByte = done;
    EndStartMenuTask(task_);
    EXPECT_EQ(Load8(done), 1u);
    EXPECT_EQ(task_->listener, 0u);
}

}  // namespace
}  // namespace game::frontend
