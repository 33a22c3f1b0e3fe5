// The menu hub: its lists, listener and per-frame states over the task pool.
#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/progress/presence.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/mode_control.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_tables.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/frontend/text_entry/entry_screen.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_sprite.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "game/sound/music.h"

namespace game::frontend {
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
        Store32(progress::kActiveUserIndexAddress, 0);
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
    // The hub's child task whose descriptor is `descriptor`, or 0.
    GuestPtr<framework::TaskNode> ChildWith(GuestAddress descriptor) {
        GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
        for (uint32_t i = 0; i < manager->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> n = manager->nodes + int32_t(i);
            if (!framework::IsFreeTask(n) && n->parent.Address() == hub_.Address() &&
                n->descriptor.Address() == descriptor)
                return n;
        }
        return {};
    }
    GuestAddress ResultWord() const { return hub_.Address() + offsetof(MenuHubTask, result); }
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
    EXPECT_EQ(list->classWord, image::kMenuHubListClass);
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

// The list class's cursor operation answers the record's cursor. The hub
// takes the frame's old cursor from it: with it in the class table a cursor
// moved on one frame stays put on the next, whose confirm starts the entry
// under it; a cursor slot that always answered the first entry would make
// every later frame a move, and no confirm would ever land.
TEST_F(MenuHubTest, TheListCursorOperationLetsAMovedCursorConfirm) {
    for (int16_t cursor : {int16_t(-1), int16_t(0), int16_t(3)}) {
        MenuHubListAt(2)->cursor = cursor;
        EXPECT_EQ(GetMenuHubListCursor(MenuHubListAt(2)), cursor);
    }
    Entry(kTable, 0, 13, true);
    Entry(kTable, 1, 14, true);
    Action(13, 3);
    Action(14, 3);
    struct Case {
        const char* what;
        GuestAddress cursorSlot;
        int32_t wantState;
    } cases[] = {
        {"the list class's operation", GUEST_ADDRESS_OF(GetMenuHubListCursor), 5},
        {"a slot that answers the first entry", no_.address(), 2},
    };
    for (const Case& c : cases) {
        Store32(classTable_ + 4 * kMenuHubListCursorSlot, c.cursorSlot);
        Current(0, kTable, 0);
        hub_->state = 2;
        Press(0, 0x1000);
        UpdateMenuHub(hub_);
        EXPECT_EQ(MenuHubListAt(0)->cursor, 1) << c.what;
        EXPECT_EQ(hub_->state, 2) << c.what;
        Press(0x40);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.wantState) << c.what;
        EXPECT_EQ(MenuHubListAt(0)->cursor, 1) << c.what;
    }
}

// State 5 starts the cursor entry's action: a sub-screen kind hands the
// controlling side its record and slides out; a game mode is set with its
// variable (22 or 23 for an invitation or a join) and leaves, by request
// (kind 0) or by turning this task into the mode's (kinds 1..16); kind 17
// slides out to the lobby screen keeping the title.
TEST_F(MenuHubTest, StateFiveStartsTheEntrysAction) {
    FakeRoutine<void(int32_t, int32_t)> gameMode(&flow::BeginGameMode);
    Entry(kTable, 0, 13, true);
    const GuestAddress variable = Alloc(4);
    // The image's mode table: mode 12's routines, then the end.
    GuestPtr<flow::ModeTableEntry> modes(flow::kModeTableAddress);
    modes[0].modeId = 12;
    modes[0].start = 0x9FFF0300;
    modes[0].update = 0x9FFF0304;
    modes[0].end = 0x9FFF0308;
    modes[1].modeId = -1;
    struct Case {
        const char* what;
        int16_t kind, mode;
        bool withVariable;
        uint8_t invited, joined;
        int32_t wantState, wantKeepTitle, wantVariable, wantPad, wantRequest, wantCurrentMode;
    } cases[] = {
        {"a sub-screen kind", -5, 3, false, 0, 0, 7, 0, -1, 3, -1, -1},
        {"kind -8 keeps the title", -8, 3, false, 0, 0, 7, 1, -1, 3, -1, -1},
        {"kind -7 keeps the title", -7, 3, false, 0, 0, 7, 1, -1, 3, -1, -1},
        {"kind 17: the lobby screen", 17, 3, true, 0, 0, 7, 1, 77, 3, -1, -1},
        {"an invitation stores 22", 17, 3, true, 1, 0, 7, 1, 22, 2, -1, -1},
        {"a join stores 23", 17, 3, true, 0, 1, 7, 1, 23, 1, -1, -1},
        {"kind 0 requests its mode", 0, 9, true, 0, 0, 5, 0, 77, 3, 9, -1},
        {"kinds 1..16 become the mode's task", 2, 12, false, 0, 0, 0, 0, -1, 3, -1, 12},
    };
    for (const Case& c : cases) {
        Store32(framework::kDimActiveAddress, 0);  // the last case's mode fade
        flow::GetModeControl()->requestedMode = -1;
        flow::GetModeControl()->currentMode = 2;
        Action(13, c.kind, c.mode);
        GuestPtr<MenuHubAction> a = GuestPtr<MenuHubAction>(kActions) + 13;
        a->modeArgument = 6;
        a->variable = c.withVariable ? variable : 0u;
        a->value = 77;
        Store32(variable, 0xFFFFFFFF);
        input::PadTime()->invitationPending = c.invited;
        input::PadTime()->invitationPad = 2;
        Store8(flow::kOnlineSessionEndedAddress, c.joined);
        Store8(flow::kOnlineSessionEndPadAddress, 1);
        Current(1, kTable, 0);
        for (int32_t side = 0; side < 2; ++side) {
            fight::GetFighterRecord(side)->humanControlled = 0;
            fight::GetFighterRecord(side)->padNumber = -1;
        }
        hub_->pad = 3;
        hub_->keepTitle = 0;
        hub_->state = 5;
        const size_t modes = gameMode.callCount();
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.wantState) << c.what;
        EXPECT_EQ(hub_->keepTitle, c.wantKeepTitle) << c.what;
        EXPECT_EQ(int32_t(Load32(variable)), c.withVariable ? c.wantVariable : -1) << c.what;
        EXPECT_EQ(gameMode.callCount() - modes, c.kind >= 0 ? 1u : 0u) << c.what;
        if (c.kind >= 0) {
            EXPECT_EQ(gameMode.calls().back(), std::make_tuple(int32_t(c.kind), 6)) << c.what;
        }
        EXPECT_EQ(flow::GetModeControl()->requestedMode, c.wantRequest) << c.what;
        if (c.wantCurrentMode >= 0) {
            EXPECT_EQ(flow::GetModeControl()->currentMode, c.wantCurrentMode) << c.what;
            EXPECT_EQ(flow::GetModeControl()->previousMode, 2) << c.what;
            // The node now runs the mode's routines.
            GuestPtr<framework::TaskNode> node(hub_.Address());
            EXPECT_EQ(node->wordA, 0x9FFF0300u) << c.what;
            EXPECT_EQ(node->wordB, 0x9FFF0304u) << c.what;
            EXPECT_EQ(node->wordC, 0x9FFF0308u) << c.what;
            continue;
        }
        EXPECT_EQ(hub_->pad, c.wantPad) << c.what;
        EXPECT_EQ(input::PadTime()->invitationPending, 0u) << c.what;
        // The controlling side (the pad's low bit) and the other.
        const int32_t side = c.wantPad & 1;
        EXPECT_EQ(Load32(kControllingRecordWord), fight::GetFighterRecord(side).Address()) << c.what;
        EXPECT_EQ(Load32(kOtherRecordWord), fight::GetFighterRecord(side ^ 1).Address()) << c.what;
        if (c.kind < 0) {
            EXPECT_EQ(fight::GetFighterRecord(side)->humanControlled, 1u) << c.what;
            EXPECT_EQ(fight::GetFighterRecord(side)->padNumber, c.wantPad) << c.what;
        }
    }
    Store32(framework::kDimActiveAddress, 0);
    Store8(flow::kOnlineSessionEndedAddress, 0);
}

