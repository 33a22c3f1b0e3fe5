// The selection screen task's frame with the state handlers faked.
#include <cstring>

#include "game/fight/motion/pad_input.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_online.h"
#include "game/frontend/selection/selection_session.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/frontend/selection/selection_side_steps.h"
#include "game/frontend/selection/selection_stage_states.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using Handler = FakeRoutine<void(GuestPtr<SelectionScreenTask>)>;

class SelectionFrameTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = Alloc(416);
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_;
        task_->overlayScreenId = -1;
        task_->limitFrames = 3600;
        flow::GetGameState()->gameMode = 1;
        flow::GetGameState()->sceneHold = 0;
    }
    Handler& HandlerOf(int state) { return *handlers_[state]; }
    size_t HandlerCalls() {
        size_t n = 0;
        for (auto& h : handlers_) n += h->callCount();
        return n;
    }

    GuestAddress parent_ = 0;
    GuestPtr<SelectionScreenTask> task_;
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<void(GuestPtr<fight::FighterRecord>, int32_t)> pads_{&fight::ApplyPadAssignments};
    FakeRoutine<void(int32_t)> resetText_{&render::ResetDebugText};
    FakeRoutine<int32_t()> screenId_{&GetScreenSetId};
    FakeRoutine<uint32_t(uint32_t)> screenFlags_{&GetScreenField4};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> kind6_{&flow::SetSceneKind6};
    FakeRoutine<void(int32_t)> closeAll_{&CloseAllScreens};
    FakeRoutine<int32_t(GuestAddress)> open_{&OpenScreenForPad};
    FakeRoutine<uint32_t(int32_t)> find_{&FindScreenById};
    FakeRoutine<void()> modeCounter_{&flow::ResetModeCounter};
    std::unique_ptr<Handler> handlers_[9] = {
        std::make_unique<Handler>(&RunSelectionSetUpState),  std::make_unique<Handler>(&RunGridReadyState),
        std::make_unique<Handler>(&RunSideSelectionState),   std::make_unique<Handler>(&RunSelectionConfirmState),
        std::make_unique<Handler>(&RunStageListEntryState),  std::make_unique<Handler>(&RunStageSelectState),
        std::make_unique<Handler>(&RunStageListReturnState), std::make_unique<Handler>(&RunOnlineExchangeState),
        std::make_unique<Handler>(&RunSelectionExitState)};
};

TEST_F(SelectionFrameTest, AFadeFreezesEverything) {
    dim_.Returns(1);
    task_->framesInState = 5;
    RunSelectionScreen(task_);
    EXPECT_EQ(HandlerCalls(), 0u);
    EXPECT_EQ(pads_.callCount(), 0u);
    EXPECT_EQ(task_->framesInState, 5);
    EXPECT_EQ(task_->frameCounterA, 0);
}

TEST_F(SelectionFrameTest, DispatchAndStateCounters) {
    // State 0's handler changes to 1: 0 after the frame, 1 after the next.
    HandlerOf(0).Invokes([](GuestPtr<SelectionScreenTask> t) { t->state = 1; });
    task_->framesInState = 9;
    RunSelectionScreen(task_);
    EXPECT_EQ(HandlerOf(0).callCount(), 1u);
    EXPECT_EQ(task_->state, 1);
    EXPECT_EQ(task_->framesInState, 0);
    EXPECT_EQ(pads_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(pads_.calls()[0]), 1);
    EXPECT_EQ(std::get<0>(resetText_.calls()[0]), 0);
    int seen = -1;
    HandlerOf(1).Invokes([&](GuestPtr<SelectionScreenTask> t) { seen = t->framesInState; });
    RunSelectionScreen(task_);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(task_->framesInState, 1);
    EXPECT_EQ(task_->lastMainState, 1);
    EXPECT_EQ(task_->frameCounterA, 2);
    EXPECT_EQ(task_->frameCounterB, 2);
    EXPECT_EQ(task_->limitCounter, 2);
}

