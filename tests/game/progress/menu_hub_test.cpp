// The menu hub: its lists, listener and per-frame states over the task pool.
#include <cstring>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "game/fight/tasks/match_support.h"
#include "game/flow/mode_control.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/screens.h"
#include "game/frontend/select_resident.h"
#include "game/input/pad_state.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/online/screens/online_screens.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/progress/menu_hub.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlock_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;

constexpr GuestAddress kYes = 0x9FFF0100, kNo = 0x9FFF0104;
constexpr GuestAddress kTable = 0x20F00000, kSubTable = 0x20F01000, kActions = 0x20F02000;

class MenuHubTest : public guest::testing::GuestTest {
protected:
    MenuHubTest() {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(pool, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node;
        hub_ = GuestPtr<MenuHubTask>(node.Address());
        block_ = GuestPtr<frontend::SelectResidentBlock>(Alloc(sizeof(frontend::SelectResidentBlock)));
        hub_->block = block_.Address();
        Store32(framework::kScreenEffectPointerAddress, Alloc(256));
        StoreFloat(0x82000930, 1.0f);  // the slide time
        yes_.Returns(1);
        no_.Returns(0);
        cursor_.Invokes([](GuestAddress l) { return int32_t(GuestPtr<MenuHubList>(l)->cursor); });
        setCursor_.Invokes([](GuestAddress l, int32_t c) { GuestPtr<MenuHubList>(l)->cursor = int16_t(c); });
        classTable_ = PlaceVtable({0, 0, setCursor_.address(), 0, cursor_.address()});
        for (uint32_t i = 0; i < 4; ++i) MenuHubListAt(i)->classWord = classTable_;
        Store32(kMenuHubActionTableWord, kActions);
        for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = p < 2;
        Store32(kActiveUserIndexAddress, 0);
    }
    // Entry i of `table`: label, action, availability, two pads.
    void Entry(GuestAddress table, uint32_t i, int16_t action, bool available, bool twoPads = false) {
        GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(table) + int32_t(i);
        e->text = 0x0A000000 + i;
        e->action = action;
        e->available = available ? kYes : kNo;
        e->needsTwoPads = twoPads ? 1 : 0;
        (e + 1)->text = 0;
    }
    void Action(int16_t id, int16_t kind, int16_t mode = 3) {
        GuestPtr<MenuHubAction> a = GuestPtr<MenuHubAction>(kActions) + id;
        a->kind = kind;
        a->mode = mode;
        a->unlockSlot = -1;
    }
    void Current(int32_t depth, GuestAddress table, int16_t cursor) {
        Hub()->depth = depth;
        Hub()->currentList = MenuHubListAt(uint32_t(depth)).Address();
        GuestPtr<MenuHubList> l = MenuHubListAt(uint32_t(depth));
        l->entryTable = table;
        l->cursor = cursor;
        l->firstIndex = 0;
        int16_t last = -1;
        while (table && Load32(table + 32u * uint32_t(last + 1)) != 0u) ++last;
        l->lastIndex = last;
    }
    void Press(uint32_t pressed, uint32_t repeat = 0) {
        input::PadTime()->input.slots[0].pressed = pressed;
        input::PadTime()->input.slots[0].repeat = repeat;
    }

    GuestPtr<MenuHubTask> hub_;
    GuestPtr<frontend::SelectResidentBlock> block_;
    GuestAddress classTable_ = 0;
    FakeRoutine<int32_t()> yes_{kYes}, no_{kNo};
    FakeRoutine<int32_t(GuestAddress)> cursor_{0x9FFF0200u};
    FakeRoutine<void(GuestAddress, int32_t)> setCursor_{0x9FFF0204u};
};

TEST_F(MenuHubTest, ListsFindAvailableEntriesAndSkipTwoPadEntries) {
    Entry(kTable, 0, 13, false);
    Entry(kTable, 1, 13, true, true);
    Entry(kTable, 2, 13, true);
    Entry(kTable, 3, 13, false);
    GuestPtr<MenuHubList> list = MenuHubListAt(0);
    InitMenuHubList(list, kTable);
    EXPECT_EQ(list->cursor, 1);
    EXPECT_EQ(list->lastIndex, 3);
    EXPECT_EQ(list->classWord, kMenuHubListClass);
    // One pad: the two-pad entry is never landed on.
    list->cursor = 2;
    EXPECT_EQ(MoveMenuHubCursor(list, 0x2000, 1), 2);
    EXPECT_EQ(MoveMenuHubCursor(list, 0x2000, 2), 1);
    // Nothing available: -1 stays -1 after a full turn.
    for (uint32_t i = 0; i < 4; ++i) Entry(kTable, i, 13, false);
    InitMenuHubList(list, kTable);
    EXPECT_EQ(list->cursor, -1);
    EXPECT_EQ(MoveMenuHubCursor(list, 0x1000, 2), -1);
    InitMenuHubList(list, 0);
    EXPECT_EQ(list->cursor, 0);
    EXPECT_EQ(list->lastIndex, 0);
}

TEST_F(MenuHubTest, InputMovesConfirmsAndCancelsByDepth) {
    Entry(kTable, 0, 1 + 12, true);
    Entry(kTable, 1, 14, true);
    Action(13, 3);
    Action(14, 3);
    struct Case {
        const char* what;
        int32_t depth;
        uint32_t pressed, repeat;
        int32_t wantState, wantDepth, wantRequest;
    } cases[] = {
        {"move plays and does not confirm", 0, 0x40, 0x1000, 2, 0, -1},
        {"0x40 confirms an action entry", 0, 0x40, 0, 5, 0, -1},
        {"0x400 alone does not confirm an action entry", 0, 0x400, 0, 2, 0, -1},
        {"0x800 at depth 0 does nothing", 0, 0x800, 0, 2, 0, -1},
        {"0x800 at depth 1 returns at once", 1, 0x800, 0, 2, 0, -1},
        {"0x800 at depth 2 slides back", 2, 0x800, 0, 4, 2, -1},
        // Last: the mode request starts the fade that holds later frames.
        {"0x20 at depth 0 leaves for mode 5", 0, 0x20, 0, 6, 0, 5},
    };
    for (const Case& c : cases) {
        flow::GetModeControl()->requestedMode = -1;
        for (int32_t d = 0; d <= c.depth; ++d) Current(d, kTable, 0);
        Current(c.depth, kTable, 0);
        hub_->state = 2;
        Press(c.pressed, c.repeat);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.wantState) << c.what;
        EXPECT_EQ(Hub()->depth, c.wantDepth) << c.what;
        EXPECT_EQ(flow::GetModeControl()->requestedMode, c.wantRequest) << c.what;
    }
}