// An action that leads back to the boot load or the start-up screen (a
// damaged action table) is refused in words: no game mode begins, no mode is
// asked for or switched to, no unlock slot moves, and the menu waits again.
TEST_F(MenuHubTest, AnActionNamingAStartUpModeIsRefused) {
    FakeRoutine<void(int32_t, int32_t)> gameMode(&flow::BeginGameMode);
    guest::testing::LogCapture log("game");
    Entry(kTable, 0, 13, true);
    struct Case {
        int16_t kind, mode;
    } cases[] = {{0, 0}, {0, 1}, {3, 0}, {16, 1}};
    for (const Case& c : cases) {
        flow::GetModeControl()->requestedMode = -1;
        flow::GetModeControl()->currentMode = 40;
        Action(13, c.kind, c.mode);
        (GuestPtr<MenuHubAction>(kActions) + 13)->unlockSlot = 0;
        progress::StatusTable()->slots[0] = 0;
        Current(1, kTable, 0);
        hub_->state = 5;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 2) << c.kind << " " << c.mode;
        EXPECT_EQ(gameMode.callCount(), 0u) << c.kind << " " << c.mode;
        EXPECT_EQ(flow::GetModeControl()->requestedMode, -1) << c.kind << " " << c.mode;
        EXPECT_EQ(flow::GetModeControl()->currentMode, 40) << c.kind << " " << c.mode;
        EXPECT_EQ(progress::StatusTable()->slots[0], 0) << c.kind << " " << c.mode;
        const std::vector<guest::testing::LoggedLine> lines = log.CategoryLines();
        ASSERT_FALSE(lines.empty()) << c.kind << " " << c.mode;
        EXPECT_EQ(lines.back().level, spdlog::level::err) << c.kind << " " << c.mode;
        EXPECT_NE(
            lines.back().text.find("names start-up mode " + std::to_string(c.mode) + ", which only the game's start"),
            std::string::npos)
            << lines.back().text;
    }
}

// A match started from the hub (mode -1): the backdrop is told to end, the
// listener goes, the hub stops drawing and the fighters are started for the
// pad's side; kinds 4 and 5 mark both fighter records.
TEST_F(MenuHubTest, AMatchFromTheHubEndsTheBackdropAndTheListener) {
    FakeRoutine<void(int32_t, int32_t)> gameMode(&flow::BeginGameMode);
    Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
    Entry(kTable, 0, 13, true);
    FakeRoutine<void(int32_t, int32_t)> fighters(&flow::StartFightersForMatch);
    for (int16_t kind : {int16_t(3), int16_t(4)}) {
        Store32(framework::kDimActiveAddress, 0);
        Action(13, kind, -1);
        Current(1, kTable, 0);
        CreateDetachedHubListener();
        ASSERT_NE(Hub()->listener, 0u);
        GuestPtr<framework::TaskNode> backdrop =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(hub_.Address()), 0, 0, 0, 0, 0, 0);
        hub_->backdrop = backdrop.Address();
        for (int32_t side = 0; side < 2; ++side) fight::GetFighterRecord(side)->word4BDC = 0;
        hub_->drawEnable = 1;
        hub_->pad = 1;
        hub_->state = 5;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 6) << kind;
        ASSERT_FALSE(fighters.calls().empty());
        EXPECT_EQ(fighters.calls().back(), std::make_tuple(2, 1)) << kind;
        EXPECT_EQ(hub_->drawEnable, 0u) << kind;
        EXPECT_EQ(hub_->backdrop, 0u) << kind;
        EXPECT_EQ(backdrop->state, 12u) << kind;
        EXPECT_EQ(Hub()->listener, 0u) << kind;
        EXPECT_EQ(fight::GetFighterRecord(1)->padNumber, 1) << kind;
        EXPECT_EQ(fight::GetFighterRecord(1)->humanControlled, 1u) << kind;
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(fight::GetFighterRecord(side)->word4BDC, kind == 4 ? 1 : 0) << kind;
        }
        framework::FreeTaskTree(backdrop);
    }
    Store32(framework::kDimActiveAddress, 0);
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
    while (framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0)) {}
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
    FakeRoutine<void()> pop(&frontend::PopRecentId);
    FakeRoutine<uint32_t()> empty(&frontend::IsRecentIdQueueEmpty);
    empty.Returns(1);
    hub_->state = 14;
    hub_->noticeState = 0;
    hub_->savedState = 2;
    UpdateMenuHub(hub_);
    EXPECT_EQ(pop.callCount(), 1u);
    EXPECT_EQ(hub_->state, 2) << "notice";
    EXPECT_EQ(hub_->noticeBox, 0u);
}

