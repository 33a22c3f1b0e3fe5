// Task managers, spawning order, the pool, starting and restarting tasks.
#include <gtest/gtest.h>

#include "support/guest_snapshot.h"
#include "task_fixture.h"

namespace game::framework::task_testing {
namespace {

class TaskSpawnTest : public TaskTest {};

// The four empty task routines return at once, whether called by address or
// as a node's hook word through the generic descriptor (the selection screen's
// frame hook is the fourth).
TEST_F(TaskSpawnTest, TheEmptyTaskRoutinesChangeNothing) {
    const GuestAddress routines[] = {GUEST_ADDRESS_OF(TaskEmptyRoutine0), GUEST_ADDRESS_OF(TaskEmptyRoutine1),
                                     GUEST_ADDRESS_OF(TaskEmptyRoutine2), GUEST_ADDRESS_OF(TaskEmptyRoutine3)};
    GuestPtr<TaskNode> node(Alloc(sizeof(TaskNode)));
    for (uint32_t i = 0; i < sizeof(TaskNode); ++i) Store8(node.Address() + i, static_cast<uint8_t>(i * 11 + 3));
    for (GuestAddress routine : routines) {
        SCOPED_TRACE(routine);
        node->wordD = routine;
        const guest::testing::GuestSnapshot before(Alloc(4));
        CallGuest<void>(routine, node);
        EXPECT_EQ(before.Changes(), "");
        CallGuest<void>(GUEST_ADDRESS_OF(CallTaskWord32), node);
        EXPECT_EQ(before.Changes(), "");
    }
}

TEST_F(TaskSpawnTest, ManagerPlacesHeaderAndNodesAlignedAndChainsThePool) {
    EXPECT_EQ(manager_.Address() % 16, 0u);
    EXPECT_EQ(manager_->nodes.Address(), manager_.Address() + 416);
    EXPECT_EQ(manager_->nodeCount, 32);
    EXPECT_EQ(manager_->freeHead.Address(), manager_->nodes.Address());
    EXPECT_EQ(manager_->tail.Address(), manager_->nodes.Address() + 31 * 416);
    EXPECT_FALSE(manager_->firstActive);
    EXPECT_EQ(manager_->nodes[5].slot, 5);
    ExpectListConsistent();
    // The generic descriptor names this build's forwarders.
    EXPECT_EQ(Load32(kGenericTaskDescriptorAddress), GUEST_ADDRESS_OF(CallTaskStartWord));
    EXPECT_EQ(Load32(kGenericTaskDescriptorAddress + 12), GUEST_ADDRESS_OF(CallTaskWord32));
}

TEST_F(TaskSpawnTest, SpawnFillsTheNode) {
    manager_->nodes[0].work[7] = 0xAA;
    GuestPtr<TaskNode> node = SpawnTask(nullptr, 0x18305, 0x12345, 0, 11, 22, 33);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->flags, 0x8305);
    EXPECT_EQ(node->priority, 0x2345);
    EXPECT_EQ(node->wordA, 11u);
    EXPECT_EQ(node->wordB, 22u);
    EXPECT_EQ(node->wordC, 33u);
    EXPECT_EQ(node->wordD, 0u);
    EXPECT_EQ(node->state, kTaskStateNew);
    EXPECT_EQ(node->runMask, 255);
    EXPECT_EQ(node->level, 0);
    EXPECT_EQ(node->started, 0);
    EXPECT_EQ(node->work[7], 0);
    EXPECT_EQ(manager_->firstActive.Address(), node.Address());
    EXPECT_EQ(manager_->firstActiveSlot, 0);
    ExpectListConsistent();
}

struct OrderCase {
    const char* what;
    std::vector<std::pair<std::string, int>> topLevel;  // name, priority, in spawn order
    const char* order;
};

class TopLevelOrderTest : public TaskTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TopLevelOrderTest, SiblingsByPriorityThenSpawnOrder) {
    for (const auto& [name, priority] : GetParam().topLevel) ASSERT_TRUE(Spawn(name, nullptr, 0, priority));
    EXPECT_EQ(Order(), GetParam().order);
    ExpectListConsistent();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopLevelOrderTest,
    ::testing::Values(OrderCase{"equal after smaller", {{"a", 10}, {"b", 20}, {"c", 10}}, "a c b"},
                      OrderCase{"lowest first", {{"a", 5}, {"b", -32768}, {"c", -32768}}, "b c a"},
                      OrderCase{"highest last", {{"a", 9999}, {"b", 9999}, {"c", 0}, {"d", 9999}}, "c a b d"},
                      OrderCase{"signed compare", {{"a", 1}, {"b", -1}, {"c", 0x7FFF}}, "b a c"}));