TEST_F(MenuHubTest, ASubListOnTheLastListIsRefused) {
    Entry(kTable, 0, 2, true);
    Store32(kMenuHubSubTablesAddress + 8, kSubTable);
    Entry(kSubTable, 0, 14, true);
    GuestAddress saveDone = Load32(kMenuHubSaveDoneAddress);
    Current(3, kTable, 0);
    hub_->state = 2;
    Press(0x40);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 2);
    EXPECT_EQ(Hub()->depth, 3);
    EXPECT_EQ(Load32(kMenuHubSaveDoneAddress), saveDone);
    // From depth 1 it fills list 2 and slides.
    Current(1, kTable, 0);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 3);
    EXPECT_EQ(MenuHubListAt(2)->entryTable, kSubTable);
}

TEST_F(MenuHubTest, SubScreensAreOpenedAndTheirResultsFollowed) {
    Entry(kTable, 0, 13, true);
    Current(1, kTable, 0);
    Action(13, -12);
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> viewer(&frontend::SetUpPageViewer);
    viewer.Invokes([](GuestAddress, GuestAddress result, GuestAddress) { Store32(result, 1); });
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    hub_->state = 7;
    hub_->transition = 1.0f;
    UpdateMenuHub(hub_);
    ASSERT_EQ(viewer.callCount(), 1u);
    EXPECT_EQ(std::get<1>(viewer.calls()[0]), hub_.Address() + offsetof(MenuHubTask, result));
    EXPECT_EQ(hub_->state, 8);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 9);
    // Result 3: mode 24 with game mode 14 over 0 frames.
    hub_->state = 8;
    hub_->result = 3;
    flow::GetGameState()->gameMode = 3;
    flow::GetGameState()->modeSetB = 0;
    UpdateMenuHub(hub_);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, 24);
    // Game mode 14 begins with its flag.
    EXPECT_EQ(flow::GetGameState()->gameMode, 14);
    EXPECT_EQ(flow::GetGameState()->modeSetB, 1);
    EXPECT_EQ(hub_->command, 1u);
}