// Every spawn of the hub with the pool exhausted: the backdrop is left out,
// each sub-screen that needs a task goes back at once without calling its
// screen, and the sign-in's wait dialog waits for a node.
TEST_F(MenuHubTest, EverySpawnWithThePoolExhaustedLeavesNoStateWaiting) {
    using A = GuestAddress;
    Entry(kTable, 0, 13, true);
    std::vector<A> filler;
    while (GuestPtr<framework::TaskNode> n =
               framework::SpawnTask(GuestPtr<framework::TaskNode>(hub_.Address()), 0, 0, 0, 0, 0, 0))
        filler.push_back(n.Address());
    ASSERT_FALSE(filler.empty());
    // State 0: the file is read, the backdrop cannot be had.
    GuestAddress arenaBlock = Alloc(sizeof(framework::NamedArena));
    block_->arena = arenaBlock;
    block_->menuData = Alloc(64);
    block_->menuLoad[2] = 64;
    block_->menuLoad[3] = 64;
    Current(0, kTable, 0);
    hub_->state = 0;
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 2);
    EXPECT_EQ(hub_->backdrop, 0u);
    // State 7: every kind whose screen is a task.
    FakeRoutine<void(A, A, A)> viewer(&frontend::SetUpPageViewer);
    FakeRoutine<A(A, A, A, A)> confirm(&frontend::SetUpConfirmDialog);
    FakeRoutine<A(A, A, A, A, A)> audio(&frontend::SetUpAudioOptionsScreen);
    FakeRoutine<A(A, int32_t, A, A, A)> padConfig(&frontend::OpenPadConfigScreen);
    FakeRoutine<A(A, A, A, A, uint32_t, A)> single(&frontend::ConstructSingleOptionScreen);
    FakeRoutine<A(A, A, A, A)> optionList(&frontend::ConstructOptionListScreen);
    FakeRoutine<void(A, A, int32_t, A, uint32_t)> outcome(&frontend::InitOutcomeWaitTask);
    auto called = [&] {
        return viewer.callCount() + confirm.callCount() + audio.callCount() + padConfig.callCount() +
               single.callCount() + optionList.callCount() + outcome.callCount();
    };
    Current(1, kTable, 0);
    for (int16_t kind : {-12, -11, -10, -9, -6, -5, -4, -3, -2, 17}) {
        Action(13, kind);
        hub_->state = 7;
        hub_->transition = 1.0f;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 9) << kind;
        EXPECT_EQ(called(), 0u) << kind << ": no screen without its task";
    }
    // State 11: no dialog while the pool has no node; the first free node gets one.
    GuestAddress manager = Alloc(16);
    Store32(online::kOnlineManagerWord, manager);
    FakeRoutine<A(A)> caption(&frontend::CreateWaitCaptionC);
    caption.Returns(Alloc(128));
    hub_->state = 11;
    hub_->signinFrames = 0;
    hub_->waitDialog = 0;
    for (int i = 0; i < 70; ++i) UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 11);
    EXPECT_EQ(caption.callCount(), 0u);
    EXPECT_EQ(hub_->waitDialog, 0u);
    framework::FreeTaskTree(GuestPtr<framework::TaskNode>(filler.back()));
    UpdateMenuHub(hub_);
    EXPECT_EQ(caption.callCount(), 1u);
    EXPECT_NE(hub_->waitDialog, 0u);
    Store32(online::kOnlineManagerWord, 0);
}

// The slides of states 3 and 4 end when their timer runs out: one level
// deeper or back, and the highlight starts again; otherwise it restarts only
// when list 0's cursor moves (and a move empties the list below).
TEST_F(MenuHubTest, SlidesEndOnTheirTimerAndTheHighlightRestartsOnlyThenOrOnListZero) {
    StoreFloat(0x820067A0, 0.25f);  // the rate
    input::PadTime()->frameStepFactor = 1.0f;
    input::PadTime()->input.players[0].held = 1;  // not idle
    Entry(kTable, 0, 13, true);
    Entry(kTable, 1, 13, true);
    struct Case {
        int32_t state, from, to;
    } cases[] = {{3, 1, 2}, {4, 2, 1}};
    for (const Case& c : cases) {
        for (int32_t d = 0; d <= c.from; ++d) Current(d, kTable, 0);
        Current(c.from, kTable, 0);
        hub_->lastCursor = 0;
        hub_->state = c.state;
        hub_->slideTimer = 1.0f;
        hub_->highlight = 0.0f;
        int frames = 0;
        while (hub_->state == c.state && frames < 10) {
            UpdateMenuHub(hub_);
            ++frames;
        }
        EXPECT_EQ(frames, 5) << c.state << ": 1.0 runs out by 0.25 a frame";
        EXPECT_EQ(hub_->state, 2);
        EXPECT_EQ(Hub()->depth, c.to) << c.state;
        EXPECT_EQ(Hub()->currentList, MenuHubListAt(uint32_t(c.to)).Address()) << c.state;
        EXPECT_EQ(hub_->highlight, 1.0f) << c.state << ": restarted";
        EXPECT_EQ(hub_->slideTimer, 0.0f);
    }
    // List 0's cursor moves: the highlight restarts (then falls in the same frame) and list 1 is emptied.
    Current(0, kTable, 0);
    MenuHubListAt(1)->entryTable = kSubTable;
    hub_->lastCursor = 0;
    hub_->highlight = 0.0f;
    hub_->state = 2;
    Press(0, 0x1000);
    UpdateMenuHub(hub_);
    EXPECT_EQ(MenuHubListAt(0)->cursor, 1);
    EXPECT_EQ(hub_->highlight, 0.75f);
    EXPECT_EQ(hub_->lastCursor, 1);
    EXPECT_EQ(MenuHubListAt(1)->entryTable, 0u) << "the list below is filled again when opened";
    Press(0, 0);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->highlight, 0.5f) << "no move: it only falls";
    // A move on list 1 leaves list 0's cursor and the highlight falling.
    Current(1, kTable, 0);
    Press(0, 0x1000);
    UpdateMenuHub(hub_);
    EXPECT_EQ(MenuHubListAt(1)->cursor, 1);
    EXPECT_EQ(hub_->highlight, 0.25f);
}

// State 7 raises the transition level frame by frame, sliding the rows, the
// panel and (unless the title stays) the title away and closing an online
// dialog; state 9 lowers it and, at 0, comes back to the menu.
// The slide takes down an open statistics card through the card's own close:
// hidden in the same frame and handed to its end.
TEST_F(MenuHubTest, TheSlideClosesAnOpenStatisticsCard) {
    using A = GuestAddress;
    StoreFloat(0x820067A0, 0.25f);
    input::PadTime()->frameStepFactor = 1.0f;
    FakeRoutine<void(A, A, A)> viewer(&frontend::SetUpPageViewer);
    Entry(kTable, 0, 13, true);
    Action(13, -12);
    Current(1, kTable, 0);
    // A card with its picture and one text sprite (the other elements absent).
    GuestPtr<framework::TaskNode> card = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(card);
    GuestPtr<frontend::PlayerStatsCard> c(card.Address());
    const A picture = Alloc(sizeof(frontend::SpriteElement)), sprite = Alloc(sizeof(text::TextSprite));
    GuestPtr<frontend::SpriteElement>(picture)->draw.visible = 1;
    GuestPtr<text::TextSprite>(sprite)->flag = 1;
    GuestPtr<text::TextSprite>(sprite)->shownFactor = 1.0f;
    c->picture = picture;
    c->texts[0] = sprite;
    hub_->state = 7;
    hub_->transition = 0.0f;
    hub_->onlineDialog = card.Address();
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->onlineDialog, 0u);
    EXPECT_EQ(GuestPtr<frontend::SpriteElement>(picture)->draw.visible, 0);
    EXPECT_EQ(GuestPtr<text::TextSprite>(sprite)->flag, 0);
    EXPECT_EQ(card->state, framework::kTaskStateFinish);
}

