// The task runner: states, commands, pause and pass gating, hooks, and tasks
// that end while the walk stands on them.
#include <gtest/gtest.h>

#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/platform/timer.h"
#include "game/render/device/depth_params.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "task_fixture.h"

namespace game::framework::task_testing {
namespace {

class TaskRunnerTest : public TaskTest {};

TEST_F(TaskRunnerTest, NewTaskStartsAndUpdatesInItsFirstVisit) {
    GuestPtr<TaskNode> node = Spawn("n");
    Run();
    EXPECT_EQ(TakeLog(), "n:S n:U");
    EXPECT_EQ(node->state, kTaskStateRunning);
    EXPECT_EQ(node->started, 1);
    Run();
    EXPECT_EQ(TakeLog(), "n:U");
    EXPECT_EQ(manager_->visited, 1);
    EXPECT_EQ(manager_->runCount, 2);
}

TEST_F(TaskRunnerTest, StartThatEndsItsTaskSkipsTheUpdate) {
    GuestPtr<TaskNode> node = Spawn("n");
    On(node, 'S', [](GuestPtr<TaskNode> n) { n->command = kTaskCommandEnd; });
    Run();
    EXPECT_EQ(TakeLog(), "n:S n:E");
    EXPECT_TRUE(IsFreeTask(node));
    ExpectListConsistent();
}

struct StateCase {
    uint8_t state;
    const char* calls;
    bool freed;
};

class RunnerStateTest : public TaskTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(RunnerStateTest, RoutinePhaseFollowsTheState) {
    GuestPtr<TaskNode> node = Spawn("n");
    Run();
    TakeLog();
    node->state = GetParam().state;
    Run();
    EXPECT_EQ(TakeLog(), GetParam().calls);
    EXPECT_EQ(IsFreeTask(node), GetParam().freed);
    ExpectListConsistent();
}

INSTANTIATE_TEST_SUITE_P(States, RunnerStateTest,
                         ::testing::Values(StateCase{1, "n:E", false}, StateCase{3, "n:U", false},
                                           StateCase{4, "", false}, StateCase{5, "n:E", false},
                                           StateCase{6, "n:U", false}, StateCase{7, "n:S", false},
                                           StateCase{8, "", false}, StateCase{9, "n:U n:E", false},
                                           StateCase{10, "n:U n:S", false}, StateCase{11, "n:S n:U", false},
                                           StateCase{12, "n:E", true}, StateCase{13, "", false},
                                           StateCase{200, "", false}));

TEST_F(TaskRunnerTest, ReleaseDoesNotRepeatAnEndThatAlreadyRan) {
    for (uint8_t state : {kTaskStateEnded, kTaskStateUpdateEnd}) {
        GuestPtr<TaskNode> node = Spawn("n");
        Run();
        TakeLog();
        node->state = state;
        node->command = kTaskCommandEnd;
        Run();
        EXPECT_EQ(TakeLog(), state == kTaskStateEnded ? "n:E" : "n:U n:E");
        EXPECT_TRUE(IsFreeTask(node));
    }
}

TEST_F(TaskRunnerTest, StartThatChangesItsStateIsDispatchedOnceMore) {
    GuestPtr<TaskNode> node = Spawn("n");
    On(node, 'S', [](GuestPtr<TaskNode> n) { n->state = kTaskStateRestart; });
    Run();
    // Once on the new state (7: start again), not for ever.
    EXPECT_EQ(TakeLog(), "n:S n:S");
    EXPECT_EQ(node->state, kTaskStateRestart);
    Run();
    EXPECT_EQ(TakeLog(), "n:S");
}

TEST_F(TaskRunnerTest, StartThatSetsRunningGetsItsUpdateOnce) {
    GuestPtr<TaskNode> node = Spawn("n");
    On(node, 'S', [](GuestPtr<TaskNode> n) { n->state = kTaskStateRunning; });
    Run();
    EXPECT_EQ(TakeLog(), "n:S n:U");
}

TEST_F(TaskRunnerTest, LaterPassesRunOnlyTasksFlaggedForThem) {
    GuestPtr<TaskNode> plain = Spawn("plain");
    GuestPtr<TaskNode> every = Spawn("every", nullptr, kTaskLaterPasses);
    Run();
    TakeLog();
    plain->hookEnabled = 1;
    Run(true, 1);
    // The plain task calls no routine, but its hook still runs in a covered view.
    EXPECT_EQ(TakeLog(), "plain:H every:U");
    EXPECT_EQ(every->state, kTaskStateRunning);
}

TEST_F(TaskRunnerTest, PauseRunsOnlyPauseTasksButHonoursCommands) {
    GuestPtr<TaskNode> plain = Spawn("plain");
    Spawn("paused", nullptr, kTaskRunsWhilePaused);
    Run();
    TakeLog();
    manager_->pause = 1;
    plain->command = kTaskCommandEnd;
    Run();
    EXPECT_EQ(TakeLog(), "plain:E paused:U");
    EXPECT_TRUE(IsFreeTask(plain));
    // Bit 0x4 of the system block's word at +0x1A4 (the repeat word of pad
    // slot 3) lifts the pause.
    GuestPtr<TaskNode> other = Spawn("other");
    Store32(input::kPadTimeStateAddress + 0x1A4, 0x4);
    Run();
    EXPECT_EQ(TakeLog(), "paused:U other:S other:U");
    EXPECT_EQ(other->state, kTaskStateRunning);
}

TEST_F(TaskRunnerTest, DelayCommandHoldsTheRoutinesUntilTheCounterRunsOut) {
    GuestPtr<TaskNode> node = Spawn("n");
    Run();
    TakeLog();
    node->command = kTaskCommandDelay;
    node->counter = 3;
    std::string calls;
    for (int visit = 0; visit < 4; ++visit) {
        Run();
        calls += TakeLog() + "|";
    }
    EXPECT_EQ(calls, "|||n:U|");
    EXPECT_EQ(node->counter, 0);
}

TEST_F(TaskRunnerTest, CounterStepsTowardZeroFromEitherSide) {
    GuestPtr<TaskNode> up = Spawn("up");
    GuestPtr<TaskNode> down = Spawn("down");
    up->counter = -2;
    down->counter = 2;
    Run();
    EXPECT_EQ(up->counter, -1);
    EXPECT_EQ(down->counter, 1);
    // A held task's counter does not move.
    manager_->pause = 1;
    Run();
    EXPECT_EQ(down->counter, 1);
}

TEST_F(TaskRunnerTest, EndAtZeroRunsOnceMoreThenFrees) {
    GuestPtr<TaskNode> node = Spawn("n");
    Run();
    TakeLog();
    node->command = kTaskCommandEndAtZero;
    node->counter = 1;
    Run();
    EXPECT_EQ(TakeLog(), "n:U n:E");
    EXPECT_TRUE(IsFreeTask(node));
}

TEST_F(TaskRunnerTest, StopCommandEndsAGenericTaskOneVisitLater) {
    GuestPtr<TaskNode> node = SpawnGeneric("g");
    Run();
    EXPECT_EQ(TakeLog(), "g:S g:U");
    node->command = kTaskCommandStop;
    Run();
    EXPECT_EQ(TakeLog(), "g:U");  // this visit's update has run before the command
    EXPECT_EQ(node->wordA, 0u);
    EXPECT_EQ(node->wordB, 0u);
    EXPECT_EQ(node->command, kTaskCommandEndAtZero);
    EXPECT_EQ(node->counter, 1);
    Run();
    EXPECT_EQ(TakeLog(), "g:E");
    EXPECT_TRUE(IsFreeTask(node));
}

TEST_F(TaskRunnerTest, EndWhenChildlessWaitsForTheChildren) {
    GuestPtr<TaskNode> parent = Spawn("p");
    GuestPtr<TaskNode> child = Spawn("c", parent);
    Run();
    TakeLog();
    parent->command = kTaskCommandEndWhenChildless;
    Run();
    EXPECT_FALSE(IsFreeTask(parent));
    child->command = kTaskCommandEnd;
    Run();
    EXPECT_EQ(TakeLog(), "p:U c:U p:U c:U c:E");  // two walks, the child ends in the second
    Run();
    EXPECT_EQ(TakeLog(), "p:U p:E");
    EXPECT_TRUE(IsFreeTask(parent));
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, EndDescendantsKeepsTheTask) {
    GuestPtr<TaskNode> parent = Spawn("p");
    Spawn("c", parent);
    Run();
    TakeLog();
    parent->command = kTaskCommandEndDescendants;
    Run();
    // The child is ended before the walk reaches it.
    EXPECT_EQ(TakeLog(), "p:U c:E");
    EXPECT_EQ(parent->command, 0);
    EXPECT_EQ(parent->childCount, 0);
    EXPECT_EQ(Order(), "p");
    ExpectListConsistent();
}

struct PhaseCase {
    uint16_t flags;
    uint16_t command;
    int16_t counter;
    uint8_t phase;
    uint16_t commandAfter;
    uint8_t phaseAfter;
};

class PhaseCommandTest : public TaskTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseCommandTest, PhaseFollowsTheCounter) {
    const PhaseCase& c = GetParam();
    GuestPtr<TaskNode> node = Spawn("n", nullptr, c.flags);
    Run();
    node->command = c.command;
    node->counter = c.counter;
    node->work[26] = c.phase;
    Run();
    EXPECT_EQ(node->command, c.commandAfter);
    EXPECT_EQ(node->work[26], c.phaseAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseCommandTest,
                         ::testing::Values(PhaseCase{2, 6, 3, 0, 6, 1}, PhaseCase{3, 7, 3, 0, 7, 2},
                                           PhaseCase{13, 6, 0, 1, 0, 0}, PhaseCase{9, 7, 0, 0, 7, 0},
                                           PhaseCase{1, 6, 3, 0, 6, 0},  // other kinds: nothing
                                           PhaseCase{0x4002, 6, 3, 0, 6, 0}));

TEST_F(TaskRunnerTest, ViewBoundTaskRunsOnlyInItsViews) {
    GuestPtr<TaskNode> bound = Spawn("bound", nullptr, kTaskViewBound);
    bound->runMask = 0x02;
    GuestPtr<TaskNode> free = Spawn("any");
    free->runMask = 0x02;
    Run(false, 1);
    EXPECT_EQ(TakeLog(), "any:S any:U");
    EXPECT_EQ(bound->state, kTaskStateNew);  // its start waits for a visit in which it may run
    Run(false, 2);
    EXPECT_EQ(TakeLog(), "bound:S bound:U any:U");
    Run(true, 2);  // a later pass: neither carries 0x4000
    EXPECT_EQ(TakeLog(), "");
    bound->flags = kTaskViewBound | kTaskLaterPasses;
    Run(true, 2);
    EXPECT_EQ(TakeLog(), "bound:U");
}

TEST_F(TaskRunnerTest, HooksRunForStartedTasksInCoveredViews) {
    GuestPtr<TaskNode> node = Spawn("n", nullptr, 5 | kTaskLaterPasses);
    node->hookEnabled = 1;
    Store32(kTaskHookTableAddress + 4 * 5, GUEST_ADDRESS_OF(RecordKindHook));
    uint32_t seenInHook = 0;
    On(node, 'H', [&](GuestPtr<TaskNode>) { seenInHook = Scheduler()->inHook; });
    Run();
    EXPECT_EQ(TakeLog(), "n:S n:U n:H n:K");
    EXPECT_EQ(seenInHook, 1u);
    EXPECT_EQ(Scheduler()->inHook, 0);

    node->runMask = 0x04;  // not view 1
    Run();
    EXPECT_EQ(TakeLog(), "n:U");

    // Un-hooked by its own bits (a later pass keeps the bits as they are).
    node->runMask = 0xFF;
    node->flags = 5 | kTaskLaterPasses | kTaskUnhook | kTaskUnhookable;
    Run(true);
    EXPECT_EQ(TakeLog(), "n:U");

    node->flags = 5 | kTaskLaterPasses;
    // The hook gate (+0x71B) and the draw suppress flag (+0x71F) of the
    // system block together skip the hooks.
    Store8(input::kPadTimeStateAddress + 0x71B, 1);
    Store8(input::kPadTimeStateAddress + 0x71F, 1);
    Run();
    EXPECT_EQ(TakeLog(), "n:U");
    Store8(input::kPadTimeStateAddress + 0x71F, 0);
    Run();
    EXPECT_EQ(TakeLog(), "n:U n:H n:K");
}

TEST_F(TaskRunnerTest, HookWaitsUntilTheTaskStarted) {
    GuestPtr<TaskNode> node = Spawn("n");
    node->hookEnabled = 1;
    manager_->pause = 1;
    Run();
    EXPECT_EQ(TakeLog(), "");
    manager_->pause = 0;
    Run();
    EXPECT_EQ(TakeLog(), "n:S n:U n:H");
}

TEST_F(TaskRunnerTest, HoldPropagatesDownTheTreeAndReleases) {
    GuestPtr<TaskNode> root = Spawn("r");
    GuestPtr<TaskNode> child = Spawn("c", root, kTaskHoldable);
    Spawn("g", child, kTaskHoldable);
    Spawn("free", child);
    Run();
    TakeLog();
    // A top-level task loses the bit in every first pass, so its own update sets it.
    On(root, 'U', [](GuestPtr<TaskNode> r) { r->flags = r->flags | kTaskHold; });
    Run();
    // c is held by r's bit; g is held through the bit copied into c.
    EXPECT_EQ(TakeLog(), "r:U free:U");
    EXPECT_TRUE(child->flags & kTaskHold);
    harness_.actions.clear();
    Run();
    EXPECT_EQ(TakeLog(), "r:U c:U g:U free:U");
}

TEST_F(TaskRunnerTest, EmptyListVisitsNothing) {
    Run();
    EXPECT_EQ(manager_->visited, 0);
    EXPECT_EQ(manager_->runCount, 1);
}

TEST_F(TaskRunnerTest, RunIsStampedAndTheTimingDisplayDrawnInTheFirstPass) {
    // The depth parameter is reached by address; the fake shows the order.
    guest::testing::FakeRoutine bars(&render::SetDepthParam);
    std::vector<std::string> order;
    // Each bar sees the floored parameter that the step before it stored.
    bars.Invokes([&](float v) {
        order.push_back("bar " + std::to_string(v) + " after " +
                        std::to_string(LoadFloat(render::kFlooredParamAddress)));
    });
    // The timer frozen at 100 ticks; the task moves it on to 250 while the
    // list runs, so the run's two stamps differ.
    StoreDouble(platform::kTimerFrequencyReal, 1000.0);
    Store8(platform::kTimerFreeze, 1);
    Store64(platform::kTimerStamp, 100);
    GuestPtr<TaskNode> node = Spawn("n");
    On(node, 'U', [](GuestPtr<TaskNode>) { Store64(platform::kTimerStamp, 250); });
    g_taskRunnerImageData = {{1.0f, 2.0f, 3.0f, 4.0f}};
    manager_->showTiming = 1;
    Run();
    EXPECT_EQ(manager_->runStartStamp, 100u);
    EXPECT_EQ(manager_->runEndStamp, 250u);
    EXPECT_EQ(order, (std::vector<std::string>{"bar 1.000000 after 0.000000", "bar 3.000000 after 2.000000"}));
    EXPECT_EQ(LoadFloat(render::kFlooredParamAddress), 4.0f);
    Store64(platform::kTimerStamp, 400);
    Run(true);  // later passes stamp too, and draw nothing
    EXPECT_EQ(manager_->runStartStamp, 400u);
    EXPECT_EQ(order.size(), 2u);
    g_taskRunnerImageData = {};
}

// The timing parameters reach the real depth parameter: the second pair's
// distance and its projected depth stay, the floored parameter is the last.
TEST_F(TaskRunnerTest, TheTimingParametersSetTheDepthParameter) {
    StoreFloat(render::kNearDepthLimitAddress, 0.5f);
    StoreFloat(render::kFarDepthLimitAddress, 100.0f);
    GuestPtr<render::ViewRecord> view = render::ViewRecordAt(0);
    GuestPtr<framework::Matrix44> projection(Alloc(sizeof(framework::Matrix44)));
    projection->m[2][2] = 0.25f;
    projection->m[3][2] = 1.5f;
    view->screenProjection = projection;
    Store32(render::kCurrentViewAddress, view.Address());
    g_taskRunnerImageData = {{1.0f, 2.0f, 300.0f, 4.0f}};
    manager_->showTiming = 1;
    Run();
    EXPECT_FLOAT_EQ(LoadFloat(render::kDepthParamDistanceAddress), 100.0f);  // clamped to the far limit
    EXPECT_FLOAT_EQ(LoadFloat(render::kDepthParamProjectedAddress), -(1.5f / 100.0f + 0.25f));
    EXPECT_FLOAT_EQ(LoadFloat(render::kFlooredParamAddress), 4.0f);
    g_taskRunnerImageData = {};
}

TEST_F(TaskRunnerTest, ChildSpawnedByARoutineRunsInTheSameWalk) {
    GuestPtr<TaskNode> parent = Spawn("p", nullptr, 0, 5);
    On(parent, 'U', [&](GuestPtr<TaskNode> p) {
        Spawn("child", p);
        Spawn("before", nullptr, 0, 1);  // linked before the running task: next walk
        harness_.actions.erase({p.Address(), 'U'});
    });
    Run();
    EXPECT_EQ(TakeLog(), "p:S p:U child:S child:U");
    Run();
    EXPECT_EQ(TakeLog(), "before:S before:U p:U child:U");
}

TEST_F(TaskRunnerTest, TaskEndedByItsCommandIsNotVisitedAgain) {
    Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> b = Spawn("b", nullptr, 0, 2);
    Spawn("b1", b);
    Spawn("c", nullptr, 0, 3);
    Run();
    TakeLog();
    On(b, 'U', [](GuestPtr<TaskNode> n) { n->command = kTaskCommandEnd; });
    Run();
    EXPECT_EQ(TakeLog(), "a:U b:U b1:E b:E c:U");
    EXPECT_EQ(manager_->visited, 3);
    EXPECT_EQ(Order(), "a c");
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, TaskThatEndsItsOwnParentSubtreeWhileRunning) {
    Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> p = Spawn("p", nullptr, 0, 2);
    GuestPtr<TaskNode> c1 = Spawn("c1", p);
    Spawn("c2", p);
    Spawn("z", nullptr, 0, 3);
    Run();
    TakeLog();
    // c1 ends all of its parent's descendants, itself included, in its update.
    On(c1, 'U', [&](GuestPtr<TaskNode>) { EndTaskDescendants(p); });
    Run();
    EXPECT_EQ(TakeLog(), "a:U p:U c1:U c1:E c2:E z:U");
    EXPECT_EQ(Order(), "a p z");
    EXPECT_EQ(p->childCount, 0);
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, TaskThatEndsItselfAndTheTaskBeforeIt) {
    // The running task's predecessor is ended with it: the walk resumes after
    // the last live task before them and visits nothing twice.
    Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> p = Spawn("p", nullptr, 0, 2);
    Spawn("c1", p, 0, 1);
    GuestPtr<TaskNode> c2 = Spawn("c2", p, 0, 2);
    Spawn("z", nullptr, 0, 3);
    Run();
    TakeLog();
    On(c2, 'U', [&](GuestPtr<TaskNode>) { EndTaskDescendants(p); });
    Run();
    EXPECT_EQ(TakeLog(), "a:U p:U c1:U c2:U c1:E c2:E z:U");
    EXPECT_EQ(manager_->visited, 5);
    EXPECT_EQ(Order(), "a p z");
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, TaskThatReleasesThePreviousTaskAndEndsItself) {
    // The predecessor released on its own, and the first active task ended
    // by the task after it.
    GuestPtr<TaskNode> a = Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> p = Spawn("p", nullptr, 0, 2);
    Spawn("z", nullptr, 0, 3);
    GuestPtr<TaskNode> b = Spawn("b", nullptr, 0, 4);
    Run();
    TakeLog();
    On(b, 'U', [&](GuestPtr<TaskNode> self) {
        {
            SchedulerContextSave save;
            ReleaseTaskNode(GuestPtr<TaskNode>(self->prev));  // z
        }
        self->command = kTaskCommandEnd;
    });
    On(p, 'U', [&](GuestPtr<TaskNode> self) {
        GuestPtr<TaskNode> first = manager_->firstActive;
        Scheduler()->current = first;
        FreeTaskNode();  // a, the first active task
        Scheduler()->current = self;
        self->command = kTaskCommandEnd;
    });
    Run();
    EXPECT_EQ(TakeLog(), "a:U p:U a:E p:E z:U b:U z:E b:E");
    EXPECT_EQ(manager_->visited, 4);
    EXPECT_TRUE(IsFreeTask(a));
    // z was released directly while first: the first-active word is stale
    // until the next top-level spawn, and the walk finds nothing.
    Run();
    EXPECT_EQ(manager_->visited, 0);
    Spawn("n");
    EXPECT_EQ(Order(), "n");
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, FirstTaskFreedWhileRunningWithAnExhaustedPool) {
    // Every node in use: the first task is the first node of the list.
    std::vector<GuestPtr<TaskNode>> nodes;
    for (uint32_t i = 0; i < nodeCount_; ++i) nodes.push_back(Spawn("t" + std::to_string(i), nullptr, 0, int(i)));
    Spawn("x", nodes[0]);  // refused: no node left
    Run();
    TakeLog();
    On(nodes[0], 'U', [](GuestPtr<TaskNode> n) { n->command = kTaskCommandEnd; });
    Run();
    EXPECT_EQ(manager_->visited, nodeCount_);
    EXPECT_TRUE(IsFreeTask(nodes[0]));
    ExpectListConsistent();
    Run();
    EXPECT_EQ(manager_->visited, nodeCount_ - 1);
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, TaskThatEndsItsParentEndsWithItInTheNextWalk) {
    Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> p = Spawn("p", nullptr, 0, 2);
    GuestPtr<TaskNode> c = Spawn("c", p);
    Spawn("z", nullptr, 0, 3);
    On(c, 'U', [&](GuestPtr<TaskNode> self) { self->parent->command = kTaskCommandEnd; });
    Run();
    EXPECT_EQ(TakeLog(), "a:S a:U p:S p:U c:S c:U z:S z:U");
    Run();
    EXPECT_EQ(TakeLog(), "a:U p:U c:E p:E z:U");
    EXPECT_TRUE(IsFreeTask(c));
    EXPECT_EQ(Order(), "a z");
    ExpectListConsistent();
}

TEST_F(TaskRunnerTest, StaleFirstActiveWordIsSkipped) {
    GuestPtr<TaskNode> a = Spawn("a", nullptr, 0, 1);
    Spawn("b", nullptr, 0, 2);
    Run();
    TakeLog();
    Scheduler()->current = a;
    ReleaseTaskNode(a);  // released without moving the first-active word
    EXPECT_EQ(TakeLog(), "a:E");
    Run();
    EXPECT_EQ(TakeLog(), "b:U");
    EXPECT_EQ(a->flags, kTaskFreeFlags);
}

TEST_F(TaskRunnerTest, ParamsBlockOfThePhaseCommands) {
    GuestPtr<TaskNode> node = Spawn("n");
    GuestAddress address =
        InitTaskParams(node, 0x0102030405060708ull, 0x1234, 0, 7, 8, 0x124, 0x25, 0x26, 0x10, 0x29, 0x30);
    EXPECT_EQ(address, node.Address() + 80 + 32);
    EXPECT_EQ(Load64(node.Address() + 80), 0x0102030405060708ull);
    EXPECT_EQ(Load16(node.Address() + 88), 0x1234);
    EXPECT_EQ(node->work[10], 0x10);
    EXPECT_EQ(node->work[24], 0x24);
    EXPECT_EQ(node->work[26], 0x26);
    EXPECT_EQ(node->work[30], 0x30);
    EXPECT_EQ(InitTaskParams(node, 0, 0, 0x1234560, 0, 0, 0, 0, 0, 0, 0, 0), 0x1234560u);
    EXPECT_EQ(InitTaskParams(nullptr, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0), 0u);
}

TEST_F(TaskRunnerTest, CalledByAddressWithTwelveArguments) {
    GuestPtr<TaskNode> node = Spawn("n");
    GuestAddress address = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(InitTaskParams), node, uint64_t{5}, 6u, 0u, 7u, 8u,
                                                   9u, 10u, 11u, 12u, 13u, 14u);
    EXPECT_EQ(address, node.Address() + 112);
    EXPECT_EQ(node->work[29], 13);
    EXPECT_EQ(node->work[30], 14);
}

}  // namespace
}  // namespace game::framework::task_testing