TEST_F(MenuHubTest, AnExhaustedPoolNeverLeavesAStateWaiting) {
    Entry(kTable, 0, 13, true);
    Current(1, kTable, 0);
    Action(13, -12);
    while (framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0)) {
    }
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> viewer(&frontend::SetUpPageViewer);
    hub_->state = 7;
    hub_->transition = 1.0f;
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 9) << "sub-screen";
    EXPECT_EQ(viewer.callCount(), 0u);
    // The save job: the change stays marked and the hub goes back.
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    changed.Returns(1);
    FakeRoutine<void()> clear(&frontend::ClearOptionsChanged);
    hub_->state = 8;
    hub_->result = 1;
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 9) << "save job";
    EXPECT_EQ(clear.callCount(), 0u);
    // A notice without its box is dropped.
    FakeRoutine<void()> pop(&online::PopRecentId);
    FakeRoutine<uint32_t()> empty(&online::IsRecentIdQueueEmpty);
    empty.Returns(1);
    hub_->state = 14;
    hub_->noticeState = 0;
    hub_->savedState = 2;
    UpdateMenuHub(hub_);
    EXPECT_EQ(pop.callCount(), 1u);
    EXPECT_EQ(hub_->state, 2) << "notice";
    EXPECT_EQ(hub_->noticeBox, 0u);
}

TEST_F(MenuHubTest, TheSaveResultDecidesWhetherTheChangeIsCleared) {
    FakeRoutine<void()> clear(&frontend::ClearOptionsChanged);
    struct Case {
        uint8_t done;
        int32_t wantState;
        uint32_t wantClears;
    } cases[] = {{0, 10, 0}, {1, 9, 1}, {255, 9, 0}};
    for (const Case& c : cases) {
        const size_t before = clear.callCount();
        hub_->state = 10;
        Hub()->saveDone = c.done;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.wantState) << int(c.done);
        EXPECT_EQ(clear.callCount() - before, c.wantClears) << int(c.done);
    }
}

TEST_F(MenuHubTest, TheOnlineReportCountLosesATenth) {
    FakeRoutine<void(int32_t)> add(&online::AddRecentId);
    FakeRoutine<uint32_t()> upload(&UploadOnlineRecord);
    struct Case {
        int32_t from, want;
    } cases[] = {{9, 9}, {25, 23}, {-5, 0}};
    for (const Case& c : cases) {
        Store8(0x82577C7C, 1);
        Store8(0x82577C7D, 1);
        Store32(0x82577C88, uint32_t(c.from));
        hub_->state = 13;
        UpdateMenuHub(hub_);
        EXPECT_EQ(int32_t(Load32(0x82577C88)), c.want) << c.from;
        EXPECT_EQ(hub_->state, 14);
    }
    EXPECT_EQ(std::get<0>(add.calls().back()), 28);
}