TEST_F(MenuHubTest, TheTransitionsSlideOutAndBackFrameByFrame) {
    using A = GuestAddress;
    StoreFloat(0x820067A0, 0.25f);
    input::PadTime()->frameStepFactor = 1.0f;
    input::PadTime()->input.players[0].held = 1;
    StoreFloat(0x820007DC, 0.5f);  // the ease factor and offset
    StoreFloat(0x820042A8, 0.1f);
    StoreFloat(0x8200CE1C, 100.0f);
    StoreFloat(0x820079B4, 200.0f);
    StoreFloat(0x8200CE20, 300.0f);
    FakeRoutine<void(A)> closeCard(&frontend::ClosePlayerStatsCard);
    FakeRoutine<void(A, A, A)> viewer(&frontend::SetUpPageViewer);
    Entry(kTable, 0, 13, true);
    Action(13, -12);
    Current(1, kTable, 0);
    for (int32_t keepTitle : {0, 1}) {
        hub_->state = 7;
        hub_->transition = 0.0f;
        hub_->keepTitle = keepTitle;
        hub_->titleOffset.y = -1.0f;
        hub_->onlineDialog = 0x20E00000;
        std::vector<float> levels;
        while (hub_->state == 7 && levels.size() < 10) {
            UpdateMenuHub(hub_);
            levels.push_back(hub_->transition);
            const float eased = std::min(1.0f, 1.0f + framework::AngleSin(hub_->transition * 0.5f + 0.1f));
            EXPECT_EQ(hub_->rowOffset.x, eased * 100.0f);
            EXPECT_EQ(hub_->panelOffset.x, eased * 200.0f);
            EXPECT_EQ(hub_->titleOffset.y, keepTitle ? -1.0f : eased * 300.0f) << keepTitle;
            EXPECT_EQ(hub_->onlineDialog, 0u);
        }
        EXPECT_EQ(levels, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << keepTitle;
        EXPECT_EQ(hub_->state, 8);
    }
    EXPECT_EQ(closeCard.callCount(), 2u) << "once per slide: the dialog was open";
    // Back: 1.0 falls to 0, then the menu takes input again with both sides released.
    for (int32_t side = 0; side < 2; ++side) fight::GetFighterRecord(side)->humanControlled = 1;
    // The presence update the slide back makes, recorded.
    FakeRoutine<int32_t(int32_t, int32_t)> presence_{&progress::UpdateUserPresenceContexts};
    const size_t presence = presence_.callCount();
    hub_->state = 9;
    int frames = 0;
    while (hub_->state == 9 && frames < 10) {
        UpdateMenuHub(hub_);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(hub_->state, 2);
    EXPECT_EQ(hub_->transition, 0.0f);
    ASSERT_EQ(presence_.callCount() - presence, 1u);
    EXPECT_EQ(presence_.calls().back(), std::make_tuple(1, 0));
    EXPECT_EQ(fight::GetFighterRecord(0)->humanControlled, 0u);
    EXPECT_EQ(fight::GetFighterRecord(1)->humanControlled, 0u);
}

// The notices: one box per queued id, closed by the pad's confirm and gone
// once the box says so; the last one takes the menu back to list 0 (to
// state 9 after a sub-screen's slide). State 12's box closes on a confirm and
// state 13 reports the first online result with notice 27.
TEST_F(MenuHubTest, NoticesShowOneByOneAndTheOnlineResultIsReported) {
    using A = GuestAddress;
    std::vector<A> boxes;
    FakeRoutine<A(A, A, int32_t, int32_t)> dialog(&frontend::InitMessageDialog);
    dialog.Invokes([&](A, A, int32_t, int32_t) {
        boxes.push_back(Alloc(256));
        return boxes.back();
    });
    FakeRoutine<int32_t()> peek(&frontend::PeekRecentId);
    peek.ReturnsInOrder({27, 28});
    FakeRoutine<void()> pop(&frontend::PopRecentId);
    FakeRoutine<uint32_t()> empty(&frontend::IsRecentIdQueueEmpty);
    empty.ReturnsInOrder({0, 1});
    Entry(kTable, 0, 13, true);
    Current(0, kTable, 0);
    Current(1, kTable, 0);
    Store8(flow::kOnlineSessionEndedAddress, 1);
    hub_->state = 14;
    hub_->noticeState = 0;
    hub_->savedState = 7;
    hub_->waitDialog = Alloc(128);
    for (int notice = 0; notice < 2; ++notice) {
        Press(0);
        UpdateMenuHub(hub_);
        ASSERT_EQ(boxes.size(), size_t(notice + 1));
        EXPECT_EQ(hub_->noticeBox, boxes.back());
        EXPECT_EQ(hub_->noticeState, 1);
        EXPECT_EQ(hub_->waitDialog, 0u) << "the wait dialog closes first";
        EXPECT_EQ(std::get<2>(dialog.calls().back()), 27 + notice);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->noticeState, 1) << "waits for the confirm";
        Press(0x40);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->noticeState, 2);
        Press(0);
        UpdateMenuHub(hub_);
        EXPECT_EQ(pop.callCount(), size_t(notice)) << "the box has not said it is gone";
        Store32(boxes.back() + 144, 5);
        UpdateMenuHub(hub_);
        EXPECT_EQ(pop.callCount(), size_t(notice + 1));
        EXPECT_EQ(hub_->noticeState, 0);
    }
    EXPECT_EQ(hub_->state, 9) << "after a sub-screen's slide";
    EXPECT_EQ(hub_->noticeBox, 0u);
    EXPECT_EQ(Hub()->depth, 0);
    EXPECT_EQ(Load8(flow::kOnlineSessionEndedAddress), 0u);
    // State 12: the box closes on a confirm, then state 13 has nothing to report.
    hub_->state = 12;
    hub_->noticeBox = Alloc(256);
    Press(0);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 12);
    Press(0x40);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 13);
    EXPECT_EQ(hub_->noticeBox, 0u);
    Store8(0x82577C7C, 0);
    Press(0);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 2);
    // The first result reported: notice 27, and the mark that one was.
    FakeRoutine<void(int32_t)> add(&frontend::AddRecentId);
    Store8(0x82577C7C, 1);
    Store8(0x82577C7D, 0);
    Store32(0x82577C88, 40);
    hub_->state = 13;
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 14);
    ASSERT_EQ(add.callCount(), 1u);
    EXPECT_EQ(std::get<0>(add.calls()[0]), 27);
    EXPECT_EQ(Load8(0x82577C7D), 1u);
    EXPECT_EQ(Load8(0x82577C7C), 0u);
    EXPECT_EQ(Load32(0x82577C88), 40u) << "the count is kept the first time";
}

