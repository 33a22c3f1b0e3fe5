#include "game/framework/task.h"
#include "game/framework/task_spawning.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace game;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class TaskSpawningTest : public guest::testing::GuestTest {
protected:
    explicit TaskSpawningTest(uint32_t nodes = 4) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
    }

    static constexpr GuestAddress kStart = 0x82FF0000, kUpdate = 0x82FF0010, kEnd = 0x82FF0020;
    FakeRoutine<void(GuestPtr<TaskNode>)> start_{kStart}, update_{kUpdate}, end_{kEnd};
    GuestPtr<framework::TaskManager> manager_;
};

TEST_F(TaskSpawningTest, GivesTheNodeTheCommonDescriptorAndItsRoutineWords) {
    GuestPtr<TaskNode> node = framework::SpawnTaskWithBaseVtable(nullptr, 0, 150, 0, kStart, kUpdate, kEnd);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(node->priority, 150);
    EXPECT_EQ(node->wordA, kStart);
    EXPECT_EQ(node->wordB, kUpdate);
    EXPECT_EQ(node->wordC, kEnd);
    EXPECT_EQ(start_.callCount(), 0u);  // without bit 0x40 nothing runs yet
}

TEST_F(TaskSpawningTest, OptionBit40StartsTheTaskAtOnce) {
    GuestPtr<TaskNode> node =
        framework::SpawnTaskWithBaseVtable(nullptr, framework::kSpawnRunsAtOnce, 1, 0, kStart, kUpdate, kEnd);
    ASSERT_TRUE(node);
    ASSERT_EQ(start_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(start_.calls()[0]).Address(), node.Address());
}

TEST_F(TaskSpawningTest, NoFreeNodeGivesZeroAndRunsNothing) {
    int spawned = 0;
    while (framework::SpawnTaskWithBaseVtable(nullptr, 0, 1, 0, 0, 0, 0)) ASSERT_LT(++spawned, 16);
    EXPECT_FALSE(framework::SpawnTaskWithBaseVtable(nullptr, framework::kSpawnRunsAtOnce, 1, 0, kStart, kUpdate, kEnd));
    EXPECT_EQ(start_.callCount(), 0u);
}

}  // namespace