TEST_F(MenuHubTest, TheListenerQueuesNoticesAndInterrupts) {
    FakeRoutine<void(int32_t)> add(&online::AddRecentId);
    GuestPtr<MenuHubListener> listener(Alloc(8));
    listener->owner = 0;
    Store32(kActiveUserIndexAddress, 2);
    input::PadTime()->invitationPending = 1;
    NotifyMenuHubListener(listener, 9);
    EXPECT_EQ(add.callCount(), 1u);
    EXPECT_EQ(Load8(kJoinPendingAddress), 1u);
    EXPECT_EQ(Load8(kJoinPadAddress), 2u);
    EXPECT_EQ(input::PadTime()->invitationPending, 1u);  // a detached listener returns first
    // Owned, on an online entry: the state goes to 14 and the invitation is dropped.
    listener->owner = hub_.Address();
    Entry(kTable, 0, 12, true);
    Current(1, kTable, 0);
    hub_->state = 2;
    NotifyMenuHubListener(listener, 14);
    EXPECT_EQ(hub_->state, 14);
    EXPECT_EQ(hub_->savedState, 2);
    EXPECT_EQ(input::PadTime()->invitationPending, 0u);
    hub_->state = 3;
    InterruptMenuHubListener(listener);
    EXPECT_EQ(hub_->state, 15);
    EXPECT_EQ(hub_->savedState, 3);
    hub_->state = 8;
    InterruptMenuHubListener(listener);
    EXPECT_EQ(hub_->state, 8);
    // The deleting destructor writes the base class.
    GuestAddress object = DeleteMenuHubListener(listener, 0);
    EXPECT_EQ(object, listener.Address());
    EXPECT_EQ(listener->classWord, kListenerBaseClass);
}


TEST_F(MenuHubTest, SetUpResetsTheListsAfterTheTitleOrAnInvitation) {
    struct Case {
        uint32_t previousMode;
        uint8_t invited;
        bool reset;
        int16_t cursor;
    } cases[] = {
        {5, 0, true, 0}, {34, 0, true, 0}, {5, 1, true, 1}, {10, 1, true, 1}, {10, 0, false, 3}, {3, 0, false, 3},
    };
    Store32(kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));  // slot 0, from the image
    for (const Case& c : cases) {
        Current(0, kTable, 3);
        MenuHubListAt(1)->entryTable = kSubTable;
        hub_->lastCursor = 7;
        Store32(kPreviousModeAddress, c.previousMode);
        input::PadTime()->invitationPending = c.invited;
        SetUpMenuHub(hub_);
        GuestPtr<MenuHubList> list0 = MenuHubListAt(0);
        EXPECT_EQ(hub_->state, 0) << c.previousMode;
        EXPECT_EQ(list0->cursor, c.cursor) << c.previousMode << " " << int(c.invited);
        EXPECT_EQ(list0->entryTable, c.reset ? kMenuHubTopTableAddress : kTable) << c.previousMode;
        EXPECT_EQ(MenuHubListAt(1)->entryTable, c.reset ? 0u : kSubTable) << c.previousMode;
        EXPECT_EQ(hub_->lastCursor, c.reset ? -1 : 7) << c.previousMode;
        EXPECT_EQ(hub_->titleOffset.w, 1.0f);
        EXPECT_EQ(hub_->rowOffset.x, 0.0f);
        EXPECT_NE(Hub()->listener, 0u);
    }
    input::PadTime()->invitationPending = 0;
}