// Without input at depth 0 or 1 the idle timer runs to its limit and the
// hub asks for mode 5; any input, or a deeper list, keeps it at 0.
TEST_F(MenuHubTest, TheIdleTimerFallsBackToTheTitle) {
    StoreFloat(0x820067A0, 0.25f);
    StoreFloat(0x82006CF4, 1.0f);
    input::PadTime()->frameStepFactor = 1.0f;
    Entry(kTable, 0, 13, true);
    struct Case {
        int32_t depth;
        uint32_t held;
        int32_t wantRequest;
        float wantTimer;
    } cases[] = {{0, 0, 5, 1.25f}, {1, 0, 5, 1.25f}, {0, 1, -1, 0.0f}, {2, 0, -1, 0.0f}};
    for (const Case& c : cases) {
        Store32(framework::kDimActiveAddress, 0);
        flow::GetModeControl()->requestedMode = -1;
        for (int32_t d = 0; d <= c.depth; ++d) Current(d, kTable, 0);
        Current(c.depth, kTable, 0);
        input::PadTime()->input.players[0].held = c.held;
        hub_->idleTimer = 0.0f;
        hub_->state = 2;
        for (int n = 0; n < 6 && flow::GetModeControl()->requestedMode == -1; ++n) {
            Store32(framework::kDimActiveAddress, 0);
            UpdateMenuHub(hub_);
        }
        EXPECT_EQ(flow::GetModeControl()->requestedMode, c.wantRequest) << c.depth << " " << c.held;
        EXPECT_EQ(hub_->idleTimer, c.wantTimer) << c.depth << " " << c.held;
    }
    Store32(framework::kDimActiveAddress, 0);
    input::PadTime()->input.players[0].held = 0;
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
    FakeRoutine<void(int32_t)> add(&frontend::AddRecentId);
    FakeRoutine<uint32_t()> upload(&progress::UploadOnlineRecord);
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
    FakeRoutine<void(int32_t)> add(&frontend::AddRecentId);
    GuestPtr<MenuHubListener> listener(Alloc(8));
    listener->owner = 0;
    Store32(progress::kActiveUserIndexAddress, 2);
    input::PadTime()->invitationPending = 1;
    NotifyMenuHubListener(listener, 9);
    EXPECT_EQ(add.callCount(), 1u);
    EXPECT_EQ(Load8(flow::kOnlineSessionEndedAddress), 1u);
    EXPECT_EQ(Load8(flow::kOnlineSessionEndPadAddress), 2u);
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
    EXPECT_EQ(listener->classWord, online::kListenerBaseClass);
}

// The owned listener by the hub's state: only on an online entry below list
// 0 does an event reach the hub; state 8 only saves its state, states 0 and 9
// mark a join, state 12 also closes its box, the others go to the notices;
// events 9, 14 and 15 (not 13) drop a pending invitation in every case.
TEST_F(MenuHubTest, TheListenerActsByTheHubsStateAndEntry) {
    FakeRoutine<void(int32_t)> add(&frontend::AddRecentId);
    GuestPtr<MenuHubListener> listener(Alloc(8));
    listener->owner = hub_.Address();
    Entry(kTable, 0, 12, true);  // an online entry
    Entry(kTable, 1, 20, true);  // one of the online actions
    Entry(kTable, 2, 14, true);  // not online
    Store32(progress::kActiveUserIndexAddress, 3);
    struct Case {
        const char* what;
        int32_t depth, cursor, state, event;
        int32_t wantState;
        bool wantAdded, wantJoin, wantClose, wantInvitationDropped;
    } cases[] = {
        {"depth 0: nothing", 0, 0, 2, 9, 2, false, false, false, true},
        {"not an online entry", 1, 2, 2, 14, 2, false, false, false, true},
        {"menu input goes to the notices", 1, 0, 2, 13, 14, true, false, false, false},
        {"an online action too", 1, 1, 3, 15, 14, true, false, false, true},
        {"state 8 only saves", 1, 0, 8, 9, 8, false, false, false, true},
        {"state 0 marks the join", 1, 0, 0, 9, 0, true, true, false, true},
        {"state 9 marks the join", 1, 1, 9, 13, 9, true, true, false, false},
        {"state 12 closes its box", 1, 0, 12, 14, 14, true, false, true, true},
    };
    for (const Case& c : cases) {
        Current(0, kTable, 0);
        Current(c.depth, kTable, int16_t(c.cursor));
        hub_->state = c.state;
        hub_->savedState = -1;
        hub_->noticeBox = Alloc(256);
        GuestPtr<frontend::ScreenElement> element(Alloc(sizeof(frontend::ScreenElement)));
        Store32(hub_->noticeBox + 140, element.Address());
        Store8(flow::kOnlineSessionEndedAddress, 0);
        Store8(flow::kOnlineSessionEndPadAddress, 0);
        input::PadTime()->invitationPending = 1;
        const size_t added = add.callCount();
        NotifyMenuHubListener(listener, c.event);
        EXPECT_EQ(hub_->state, c.wantState) << c.what;
        const bool reached = c.depth != 0 && c.cursor != 2;
        EXPECT_EQ(hub_->savedState, reached ? c.state : -1) << c.what;
        EXPECT_EQ(add.callCount() - added, c.wantAdded ? 1u : 0u) << c.what;
        if (c.wantAdded) {
            EXPECT_EQ(std::get<0>(add.calls().back()), c.event) << c.what;
        }
        EXPECT_EQ(Load8(flow::kOnlineSessionEndedAddress), c.wantJoin ? 1u : 0u) << c.what;
        EXPECT_EQ(Load8(flow::kOnlineSessionEndPadAddress), c.wantJoin ? 3u : 0u) << c.what;
        EXPECT_EQ(element->state == frontend::kElementClosing, c.wantClose) << c.what << ": the box asked to close";
        EXPECT_EQ(input::PadTime()->invitationPending, c.wantInvitationDropped ? 0u : 1u) << c.what;
    }
    input::PadTime()->invitationPending = 0;
    Store8(flow::kOnlineSessionEndedAddress, 0);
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
    Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));  // slot 0, from the image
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
        EXPECT_EQ(list0->entryTable, c.reset ? image::kMenuHubTopTable : kTable) << c.previousMode;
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
    Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
    Entry(image::kMenuHubTopTable, 0, 13, true);
    Entry(image::kMenuHubTopTable, 1, 13, true);
    Hub()->currentList = 0;
    Hub()->depth = 0;
    Store32(kPreviousModeAddress, 3);
    input::PadTime()->invitationPending = 0;
    SetUpMenuHub(hub_);
    EXPECT_EQ(Hub()->currentList, MenuHubListAt(0).Address());
    EXPECT_EQ(MenuHubListAt(0)->entryTable, image::kMenuHubTopTable);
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
    Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(DeleteMenuHubListener));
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
                      image::kHubBackdropDescriptor);
        }
    }
}

