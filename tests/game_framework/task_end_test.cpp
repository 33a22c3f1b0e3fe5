// Ending tasks and whole trees.
#include <gtest/gtest.h>

#include "task_fixture.h"
#include "support/log_capture.h"

namespace game::framework::task_testing {
namespace {

class TaskEndTest : public TaskTest {};

TEST_F(TaskEndTest, FreeingATreeEndsDeepestFirstAndRelinks) {
    GuestPtr<TaskNode> before = Spawn("before", nullptr, 0, 1);
    GuestPtr<TaskNode> r = Spawn("r", nullptr, 0, 2);
    GuestPtr<TaskNode> s1 = Spawn("s1", r, 0, 1);
    GuestPtr<TaskNode> s2 = Spawn("s2", r, 0, 2);
    GuestPtr<TaskNode> g = Spawn("g", s1);
    GuestPtr<TaskNode> after = Spawn("after", nullptr, 0, 3);
    Run();
    TakeLog();
    Scheduler()->current = r;
    FreeTaskNode();
    EXPECT_EQ(TakeLog(), "g:E s1:E s2:E r:E");
    for (GuestPtr<TaskNode> n : {r, s1, s2, g}) {
        EXPECT_TRUE(IsFreeTask(n));
        EXPECT_EQ(n->state, 0);
        EXPECT_EQ(n->serial, kTaskFreedSerial);
    }
    EXPECT_FALSE(r->prev);  // the last one freed is first of the list
    EXPECT_EQ(before->next.Address(), after.Address());
    EXPECT_EQ(after->prev.Address(), before.Address());
    EXPECT_EQ(Scheduler()->current.Address(), r.Address());  // the context is restored
    ExpectListConsistent();
    // Freed nodes are handed out again last-freed first.
    EXPECT_EQ(Spawn("new1").Address(), r.Address());
    EXPECT_EQ(Spawn("new2").Address(), s2.Address());
}

TEST_F(TaskEndTest, EndCurrentDescendantsKeepsTheRunningTask) {
    GuestPtr<TaskNode> r = Spawn("r");
    GuestPtr<TaskNode> s1 = Spawn("s1", r, 0, 1);
    Spawn("s2", r, 0, 2);
    Spawn("g", s1);
    Run();
    TakeLog();
    On(r, 'U', [](GuestPtr<TaskNode>) { CallGuest<void>(0x821F8230); });
    Run();
    EXPECT_EQ(TakeLog(), "r:U g:E s1:E s2:E");
    EXPECT_EQ(r->childCount, 0);
    EXPECT_FALSE(IsFreeTask(r));
    harness_.actions.clear();
    Run();
    EXPECT_EQ(TakeLog(), "r:U");
    ExpectListConsistent();
}

struct EndCallCase {
    const char* what;
    uint16_t flags;
    uint8_t started;
    uint8_t state;
    uint32_t wordC;
    bool endCalled;
};

class EndCallTest : public TaskTest, public ::testing::WithParamInterface<EndCallCase> {};

TEST_P(EndCallTest, ReleaseCallsTheEndRoutineWhenDue) {
    const EndCallCase& c = GetParam();
    GuestPtr<TaskNode> node = Spawn("n", nullptr, c.flags);
    node->started = c.started;
    node->state = c.state;
    node->wordC = c.wordC;
    uint8_t stateDuringEnd = 0;
    GuestAddress currentDuringEnd = 0;
    On(node, 'E', [&](GuestPtr<TaskNode> n) {
        stateDuringEnd = n->state;
        currentDuringEnd = Scheduler()->current.Address();
    });
    Scheduler()->current = node;
    FreeTaskNode();
    EXPECT_EQ(TakeLog(), c.endCalled ? "n:E" : "");
    if (c.endCalled) {
        EXPECT_EQ(stateDuringEnd, kTaskStateEnding);
        EXPECT_EQ(currentDuringEnd, node.Address());
    }
    EXPECT_TRUE(IsFreeTask(node));
    ExpectListConsistent();
}

INSTANTIATE_TEST_SUITE_P(Cases, EndCallTest,
                         ::testing::Values(EndCallCase{"never ran", 0, 0, 2, 1, false},
                                           EndCallCase{"never ran, asked", kTaskAlwaysEnd, 0, 2, 1, true},
                                           EndCallCase{"started", 0, 1, 3, 1, true},
                                           EndCallCase{"no end word", 0, 1, 3, 0, false},
                                           EndCallCase{"end ran", 0, 1, 5, 1, false},
                                           EndCallCase{"update-end ran", 0, 1, 9, 1, false}));

TEST_F(TaskEndTest, ReleasingTwiceIsHarmless) {
    GuestPtr<TaskNode> a = Spawn("a");
    Spawn("b");
    Scheduler()->current = a;
    FreeTaskNode();
    FreeTaskNode();
    ReleaseTaskNode(a);
    EXPECT_EQ(Order(), "b");
    ExpectListConsistent();
}

TEST_F(TaskEndTest, FirstActiveAndTailFollowTheEndedTasks) {
    GuestPtr<TaskNode> a = Spawn("a", nullptr, 0, 1);
    GuestPtr<TaskNode> b = Spawn("b", nullptr, 0, 2);
    Scheduler()->current = a;
    FreeTaskNode();
    EXPECT_EQ(manager_->firstActive.Address(), b.Address());
    Scheduler()->current = b;
    FreeTaskNode();
    EXPECT_FALSE(manager_->firstActive);
    EXPECT_TRUE(IsFreeTask(manager_->tail));
    ExpectListConsistent();
}

int g_exits = 0;
void CountExit(int) { ++g_exits; }

TEST_F(TaskEndTest, EndRoutineThatSpawnsUnderItsOwnTaskStopsTheProgram) {
    TaskExitHook saved = g_taskExitHook;
    g_taskExitHook = &CountExit;
    g_exits = 0;
    guest::testing::LogCapture capture("task");
    GuestPtr<TaskNode> node = Spawn("n");
    node->started = 1;
    GuestAddress spawned = 1;
    On(node, 'E', [&](GuestPtr<TaskNode> n) { spawned = SpawnTask(n, 0, 0, 0, 0, 0, 0).Address(); });
    Scheduler()->current = node;
    FreeTaskNode();
    EXPECT_EQ(g_exits, 1);
    EXPECT_EQ(spawned, 0u);
    ASSERT_FALSE(capture.CategoryLines().empty());
    EXPECT_NE(capture.CategoryLines()[0].text.find("ending"), std::string::npos);
    ExpectListConsistent();
    g_taskExitHook = saved;
}

TEST_F(TaskEndTest, EndDescendantsOfAChildlessTaskDoesNothing) {
    GuestPtr<TaskNode> a = Spawn("a");
    Spawn("b");
    EndTaskDescendants(a);
    EndTaskDescendants(nullptr);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Order(), "a b");
}

TEST_F(TaskEndTest, SiblingSubtreesEndLevelByLevelInListOrder) {
    GuestPtr<TaskNode> r = Spawn("r");
    GuestPtr<TaskNode> a = Spawn("a", r, 0, 1);
    GuestPtr<TaskNode> b = Spawn("b", r, 0, 2);
    GuestPtr<TaskNode> a1 = Spawn("a1", a);
    Spawn("b1", b);
    Spawn("a11", a1);
    for (auto& [address, name] : harness_.names) GuestPtr<TaskNode>(address)->started = 1;
    EndTaskDescendants(r);
    EXPECT_EQ(TakeLog(), "a11:E a1:E b1:E a:E b:E");
    EXPECT_EQ(Order(), "r");
    ExpectListConsistent();
}

}  // namespace
}  // namespace game::framework::task_testing
