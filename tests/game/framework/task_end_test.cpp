// Ending tasks and whole trees.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "game/framework/task_end.h"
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

// Tasks ended in two orders leave the free nodes in two orders; once ordered,
// the same spawns take the same nodes either way, and the live tasks keep
// their run order.
TEST_F(TaskEndTest, OrderedFreeNodesAreHandedOutInSlotOrderWhateverOrderTheirTasksEnded) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "ended last to first" : "ended first to last");
        GuestPtr<TaskNode> keep = Spawn("keep", nullptr, 0, 5);
        std::vector<GuestPtr<TaskNode>> ended;
        for (int i = 0; i < 4; ++i) ended.push_back(Spawn("e" + std::to_string(i), nullptr, 0, 1 + i));
        GuestPtr<TaskNode> last = Spawn("last", nullptr, 0, 9);
        if (reversed) std::reverse(ended.begin(), ended.end());
        for (GuestPtr<TaskNode> n : ended) FreeTaskTree(n);
        OrderFreeTaskNodes();
        ExpectListConsistent();
        EXPECT_EQ(Order(), "keep last");
        // The free nodes run from the lowest slot up, then the live tasks follow.
        uint32_t slot = 0;
        bool firstFree = true;
        for (GuestPtr<TaskNode> n = manager_->freeHead; n && IsFreeTask(n); n = n->next) {
            if (!firstFree) {
                EXPECT_GT(static_cast<uint32_t>(n->slot), slot);
            }
            slot = n->slot;
            firstFree = false;
        }
        std::vector<uint32_t> slots;
        std::vector<GuestPtr<TaskNode>> spawned;
        for (int i = 0; i < 3; ++i) {
            spawned.push_back(Spawn("n" + std::to_string(i), nullptr, 0, 3));
            slots.push_back(spawned.back()->slot);
        }
        std::vector<uint32_t> expected;
        for (GuestPtr<TaskNode> n : ended) expected.push_back(n->slot);
        std::sort(expected.begin(), expected.end());
        expected.resize(3);
        EXPECT_EQ(slots, expected);
        for (GuestPtr<TaskNode> n : spawned) FreeTaskTree(n);
        FreeTaskTree(keep);
        FreeTaskTree(last);
        OrderFreeTaskNodes();
        ExpectListConsistent();
    }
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

class TreeOrderTest : public TaskTest {
protected:
    TreeOrderTest() : TaskTest(48) {}

    // The order the list must have: every task before its descendants,
    // siblings (and top-level tasks) by ascending priority, equal priorities
    // in spawn order.
    std::vector<GuestAddress> ExpectedOrder() {
        std::map<GuestAddress, std::vector<GuestAddress>> children;  // 0: the top level
        for (GuestAddress node : live_) children[GuestPtr<TaskNode>(node)->parent.Address()].push_back(node);
        for (auto& [parent, list] : children)
            std::stable_sort(list.begin(), list.end(), [&](GuestAddress a, GuestAddress b) {
                int16_t pa = GuestPtr<TaskNode>(a)->priority, pb = GuestPtr<TaskNode>(b)->priority;
                return pa != pb ? pa < pb : spawnIndex_[a] < spawnIndex_[b];
            });
        std::vector<GuestAddress> order;
        std::function<void(GuestAddress)> visit = [&](GuestAddress parent) {
            for (GuestAddress child : children[parent]) {
                order.push_back(child);
                visit(child);
            }
        };
        visit(0);
        return order;
    }

    std::vector<GuestAddress> ActualOrder() {
        std::vector<GuestAddress> order;
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next) order.push_back(n.Address());
        return order;
    }

    std::vector<GuestAddress> live_;
    std::map<GuestAddress, uint32_t> spawnIndex_;
};

TEST_F(TreeOrderTest, RandomSpawnsAndEndsKeepTreePreOrder) {
    std::mt19937 random(12345);
    uint32_t spawns = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        if (live_.empty() || random() % 3 != 0) {
            // A child of a random live task, or a top-level task; priorities
            // from a small range so that equal ones are common.
            GuestPtr<TaskNode> parent(nullptr);
            if (!live_.empty() && random() % 4 != 0) parent = GuestPtr<TaskNode>(live_[random() % live_.size()]);
            int32_t priority = static_cast<int32_t>(random() % 5) - 2;
            GuestPtr<TaskNode> node = SpawnTask(parent, 0, priority, 0, 0, 0, 0);
            bool tooDeep = parent && parent->level >= 8;
            bool full = live_.size() == nodeCount_;
            ASSERT_EQ(static_cast<bool>(node), !tooDeep && !full);
            if (node) {
                live_.push_back(node.Address());
                spawnIndex_[node.Address()] = spawns++;
                EXPECT_EQ(node->level, parent ? parent->level + 1 : 0);
            }
        } else {
            // End a random task with its subtree, or only its subtree.
            GuestPtr<TaskNode> node(live_[random() % live_.size()]);
            if (random() % 2) {
                Scheduler()->current = node;
                FreeTaskNode();
            } else {
                EndTaskDescendants(node);
            }
            live_.erase(std::remove_if(live_.begin(), live_.end(),
                                       [](GuestAddress a) { return IsFreeTask(GuestPtr<TaskNode>(a)); }),
                        live_.end());
        }
        ASSERT_EQ(ActualOrder(), ExpectedOrder());
        for (GuestAddress a : live_) {
            GuestPtr<TaskNode> n(a);
            uint32_t childCount = 0;
            for (GuestAddress b : live_) childCount += GuestPtr<TaskNode>(b)->parent.Address() == a;
            ASSERT_EQ(n->childCount, childCount);
        }
        ExpectListConsistent();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace game::framework::task_testing