TEST_F(SelectionFrameTest, States7And8KeepLastMainState) {
    task_->state = 5;
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->lastMainState, 5);
    task_->framesInMainState = 3;
    for (int32_t state : {7, 8}) {
        task_->state = state;
        RunSelectionScreen(task_);
        EXPECT_EQ(HandlerOf(state).callCount(), 1u);
        EXPECT_EQ(task_->lastMainState, 5);
    }
    EXPECT_EQ(task_->framesInMainState, 5);
    EXPECT_EQ(modeCounter_.callCount(), 1u);  // state 8
    task_->state = 9;                         // outside the states: nothing runs, the counters move
    const size_t before = HandlerCalls();
    RunSelectionScreen(task_);
    EXPECT_EQ(HandlerCalls(), before);
    EXPECT_EQ(task_->frameCounterA, 4);
}

TEST_F(SelectionFrameTest, CountersSkipZero) {
    task_->framesInState = -1;
    task_->framesInMainState = -1;
    task_->frameCounterA = -1;
    task_->frameCounterB = -1;
    task_->limitCounter = -1;
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->framesInState, 1);
    EXPECT_EQ(task_->framesInMainState, 1);
    EXPECT_EQ(task_->frameCounterA, 1);
    EXPECT_EQ(task_->frameCounterB, 1);
    EXPECT_EQ(task_->limitCounter, 1);
}

TEST_F(SelectionFrameTest, TimeUpInTheOnlineModeOnly) {
    for (int16_t mode : {int16_t(1), int16_t(17)}) {
        flow::GetGameState()->gameMode = mode;
        task_->timeUp = 0;
        task_->limitCounter = 3598;
        RunSelectionScreen(task_);
        EXPECT_EQ(task_->timeUp, 0);
        RunSelectionScreen(task_);  // reaches 3600
        EXPECT_EQ(task_->timeUp, mode == 17 ? 1 : 0) << mode;
    }
}

TEST_F(SelectionFrameTest, OverlayOpenedRefusedDroppedAndClosed) {
    // Opened: flags 0, pad 2's record.
    screenId_.Returns(12);
    screenFlags_.Returns(0);
    open_.ReturnsInOrder({-1, 31});
    task_->overlayRequest = 3;
    RunSelectionScreen(task_);  // refused: the request stands
    EXPECT_EQ(task_->overlayRequest, 3);
    EXPECT_EQ(task_->overlayScreenId, -1);
    EXPECT_EQ(task_->inputBlocked, 0);
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->overlayRequest, 0);
    EXPECT_EQ(task_->overlayScreenId, 31);
    EXPECT_EQ(task_->inputBlocked, 1);
    ASSERT_EQ(open_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(open_.calls()[1]), input::kPadTimeStateAddress + 2 * 136);
    EXPECT_EQ(std::get<0>(screenFlags_.calls()[0]), 12u);
    EXPECT_EQ(closeAll_.calls().back(), std::make_tuple(35));
    EXPECT_EQ(kind6_.callCount(), 2u);
    EXPECT_EQ(sceneKind_.calls().back(), std::make_tuple(flow::kSceneKindWordAddress, 0));
    // Still open, then closed by the player.
    find_.ReturnsInOrder({1, 0});
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->overlayScreenId, 31);
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->overlayScreenId, -1);
    EXPECT_EQ(task_->inputBlocked, 0);
    EXPECT_EQ(sceneKind_.calls().back(), std::make_tuple(flow::kSceneKindWordAddress, 2));
    // A screen whose flags lack 0x400: dropped; with 0x400: opened.
    screenFlags_.Returns(0x200);
    task_->overlayRequest = 1;
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->overlayRequest, 0);
    EXPECT_EQ(open_.callCount(), 2u);
    screenFlags_.Returns(0x600);
    open_.Returns(4);
    task_->overlayRequest = 1;
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->overlayScreenId, 4);
}

// A request naming a pad past the four records is dropped.
TEST_F(SelectionFrameTest, OverlayRequestForAPadOutsideTheRecordsIsDropped) {
    for (uint8_t request : {uint8_t(5), uint8_t(200)}) {
        task_->overlayRequest = request;
        RunSelectionScreen(task_);
        EXPECT_EQ(task_->overlayRequest, 0);
    }
    EXPECT_EQ(open_.callCount(), 0u);
    EXPECT_EQ(screenId_.callCount(), 0u);
}