// Mended: from a fresh start (no list ever current) a mode other than the
// title left the current-list word 0 and the states read a missing list.
TEST_F(MenuHubTest, SetUpWithNoCurrentListStartsFromListZero) {
    Store32(kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
    Entry(kMenuHubTopTableAddress, 0, 13, true);
    Entry(kMenuHubTopTableAddress, 1, 13, true);
    Hub()->currentList = 0;
    Hub()->depth = 0;
    Store32(kPreviousModeAddress, 3);
    input::PadTime()->invitationPending = 0;
    SetUpMenuHub(hub_);
    EXPECT_EQ(Hub()->currentList, MenuHubListAt(0).Address());
    EXPECT_EQ(MenuHubListAt(0)->entryTable, kMenuHubTopTableAddress);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 0);
    // State 2 then runs on list 0: a move reaches entry 1.
    hub_->state = 2;
    Press(0, 0x1000);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 2);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 1);
    // With a list current, the same entry keeps it.
    MenuHubListAt(0)->cursor = 1;
    SetUpMenuHub(hub_);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 1);
}

TEST_F(MenuHubTest, SetUpKeepsTheBlockOnlyWhenComingBackFromModeTen) {
    Store32(kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
    for (uint32_t previous : {10u, 3u}) {
        Store32(kPreviousModeAddress, 10);
        SetUpMenuHub(hub_);
        ASSERT_NE(hub_->block, 0u);
        GuestPtr<frontend::SelectResidentBlock> block(hub_->block);
        EXPECT_EQ(block->marker, frontend::kSelectResidentMarker);
        // A word inside the cleared part, as a selection screen left it.
        const GuestAddress probe = hub_->block + 5000;
        Store32(probe, 0x5EED);
        Store32(kPreviousModeAddress, previous);
        SetUpMenuHub(hub_);
        EXPECT_EQ(GuestPtr<frontend::SelectResidentBlock>(hub_->block)->marker, frontend::kSelectResidentMarker);
        EXPECT_EQ(Load32(probe), previous == 10 ? 0x5EEDu : 0u) << previous;
    }
}

TEST_F(MenuHubTest, StateZeroWaitsForTheFileAndBuildsOnlyFromARead) {
    GuestAddress arenaBlock = Alloc(sizeof(framework::NamedArena));
    block_->arena = arenaBlock;
    Current(0, kTable, 0);
    Entry(kTable, 0, 13, true);
    struct Case {
        int32_t status;
        int32_t wantState;
        bool backdrop;
    } cases[] = {{0, 0, false}, {4096, 2, true}, {-1, 2, false}};
    for (const Case& c : cases) {
        hub_->state = 0;
        hub_->backdrop = 0;
        block_->menuReserved = 0;
        block_->menuLoad[2] = uint32_t(c.status);
        block_->menuData = 0x20E00000;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.wantState) << c.status;
        EXPECT_EQ(hub_->backdrop != 0u, c.backdrop) << c.status;
        EXPECT_EQ(block_->menuReserved, c.backdrop ? 1 : 0) << c.status;
        if (c.backdrop) {
            EXPECT_EQ(Load32(hub_->backdrop + 184), 0x20E00000u);
            EXPECT_EQ(GuestPtr<framework::TaskNode>(hub_->backdrop)->descriptor.Address(),
                      kHubBackdropDescriptorAddress);
        }
    }
}

TEST_F(MenuHubTest, StateElevenWaitsForTheSignInWithADialogAfterASecond) {
    GuestAddress manager = Alloc(16);
    Store32(online::kOnlineManagerWord, manager);
    const GuestAddress dialog = Alloc(128);
    FakeRoutine<GuestAddress(GuestAddress)> caption(&online::CreateWaitCaptionC);
    caption.Returns(dialog);
    for (uint32_t outcome : {1u, 2u}) {
        hub_->state = 11;
        hub_->signinFrames = 0;
        hub_->waitDialog = 0;
        Store32(manager, 0);
        const size_t before = caption.callCount();
        for (int i = 0; i < 59; ++i) UpdateMenuHub(hub_);
        EXPECT_EQ(caption.callCount(), before);
        UpdateMenuHub(hub_);
        ASSERT_EQ(caption.callCount(), before + 1);
        EXPECT_EQ(hub_->waitDialog, dialog);
        UpdateMenuHub(hub_);
        EXPECT_EQ(caption.callCount(), before + 1) << "one dialog";
        EXPECT_EQ(hub_->state, 11);
        Store32(manager, outcome);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, outcome == 1 ? 13 : 14);
        EXPECT_EQ(hub_->waitDialog, 0u);
    }
}