TEST_F(MenuHubTest, StateElevenWaitsForTheSignInWithADialogAfterASecond) {
    GuestAddress manager = Alloc(16);
    Store32(online::kOnlineManagerWord, manager);
    const GuestAddress dialog = Alloc(128);
    FakeRoutine<GuestAddress(GuestAddress)> caption(&frontend::CreateWaitCaptionC);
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
    confirm.Invokes([&](A, A r, A, A) {
        finish(r);
        return A{0};
    });
    FakeRoutine<A(A, A, A, A, A)> audio(&frontend::SetUpAudioOptionsScreen);
    audio.Invokes([&](A, A r, A, A, A) {
        finish(r);
        return A{0};
    });
    FakeRoutine<void(A, int32_t, A, uint32_t, A, A, A)> gallery(&progress::StartUnlockGallery);
    gallery.Invokes([&](A, int32_t, A, uint32_t, A, A r, A) { finish(r); });
    FakeRoutine scene(&frontend::OpenEntryScreen);
    scene.Invokes([&](GuestPtr<framework::TaskNode>, int32_t, A, A, A, A r, A, int32_t, A, int32_t) {
        finish(r);
        return A{0};
    });
    FakeRoutine<A(A, int32_t, A, A, A)> padConfig(&frontend::OpenPadConfigScreen);
    padConfig.Invokes([&](A, int32_t, A, A r, A) {
        finish(r);
        return A{0};
    });
    FakeRoutine<A(A, A, A, A, uint32_t, A)> single(&frontend::ConstructSingleOptionScreen);
    single.Invokes([&](A, A, A r, A, uint32_t, A) {
        finish(r);
        return A{0};
    });
    FakeRoutine<A(A, A, A, A)> optionList(&frontend::ConstructOptionListScreen);
    optionList.Invokes([&](A, A, A r, A) {
        finish(r);
        return A{0};
    });
    FakeRoutine<void(A, A, int32_t, A, uint32_t)> outcome(&frontend::InitOutcomeWaitTask);
    outcome.Invokes([&](A, A r, int32_t, A, uint32_t) { finish(r); });
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    const std::pair<int16_t, std::function<size_t()>> cases[] = {
        {-11, [&] { return confirm.callCount(); }},   {-10, [&] { return audio.callCount(); }},
        {-8, [&] { return gallery.callCount(); }},    {-7, [&] { return scene.callCount(); }},
        {-6, [&] { return padConfig.callCount(); }},  {-5, [&] { return single.callCount(); }},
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
    // Kind -7: the text-entry screen under the hub on the settings block's
    // text (10 characters) and a second text of 4 in the screen's own buffer.
    const auto entry = scene.calls()[0];
    EXPECT_EQ(std::get<0>(entry).Address(), hub_.Address());
    EXPECT_EQ(std::get<2>(entry), 0u) << "no reference word";
    EXPECT_EQ(std::get<6>(entry), frontend::kSettingsBlockAddress);
    EXPECT_EQ(std::get<7>(entry), 10);
    EXPECT_EQ(std::get<8>(entry), 0u);
    EXPECT_EQ(std::get<9>(entry), 4);
}

// Kind -8 starts the real unlock gallery under the hub with the hub's result
// word and pad record; the hub follows once the gallery has closed.
TEST_F(MenuHubTest, TheUnlockGalleryReportsItsCloseThroughTheResultWord) {
    Entry(kTable, 0, 13, true);
    Current(1, kTable, 0);
    Action(13, -8);
    using A = GuestAddress;
    FakeRoutine<A(int32_t, int32_t, A)> popup(&progress::ShowUnlockMessage);
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music(&sound::PlayMusicTrack);
    FakeRoutine<void(float, float, int32_t, int32_t)> volume(&sound::SetMusicVolume);
    FakeRoutine<void(float, float, A)> print(&render::DebugPrintAtText);
    FakeRoutine<void(uint32_t, uint32_t, uint32_t, uint32_t)> help(&frontend::DrawInfoPanelText);
    FakeRoutine<void()> sceneKind(&flow::SetSceneKind6);
    hub_->state = 7;
    hub_->transition = 1.0f;
    hub_->result = 5;
    UpdateMenuHub(hub_);
    const GuestPtr<framework::TaskNode> gallery = ChildWith(framework::kGenericTaskDescriptorAddress);
    ASSERT_TRUE(gallery);
    ASSERT_EQ(uint32_t{gallery->wordB}, GUEST_ADDRESS_OF(progress::UnlockGalleryUpdate));
    progress::UnlockGallery& g = *progress::UnlockGalleryOf(gallery);
    EXPECT_EQ(uint32_t{g.galleryDoneFlag}, hub_.Address() + offsetof(MenuHubTask, result));
    EXPECT_NE(uint32_t{g.galleryInput}, 0u);
    EXPECT_EQ(hub_->result, 0);
    EXPECT_EQ(hub_->state, 8);
    progress::UnlockGalleryStart(gallery);
    progress::g_unlockGalleryImageData.epsilon = 0.01f;
    g.galleryClosing = 1u;
    g.galleryFade = 0.0f;
    progress::UnlockGalleryUpdate(gallery);
    progress::g_unlockGalleryImageData = progress::UnlockGalleryImageData{};
    EXPECT_EQ(hub_->result, 1);
    UpdateMenuHub(hub_);
    EXPECT_EQ(hub_->state, 9);
}

// The three kinds whose sub-screen is a task of the image's own descriptor:
// the hub writes the result word and the pad record (and, for two of them,
// a texture set of the resident data) into its work area, and follows the
// result the screen writes there.
TEST_F(MenuHubTest, TheDescriptorKindsFillTheirTaskAndFollowItsResult) {
    Entry(kTable, 0, 13, true);
    Entry(kTable, 1, 14, true);
    const GuestAddress data = Alloc(64);
    block_->menuData = data;
    block_->menuLoad[2] = 64;  // read
    block_->menuLoad[3] = 64;
    StoreFloat(0x820068C0, 12.0f);  // the default repeat pair
    StoreFloat(0x820040F0, 3.0f);
    FakeRoutine<uint32_t()> changed(&frontend::GetOptionsChanged);
    struct Case {
        int16_t kind;
        GuestAddress descriptor;
        uint32_t resultAt, padAt, textureAt;  // 0: none
        bool resetsSpeed;
    } cases[] = {
        {-9, 0x8200CD90, 80, 84, 88, false},
        {-4, 0x8200CC08, 104, 108, 0, true},
        {-3, 0x8200CD7C, 108, 112, 116, false},
    };
    for (const Case& c : cases) {
        Action(13, c.kind);
        Current(0, kTable, 0);
        Current(1, kTable, 0);
        Store32(progress::kActiveUserIndexAddress, 1);
        input::SetInputRepeatTiming(40.0f, 20.0f);
        hub_->state = 7;
        hub_->transition = 1.0f;
        hub_->result = 5;
        UpdateMenuHub(hub_);
        ASSERT_EQ(hub_->state, 8) << c.kind;
        EXPECT_EQ(hub_->result, 0) << c.kind;
        GuestPtr<framework::TaskNode> screen = ChildWith(c.descriptor);
        ASSERT_TRUE(screen) << c.kind;
        EXPECT_EQ(Load32(screen.Address() + c.resultAt), ResultWord()) << c.kind;
        EXPECT_EQ(Load32(screen.Address() + c.padAt), input::kPadTimeStateAddress + 136u) << c.kind;
        if (c.textureAt != 0) {
            GuestPtr<render::TextureSetHolder> set(Load32(screen.Address() + c.textureAt));
            ASSERT_TRUE(set) << c.kind;
            EXPECT_EQ(set->count, 1u) << c.kind << ": one image from the raw data";
        }
        const input::PadInputBlock& repeat = input::PadTime()->input;
        EXPECT_EQ(repeat.repeatDelay, c.resetsSpeed ? 12.0f : 40.0f) << c.kind;
        EXPECT_EQ(repeat.repeatInterval, c.resetsSpeed ? 3.0f : 20.0f) << c.kind;
        // The screen runs and writes its result through the word it was given: 2 goes back to list 0.
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 8) << c.kind << ": waits while the result is 0";
        Store32(Load32(screen.Address() + c.resultAt), 2);
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 9) << c.kind;
        EXPECT_EQ(Hub()->depth, 0) << c.kind;
        framework::FreeTaskTree(screen);
    }
}