TEST_F(SelectionFrameTest, HoldAndAbortBlockInput) {
    flow::GetGameState()->sceneHold = 1;
    RunSelectionScreen(task_);
    EXPECT_EQ(task_->inputBlocked, 1);
    flow::GetGameState()->sceneHold = 0;
    Selection()->selectionAbortFlag = 1;
    uint8_t blockedSeen = 0;
    HandlerOf(0).Invokes([&](GuestPtr<SelectionScreenTask> t) { blockedSeen = t->inputBlocked; });
    for (int f = 0; f < 2; ++f) {
        Store32(parent_ + 68, 7);
        RunSelectionScreen(task_);
        EXPECT_EQ(int32_t(Load32(parent_ + 68)), -1);
        EXPECT_EQ(blockedSeen, 1);
    }
    EXPECT_EQ(HandlerOf(0).callCount(), 3u);  // the handlers still run
}

}  // namespace

namespace {

// The rest of the frame's behaviour with the task run by the task runner: a
// fade freezes it, states 7 and 8 keep the last main state, a counter at -1
// steps to 1, the time limit holds in mode 17, the overlay is refused, opened,
// dropped and closed, and the abort flag reaches the parent every frame.
class SelectionTaskListTest : public SelectionFrameTest {
protected:
    void SetUp() override {
        SelectionFrameTest::SetUp();
        constexpr uint32_t kNodes = 8;
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestPtr<render::ViewRecord> view(Alloc(sizeof(render::ViewRecord), 16));
        Store32(render::kCurrentViewAddress, view.Address());
        Store32(view.Address() + render::kViewNumberOffset, 1);
        auto node =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, GUEST_ADDRESS_OF(RunSelectionScreen), 0);
        ASSERT_TRUE(node);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        task_ = GuestPtr<SelectionScreenTask>(node.Address());
        task_->parent = parent_;
        task_->overlayScreenId = -1;
        task_->limitFrames = 3600;
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    GuestPtr<framework::TaskManager> manager_;
};

// The frame run by the task runner: the node is the task's own record, its
// work area handed out cleared; the handler's state change shows in the
// counters of the next frames.
TEST_F(SelectionTaskListTest, RunsThroughTheTaskList) {
    HandlerOf(0).Invokes([](GuestPtr<SelectionScreenTask> t) { t->state = 2; });
    std::vector<int32_t> seen;
    HandlerOf(2).Invokes([&](GuestPtr<SelectionScreenTask> t) { seen.push_back(t->framesInState); });
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(HandlerOf(0).callCount(), 1u);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(task_->frameCounterA, 4);
    EXPECT_EQ(task_->lastMainState, 2);
}

TEST_F(SelectionTaskListTest, AFadeFreezesTheTask) {
    dim_.ReturnsInOrder({1, 1, 0});
    task_->framesInState = 4;
    Frame();
    Frame();
    EXPECT_EQ(HandlerCalls(), 0u);
    EXPECT_EQ(pads_.callCount(), 0u);
    EXPECT_EQ(resetText_.callCount(), 0u);
    EXPECT_EQ(task_->framesInState, 4);
    EXPECT_EQ(task_->frameCounterA, 0);
    Frame();  // the fade over: the frame runs
    EXPECT_EQ(HandlerOf(0).callCount(), 1u);
    EXPECT_EQ(task_->framesInState, 5);
    EXPECT_EQ(task_->frameCounterA, 1);
}

TEST_F(SelectionTaskListTest, States7And8AndCountersAtMinusOne) {
    task_->state = 3;
    task_->lastMainState = 3;
    task_->framesInState = -1;
    task_->framesInMainState = -1;
    task_->frameCounterA = -1;
    task_->frameCounterB = -1;
    task_->limitCounter = -1;
    Frame();
    EXPECT_EQ(task_->lastMainState, 3);
    EXPECT_EQ(task_->framesInState, 1);
    EXPECT_EQ(task_->framesInMainState, 1);
    EXPECT_EQ(task_->frameCounterA, 1);
    EXPECT_EQ(task_->frameCounterB, 1);
    EXPECT_EQ(task_->limitCounter, 1);
    HandlerOf(7).Invokes([](GuestPtr<SelectionScreenTask> t) { t->state = 8; });
    task_->state = 7;
    Frame();  // state 7 changes to 8: its counter starts again
    EXPECT_EQ(task_->lastMainState, 3);
    EXPECT_EQ(task_->framesInState, 0);
    EXPECT_EQ(task_->framesInMainState, 2);
    Frame();
    EXPECT_EQ(HandlerOf(8).callCount(), 1u);
    EXPECT_EQ(task_->lastMainState, 3);
    EXPECT_EQ(task_->framesInState, 1);
    EXPECT_EQ(task_->framesInMainState, 3);
    EXPECT_EQ(modeCounter_.callCount(), 2u);  // after each frame ending in state 8
}

TEST_F(SelectionTaskListTest, TimeUpAt3600InMode17Only) {
    struct Case {
        int16_t mode;
        int16_t start;
        uint8_t after1;
        uint8_t after2;
    } cases[] = {
        {17, 3598, 0, 1},
        {1, 3598, 0, 0},
        {4, 3599, 0, 0},
    };
    for (const Case& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        task_->timeUp = 0;
        task_->limitCounter = c.start;
        Frame();
        EXPECT_EQ(task_->timeUp, c.after1) << c.mode;
        Frame();
        EXPECT_EQ(task_->timeUp, c.after2) << c.mode;
    }
}

TEST_F(SelectionTaskListTest, OverlayRefusedOpenedDroppedAndClosed) {
    screenId_.Returns(9);
    screenFlags_.Returns(0x400);
    open_.ReturnsInOrder({-2, 6});
    find_.Returns(0);
    task_->overlayRequest = 1;
    Frame();  // refused: asked again next frame
    EXPECT_EQ(task_->overlayRequest, 1);
    EXPECT_EQ(task_->overlayScreenId, -2);
    EXPECT_EQ(task_->inputBlocked, 0);
    Frame();
    EXPECT_EQ(task_->overlayRequest, 0);
    EXPECT_EQ(task_->overlayScreenId, 6);
    EXPECT_EQ(task_->inputBlocked, 1);
    EXPECT_EQ(std::get<0>(open_.calls()[1]), input::kPadTimeStateAddress);
    Frame();  // closed by the player
    EXPECT_EQ(task_->overlayScreenId, -1);
    EXPECT_EQ(task_->inputBlocked, 0);
    EXPECT_EQ(std::get<0>(find_.calls()[0]), 6);
    screenFlags_.Returns(0x100);
    task_->overlayRequest = 4;
    Frame();  // flags without 0x400: dropped
    EXPECT_EQ(task_->overlayRequest, 0);
    EXPECT_EQ(task_->overlayScreenId, -1);
    EXPECT_EQ(open_.callCount(), 2u);
    EXPECT_EQ(HandlerOf(0).callCount(), 4u);
}

TEST_F(SelectionTaskListTest, AbortFlagWritesMinusOneToTheParentEveryFrame) {
    Selection()->selectionAbortFlag = 1;
    for (int f = 0; f < 3; ++f) {
        Store32(parent_ + 68, uint32_t(f));
        Frame();
        EXPECT_EQ(int32_t(Load32(parent_ + 68)), -1) << f;
        EXPECT_EQ(task_->inputBlocked, 1);
    }
    Selection()->selectionAbortFlag = 0;
    Store32(parent_ + 68, 5);
    Frame();
    EXPECT_EQ(Load32(parent_ + 68), 5u);
    EXPECT_EQ(task_->inputBlocked, 0);
}

using ModeCounterTest = game::frontend::testing::SelectionTest;

TEST_F(ModeCounterTest, ResetModeCounterClearsTheFramesInMode) {
    flow::GetModeControl()->framesInMode = 77;
    flow::ResetModeCounter();
    EXPECT_EQ(flow::GetModeControl()->framesInMode, 0);
}

}  // namespace