TEST_F(MenuHubTest, EverySubScreenKindGetsTheResultWordAndIsFollowed) {
    Entry(kTable, 0, 13, true);
    Current(1, kTable, 0);
    auto finish = [](GuestAddress result) { Store32(result, 1); };
    using A = GuestAddress;
    FakeRoutine<A(A, A, A, A)> confirm(&frontend::SetUpConfirmDialog);
    confirm.Invokes([&](A, A r, A, A) { finish(r); return A{0}; });
    FakeRoutine<A(A, A, A, A, A)> audio(&frontend::SetUpAudioOptionsScreen);
    audio.Invokes([&](A, A r, A, A, A) { finish(r); return A{0}; });
    FakeRoutine<void(A, int32_t, A, uint32_t, A, A, A)> gallery(&StartUnlockGallery);
    gallery.Invokes([&](A, int32_t, A, uint32_t, A, A r, A) { finish(r); });
    FakeRoutine<void(A, int32_t, int32_t, A, uint32_t, A, A, A, int32_t, int32_t, int32_t)> scene(
        &online::StartSceneSubScreen);
    scene.Invokes([&](A, int32_t, int32_t, A, uint32_t, A, A r, A, int32_t, int32_t, int32_t) { finish(r); });
    FakeRoutine<A(A, int32_t, A, A, A)> padConfig(&frontend::OpenPadConfigScreen);
    padConfig.Invokes([&](A, int32_t, A, A r, A) { finish(r); return A{0}; });
    FakeRoutine<A(A, A, A, A, uint32_t, A)> single(&frontend::ConstructSingleOptionScreen);
    single.Invokes([&](A, A, A r, A, uint32_t, A) { finish(r); return A{0}; });
    FakeRoutine<A(A, A, A, A)> optionList(&frontend::ConstructOptionListScreen);
    optionList.Invokes([&](A, A, A r, A) { finish(r); return A{0}; });
    FakeRoutine<void(A, A, int32_t, A)> outcome(&online::InitOutcomeWaitTask);
    outcome.Invokes([&](A, A r, int32_t, A) { finish(r); });
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    const std::pair<int16_t, std::function<size_t()>> cases[] = {
        {-11, [&] { return confirm.callCount(); }},  {-10, [&] { return audio.callCount(); }},
        {-8, [&] { return gallery.callCount(); }},   {-7, [&] { return scene.callCount(); }},
        {-6, [&] { return padConfig.callCount(); }}, {-5, [&] { return single.callCount(); }},
        {-2, [&] { return optionList.callCount(); }}, {17, [&] { return outcome.callCount(); }},
    };
    for (const auto& [kind, count] : cases) {
        Action(13, kind);
        hub_->state = 7;
        hub_->transition = 1.0f;
        hub_->result = 5;
        UpdateMenuHub(hub_);
        EXPECT_EQ(count(), 1u) << kind;
        EXPECT_EQ(hub_->result, 1) << kind;
        EXPECT_EQ(hub_->state, 8) << kind;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 9) << kind;
    }
    EXPECT_EQ(std::get<6>(gallery.calls()[0]), block_->menuData);
}