// After a failed read of the resident file nothing is built from its bytes:
// the two kinds that hand a texture set hand none.
TEST_F(MenuHubTest, TheDescriptorKindsBuildNoTextureSetFromAFailedRead) {
    Entry(kTable, 0, 13, true);
    Current(1, kTable, 0);
    block_->menuData = Alloc(64);
    block_->menuLoad[2] = uint32_t(-1);
    block_->menuLoad[3] = 0;
    for (auto [kind, descriptor, textureAt] :
         {std::tuple{int16_t(-9), 0x8200CD90u, 88u}, std::tuple{int16_t(-3), 0x8200CD7Cu, 116u}}) {
        Action(13, kind);
        hub_->state = 7;
        hub_->transition = 1.0f;
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, 8) << kind;
        GuestPtr<framework::TaskNode> screen = ChildWith(descriptor);
        ASSERT_TRUE(screen) << kind;
        EXPECT_EQ(Load32(screen.Address() + textureAt), 0u) << kind;
        EXPECT_EQ(Load32(screen.Address() + textureAt - 8), ResultWord()) << kind << ": the screen still opens";
        framework::FreeTaskTree(screen);
    }
}

// State 15, entered by the listener's interrupt, opens the online dialog once
// and goes back to the state it interrupted.
TEST_F(MenuHubTest, StateFifteenOpensTheOnlineDialogAndGoesBackToTheSavedState) {
    using A = GuestAddress;
    const A dialog = Alloc(64);
    const A manager = Alloc(online::kOnlineManagerBytes);
    struct Seen {
        A node = 0, data = 0, name = 0;
        float position[4] = {};
        uint32_t icon = 1, bytes = 0;
    } seen;
    FakeRoutine<A(A, A, A, A, uint32_t, uint32_t, uint32_t)> card(&frontend::InitPlayerStatsCard);
    card.Invokes([&](A node, A data, A position, A info, uint32_t flag, uint32_t word, uint32_t bytes) {
        seen.bytes = bytes;
        seen.node = node;
        seen.data = data;
        seen.name = Load32(info);
        for (int k = 0; k < 4; ++k) seen.position[k] = LoadFloat(position + 4u * uint32_t(k));
        seen.icon = uint32_t(flag) | word;
        return dialog;
    });
    StoreFloat(0x82007540, 320.0f);
    StoreFloat(0x8200A3E8, 96.0f);
    block_->menuData = 0x20E00000;
    block_->menuLoad[3] = 0x4321;  // the resident file's loaded size
    Entry(kTable, 0, 12, true);    // an online entry: the manager's dialog belongs to it
    GuestPtr<MenuHubListener> listener(Alloc(8));
    listener->owner = hub_.Address();
    struct Case {
        const char* what;
        int32_t saved;
        bool withManager, open, exhausted, wantCard;
    } cases[] = {
        {"menu input", 2, true, false, false, true},          {"a slide", 3, true, false, false, true},
        {"a sign-in", 11, true, false, false, true},          {"a dialog already open", 2, true, true, false, false},
        {"no online manager", 9, false, false, false, false}, {"no task node", 2, true, false, true, false},
    };
    for (const Case& c : cases) {
        Current(0, kTable, 0);
        Current(1, kTable, 0);
        Store32(online::kOnlineManagerWord, c.withManager ? manager : 0u);
        Store32(manager, 0);  // a sign-in in state 11 keeps working
        hub_->onlineDialog = c.open ? dialog : 0u;
        hub_->state = c.saved;
        hub_->transition = 0.5f;
        hub_->slideTimer = 1.0f;
        InterruptMenuHubListener(listener);
        ASSERT_EQ(hub_->state, 15) << c.what;
        ASSERT_EQ(hub_->savedState, c.saved) << c.what;
        std::vector<GuestAddress> filler;
        if (c.exhausted)
            while (GuestPtr<framework::TaskNode> n =
                       framework::SpawnTask(GuestPtr<framework::TaskNode>(hub_.Address()), 0, 0, 0, 0, 0, 0))
                filler.push_back(n.Address());
        const size_t before = card.callCount();
        UpdateMenuHub(hub_);
        EXPECT_EQ(hub_->state, c.saved) << c.what;
        ASSERT_EQ(card.callCount() - before, c.wantCard ? 1u : 0u) << c.what;
        EXPECT_EQ(hub_->onlineDialog, c.wantCard || c.open ? dialog : 0u) << c.what;
        if (c.wantCard) {
            ASSERT_NE(seen.node, 0u);
            EXPECT_EQ(GuestPtr<framework::TaskNode>(seen.node)->parent.Address(), hub_.Address()) << c.what;
            EXPECT_EQ(seen.data, 0x20E00000u) << c.what;
            EXPECT_EQ(seen.name, manager + offsetof(online::OnlineManager, primaryName)) << c.what;
            EXPECT_EQ(seen.position[0], 320.0f);
            EXPECT_EQ(seen.position[1], 96.0f);
            EXPECT_EQ(seen.position[2], 1.0f);
            EXPECT_EQ(seen.position[3], 1.0f);
            EXPECT_EQ(seen.icon, 0u);
            EXPECT_EQ(seen.bytes, 0x4321u) << "the card's texture set is bounded by the resident file";
            framework::FreeTaskTree(GuestPtr<framework::TaskNode>(seen.node));
            seen.node = 0;
        }
        // The next frame is the saved state's own: no second dialog.
        UpdateMenuHub(hub_);
        EXPECT_EQ(card.callCount() - before, c.wantCard ? 1u : 0u) << c.what;
        for (GuestAddress n : filler) framework::FreeTaskTree(GuestPtr<framework::TaskNode>(n));
    }
    Store32(online::kOnlineManagerWord, 0);
}