TEST_F(TaskSpawnTest, ChildrenFollowTheirParentInTreeOrder) {
    GuestPtr<TaskNode> r = Spawn("r", nullptr, 0, 5);
    GuestPtr<TaskNode> late = Spawn("late", nullptr, 0, 9);
    GuestPtr<TaskNode> s2 = Spawn("s2", r, 0, 2);
    GuestPtr<TaskNode> s1 = Spawn("s1", r, 0, 1);
    Spawn("g", s1, 0, 0);
    Spawn("s1b", r, 0, 1);  // equal priority: after s1 and s1's child
    Spawn("early", nullptr, 0, 0);
    Spawn("h", s2, 0, 7);
    EXPECT_EQ(Order(), "early r s1 g s1b s2 h late");
    EXPECT_EQ(r->childCount, 3);
    EXPECT_EQ(s1->level, 1);
    EXPECT_EQ(manager_->nodes[4].level, 2);  // g
    EXPECT_EQ(s2->siblingIndex, 0);
    EXPECT_EQ(s1->siblingIndex, 1);
    EXPECT_EQ(late->level, 0);
    ExpectListConsistent();
}

TEST_F(TaskSpawnTest, SerialsAreConsecutiveAndWrapAtThirtyBits) {
    GuestPtr<TaskNode> a = Spawn("a");
    GuestPtr<TaskNode> b = Spawn("b");
    EXPECT_EQ(b->serial, a->serial + 1);
    manager_->nextSerial = 0x3FFFFFFF;
    EXPECT_EQ(Spawn("c")->serial, 0x3FFFFFFFu);
    EXPECT_EQ(manager_->nextSerial, 0u);
}

TEST_F(TaskSpawnTest, RefusesSpawnDeeperThanNineLevels) {
    GuestPtr<TaskNode> node = Spawn("l0");
    for (int level = 1; level <= 8; ++level) {
        node = Spawn("deep", node);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->level, level);
    }
    GuestAddress head = manager_->freeHead.Address();
    EXPECT_FALSE(Spawn("too deep", node));
    EXPECT_EQ(manager_->freeHead.Address(), head);
    EXPECT_EQ(node->childCount, 0);
    ExpectListConsistent();
}

int g_exitStatus = 0;
int g_exitCalls = 0;
void RecordExit(int status) {
    g_exitStatus = status;
    ++g_exitCalls;
}

TEST_F(TaskSpawnTest, SpawnUnderAFreeOrEndingParentExits) {
    TaskExitHook saved = g_taskExitHook;
    g_taskExitHook = &RecordExit;
    g_exitCalls = 0;
    GuestPtr<TaskNode> parent = Spawn("p");
    parent->state = kTaskStateEnding;
    EXPECT_FALSE(Spawn("child", parent));
    EXPECT_EQ(g_exitCalls, 1);
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(parent->childCount, 0);
    ExpectListConsistent();
    g_taskExitHook = saved;
}

class SmallPoolTest : public TaskTest {
protected:
    SmallPoolTest() : TaskTest(4) {}
};

TEST_F(SmallPoolTest, HoldsAllNodesThenRefusesUntilOneIsFreed) {
    GuestPtr<TaskNode> a = Spawn("a", nullptr, 0, 3);
    Spawn("b", nullptr, 0, 2);
    Spawn("c", a, 0, 0);
    GuestPtr<TaskNode> d = Spawn("d", nullptr, 0, 1);  // the last node, first of the list
    ASSERT_TRUE(d);
    EXPECT_EQ(Order(), "d b a c");
    EXPECT_EQ(manager_->freeHead.Address(), d.Address());
    ExpectListConsistent();
    EXPECT_FALSE(Spawn("e"));
    ExpectListConsistent();

    d->command = kTaskCommandEnd;
    Run();
    EXPECT_EQ(Order(), "b a c");
    ExpectListConsistent();
    GuestPtr<TaskNode> e = Spawn("e", nullptr, 0, 9);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.Address(), d.Address());  // the freed node is reused first
    EXPECT_EQ(Order(), "b a c e");
    ExpectListConsistent();
}

TEST_F(SmallPoolTest, ExhaustedPoolTakesALowPriorityTaskToTheFront) {
    Spawn("a", nullptr, 0, 5);
    Spawn("b", nullptr, 0, 6);
    Spawn("c", nullptr, 0, 7);
    Spawn("z", nullptr, 0, -1);
    EXPECT_EQ(Order(), "z a b c");
    ExpectListConsistent();
}