TEST_F(MenuHubTest, AnInvitationWalksTheMenuToItsEntry) {
    Action(13, 3);
    Entry(kTable, 0, 13, true);
    Entry(kTable, 1, 13, true);
    input::PadTime()->invitationPending = 1;
    // At depth 0 the list's slot 2 puts the cursor on entry 1 (a move, this
    // frame); the next frame confirms it.
    Current(0, kTable, 0);
    hub_->state = 2;
    Press(0);
    UpdateMenuHub(hub_);
    ASSERT_EQ(setCursor_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(setCursor_.calls()[0]), 1);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 1);
    EXPECT_EQ(hub_->state, 2);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 5);
    // Deeper, an entry off the invitation's path goes back to list 0 ...
    Current(0, kTable, 0);
    Current(1, kTable, 0);
    hub_->state = 2;
    UpdateMenuHub(hub_);
    EXPECT_EQ(Hub()->depth, 0);
    EXPECT_EQ(hub_->state, 2);
    // ... and one on it is confirmed where it is.
    const GuestAddress path = 0x8200C018;
    Entry(path, 0, 13, true);
    Current(1, path, 0);
    hub_->state = 2;
    UpdateMenuHub(hub_);
    EXPECT_EQ(Hub()->depth, 1);
    EXPECT_EQ(hub_->state, 5);
    input::PadTime()->invitationPending = 0;
}


TEST_F(MenuHubTest, DrawingScalesTheTitleHidesRowsAndGreysStateFoursRow) {
    using A = GuestAddress;
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(framework::DebugTextExtent));
    extent.Invokes([](A w, A h, A, A) {
        StoreFloat(w, 100.0f);
        StoreFloat(h, 10.0f);
    });
    FakeRoutine<void(float, float, A, uint64_t, uint64_t, A)> title(GUEST_ADDRESS_OF(framework::DebugPrintAt));
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(framework::DebugPrint));
    StoreFloat(0x8200A4A4, 50.0f);   // the title's width limit
    StoreFloat(0x8200B784, 200.0f);  // a row's
    auto doubleOf = [](uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    Entry(kMenuHubTopTableAddress, 0, 13, true);
    Entry(kMenuHubTopTableAddress, 1, 13, false);  // hidden
    Entry(kMenuHubTopTableAddress, 2, 13, true);
    Current(0, kMenuHubTopTableAddress, 0);
    hub_->state = 2;
    DrawMenuHub(hub_);
    ASSERT_EQ(title.callCount(), 1u);
    EXPECT_EQ(doubleOf(std::get<3>(title.calls()[0])), 0.5) << "shrunk to the limit";
    EXPECT_EQ(doubleOf(std::get<4>(title.calls()[0])), 1.0);
    // Two rows (the hidden one takes no place) and no second panel: entry 0 has no sub-list.
    ASSERT_EQ(print.callCount(), 2u);
    EXPECT_EQ(std::get<0>(print.calls()[0]), 0x8200CD28u);
    EXPECT_EQ(std::get<0>(print.calls()[1]), 0x8200CD10u);
    EXPECT_EQ(std::get<4>(print.calls()[1]), 0xC0C0C0FFu);
    EXPECT_EQ(doubleOf(std::get<2>(print.calls()[1])) - doubleOf(std::get<2>(print.calls()[0])),
              double(LoadFloat(0x8200CD54)));
    EXPECT_EQ(block_->highlightVertices[0].w, 1.0f) << "the cursor row's bar";
    // State 0 draws nothing.
    hub_->state = 0;
    DrawMenuHub(hub_);
    EXPECT_EQ(title.callCount(), 1u);
    // Sliding back (state 4) from list 1: its cursor row is grey.
    Entry(kSubTable, 0, 14, true);
    Entry(kSubTable, 1, 14, true);
    Current(1, kSubTable, 1);
    hub_->state = 4;
    hub_->slideTimer = 0.5f;
    const size_t before = print.callCount();
    DrawMenuHub(hub_);
    const auto calls = print.calls();
    ASSERT_EQ(calls.size() - before, 2u + 1u + 2u);  // list 0, the path, list 1
    EXPECT_EQ(std::get<0>(calls.back()), 0x8200CCACu);
    EXPECT_EQ(std::get<4>(calls.back()), 0xC0C0C0FFu);
    EXPECT_EQ(std::get<0>(calls[calls.size() - 2]), 0x8200CC94u);
}

}  // namespace
}  // namespace game::progress