// The backdrop's start routine with the pool running out part-way: a sprite
// or task the pool cannot give leaves its slot 0 and gets none of its
// fields; the ones before it are set up and the routine still finishes.
TEST_F(MenuHubTest, TheBackdropTakesWhatThePoolGivesWhereverItRunsOut) {
    using A = GuestAddress;
    std::vector<A> sprites;
    FakeRoutine<A(A, int32_t, A, A, A, int32_t, A, int32_t)> drift(&fight::SpawnDriftTask);
    drift.Invokes([&](A, int32_t, A, A, A, int32_t, A, int32_t) {
        sprites.push_back(framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0).Address());
        return sprites.back();
    });
    const A data = Alloc(64);
    block_->menuLoad[3] = 64;
    const A hooks[9] = {0x8200CA88, 0x8200CA88, 0x8200CB08, 0x8200CAC8, 0x8200CB48,
                        0x8200CB48, 0x8200CB48, 0x8200CB48, 0x8200CB48};
    for (uint32_t free : {0u, 1u, 2u, 5u, 9u, 10u, 11u}) {
        // A pool of its own: the hub, its backdrop and `free` nodes more.
        const uint32_t count = free + 2;
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + count * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(pool, 0, count);
        GuestPtr<framework::TaskNode> hubNode =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        GuestPtr<MenuHubTask>(hubNode.Address())->block = block_.Address();
        GuestPtr<framework::TaskNode> backdrop = framework::SpawnTask(hubNode, 0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(backdrop);
        Store32(backdrop.Address() + 184, data);
        framework::Scheduler()->current = backdrop;
        sprites.clear();
        StartHubBackdropTask(backdrop);
        ASSERT_EQ(sprites.size(), 9u) << free << ": every sprite is asked for";
        for (uint32_t k = 0; k < 9; ++k) {
            EXPECT_EQ(sprites[k] != 0u, k < free) << free << " sprite " << k;
            if (sprites[k] != 0u) {
                EXPECT_EQ(GuestPtr<fight::DriftElement>(sprites[k])->motionHook, hooks[k]) << free << " " << k;
            }
        }
        EXPECT_EQ(Load32(backdrop.Address() + 112), sprites[0]) << free;
        EXPECT_EQ(Load32(backdrop.Address() + 116), sprites[1]) << free;
        // The two generic tasks after the sprites.
        uint32_t generic = 0;
        GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
        for (uint32_t i = 0; i < count; ++i) {
            GuestPtr<framework::TaskNode> n = manager->nodes + int32_t(i);
            if (framework::IsFreeTask(n) || n->parent.Address() != backdrop.Address()) continue;
            if (n->descriptor.Address() != framework::kGenericTaskDescriptorAddress) continue;
            EXPECT_EQ(Load32(n.Address() + 100), data);
            EXPECT_EQ(n->priority, generic == 0 ? 2 : 8) << free;
            ++generic;
        }
        EXPECT_EQ(generic, free > 9 ? free - 9 : 0u) << free;
        EXPECT_EQ(backdrop->wordC, 1u) << free;
        const A set = Load32(backdrop.Address() + 188);
        ASSERT_NE(set, 0u) << free;
        // The hub sways what there is; the end routine gives the set back.
        GuestPtr<MenuHubTask>(hubNode.Address())->backdrop = backdrop.Address();
        EndHubBackdropTask(backdrop);
        EXPECT_EQ(Load32(backdrop.Address() + 188), 0u) << free;
    }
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
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    extent.Invokes([](A w, A h, A, A) {
        StoreFloat(w, 100.0f);
        StoreFloat(h, 10.0f);
    });
    FakeRoutine<void(float, float, A, uint64_t, uint64_t, A)> title(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    StoreFloat(0x8200A4A4, 50.0f);   // the title's width limit
    StoreFloat(0x8200B784, 200.0f);  // a row's
    auto doubleOf = [](uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    Entry(image::kMenuHubTopTable, 0, 13, true);
    Entry(image::kMenuHubTopTable, 1, 13, false);  // hidden
    Entry(image::kMenuHubTopTable, 2, 13, true);
    Current(0, image::kMenuHubTopTable, 0);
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

// A sub-list row whose text the tables do not give is drawn with an empty label.
TEST_F(MenuHubTest, ASubListRowWithoutItsTextIsDrawnEmpty) {
    using A = GuestAddress;
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(float, float, A, uint64_t, uint64_t, A)> title(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    Entry(image::kMenuHubTopTable, 0, 2, true);
    Entry(kSubTable, 0, 14, true);
    Entry(kSubTable, 1, 14, true);
    // The special text, whose word the image leaves at 0: the text lookup answers address 0.
    for (int32_t i = 0; i < 2; ++i) (GuestPtr<MenuHubEntry>(kSubTable) + i)->text = text::kSpecialTextId;
    Store32(text::kSpecialTextAddress, 0);
    ASSERT_EQ(text::LookupText(text::kSpecialTextId, 0), 0u);
    Current(1, kSubTable, 0);
    hub_->state = 2;
    DrawMenuHub(hub_);
    const auto calls = print.calls();
    ASSERT_GE(calls.size(), 2u);
    // The sub-list's two rows, each with an empty label in the row buffer.
    for (size_t i = calls.size() - 2; i < calls.size(); ++i) EXPECT_EQ(Load8(std::get<7>(calls[i])), 0u) << i;
}

// At depth 0 the second panel previews the cursor entry's sub-list: nothing
// when that list is empty or missing (or the entry opens none), its rows when
// it has some.
TEST_F(MenuHubTest, TheSecondPanelPreviewsOnlyASubListWithRows) {
    using A = GuestAddress;
    FakeRoutine<void(A, A, A, A)> extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(float, float, A, uint64_t, uint64_t, A)> title(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine<void(A, uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, uint64_t, A)> print(
        GUEST_ADDRESS_OF(render::DebugPrint));
    const A empty = Alloc(32), filled = Alloc(32 * 3);
    Entry(filled, 0, 14, true);
    Entry(filled, 1, 3, true);
    Entry(image::kMenuHubTopTable, 0, 2, true);
    struct Case {
        const char* what;
        int16_t action;
        A table;
        size_t panelRows;
    } cases[] = {
        {"an empty sub-list", 2, empty, 0},
        {"no table for the sub-list", 2, 0, 0},
        {"an action entry", 14, filled, 0},
        {"a sub-list with two rows", 2, filled, 2},
    };
    for (const Case& c : cases) {
        GuestPtr<MenuHubEntry>(image::kMenuHubTopTable)->action = c.action;
        Store32(kMenuHubSubTablesAddress + 8, c.table);
        Current(0, image::kMenuHubTopTable, 0);
        hub_->state = 2;
        const size_t before = print.callCount();
        DrawMenuHub(hub_);
        const auto calls = print.calls();
        ASSERT_EQ(calls.size() - before, 1u + c.panelRows) << c.what << ": list 0's row and the preview";
        for (size_t i = before + 1; i < calls.size(); ++i) {
            EXPECT_EQ(std::get<0>(calls[i]), 0x8200CC94u) << c.what;
            EXPECT_EQ(std::get<4>(calls[i]) & 0xFFFFFF00u, 0xC0C0C000u) << c.what << ": a preview is grey";
        }
    }
}

}  // namespace
}  // namespace game::frontend