TEST_F(TaskSpawnTest, StartTaskNowRunsTheStartRoutineOnly) {
    GuestPtr<TaskNode> outer = Spawn("outer");
    Scheduler()->current = outer;
    GuestPtr<TaskNode> node = Spawn("n");
    StartTaskNow(node);
    EXPECT_EQ(TakeLog(), "n:S");
    EXPECT_EQ(node->state, kTaskStateRunning);
    EXPECT_EQ(node->started, 1);
    EXPECT_EQ(Scheduler()->current.Address(), outer.Address());
    StartTaskNow(node);  // state 3: nothing
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(TaskSpawnTest, StartTaskNowPublishesTheNodeWhileItsStartRuns) {
    GuestPtr<TaskNode> node = Spawn("n");
    GuestAddress seen = 0, work = 0;
    On(node, 'S', [&](GuestPtr<TaskNode>) {
        seen = Scheduler()->current.Address();
        work = Scheduler()->currentWork;
    });
    StartTaskNow(node);
    EXPECT_EQ(seen, node.Address());
    EXPECT_EQ(work, node.Address() + 80);
    EXPECT_FALSE(Scheduler()->current);
}

TEST_F(TaskSpawnTest, SpawnUnderCurrentUsesTheGenericDescriptorAndStartsAtOnce) {
    GuestPtr<TaskNode> top = SpawnTaskUnderCurrent(0, 0, 0, GUEST_ADDRESS_OF(RecordStart), 0, 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->level, 0);
    EXPECT_EQ(top->descriptor.Address(), kGenericTaskDescriptorAddress);
    harness_.names[top.Address()] = "top";
    EXPECT_EQ(TakeLog(), "");

    Scheduler()->current = top;
    GuestPtr<TaskNode> child =
        SpawnTaskUnderCurrent(kTaskStartAtOnce, 0, 0, GUEST_ADDRESS_OF(RecordStart), GUEST_ADDRESS_OF(RecordUpdate), 0);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parent.Address(), top.Address());
    EXPECT_EQ(child->state, kTaskStateRunning);
    EXPECT_EQ(TakeLog(), "?:S");
}

TEST_F(TaskSpawnTest, GenericForwardersSkipZeroWords) {
    GuestPtr<TaskNode> node = SpawnTask(nullptr, 0, 0, 0, 0, GUEST_ADDRESS_OF(RecordUpdate), 0);
    harness_.names[node.Address()] = "n";
    node->wordD = GUEST_ADDRESS_OF(RecordHook);
    CallTaskStartWord(node);
    CallTaskUpdateWord(node);
    CallTaskEndWord(node);
    CallTaskWord32(node);
    EXPECT_EQ(TakeLog(), "n:U n:H");
}

TEST_F(TaskSpawnTest, RestartReinitialisesInPlace) {
    GuestPtr<TaskNode> node = Spawn("n", nullptr, 0x4000, 7);
    node->state = kTaskStateSuspended;
    node->command = 4;
    node->counter = 9;
    node->word44 = 5;
    node->started = 1;
    node->work[100] = 1;
    uint32_t serial = node->serial;
    RestartTask(node, PlaceString("ABCDEFGHIJK"), 1, 2, 3);
    EXPECT_STREQ(node->name, "ABCDEFGH");
    EXPECT_EQ(node->state, kTaskStateNew);
    EXPECT_EQ(node->command, 0);
    EXPECT_EQ(node->counter, 0);
    EXPECT_EQ(node->word44, 0u);
    EXPECT_EQ(node->started, 0);
    EXPECT_EQ(node->work[100], 0);
    EXPECT_EQ(node->wordB, 2u);
    EXPECT_EQ(node->flags, 0x4000);
    EXPECT_EQ(node->priority, 7);
    EXPECT_EQ(node->serial, serial);

    Scheduler()->current = node;
    RestartTask(nullptr, PlaceString("ab"), 4, 5, 6);
    EXPECT_STREQ(node->name, "ab");
    EXPECT_EQ(node->wordA, 4u);
}

TEST_F(TaskSpawnTest, ChildrenFindTheirMessagesInTheParentLevelRecord) {
    GuestPtr<TaskNode> parent = Spawn("p");
    GuestPtr<TaskNode> a = Spawn("a", parent, 0, 3);
    GuestPtr<TaskNode> b = Spawn("b", parent, 0, 10);
    std::map<std::string, uint32_t> got;
    On(parent, 'U', [&](GuestPtr<TaskNode> p) {
        TaskLevelRecord& record = manager_->levels[0];
        record.count = 2;
        record.entries[0].value = 111;
        record.entries[0].match = (b->serial << 1) | 1;  // by serial
        record.entries[1].value = 222;
        record.entries[1].match = (0xFFFEu << 16) | 6u;  // priorities -2..6
    });
    On(a, 'U', [&](GuestPtr<TaskNode>) { got["a"] = GetLevelEntryValue(); });
    On(b, 'U', [&](GuestPtr<TaskNode>) { got["b"] = GetLevelEntryValue(); });
    On(parent, 'S', [&](GuestPtr<TaskNode>) { got["p"] = GetLevelEntryValue() + 1; });
    Run();
    EXPECT_EQ(got["a"], 222u);
    EXPECT_EQ(got["b"], 111u);
    EXPECT_EQ(got["p"], 1u);  // a top-level task has no parent record
    // Between runs (level 0xFF) nothing matches.
    Scheduler()->currentLevel = 0xFF;
    EXPECT_FALSE(FindLevelEntry());
}

}  // namespace
}  // namespace game::framework::task_testing
