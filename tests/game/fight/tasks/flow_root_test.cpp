// The text language task: the language it chooses, its handle word, and its
// states through the archive mount's handle word to the flow task it starts.
#include <gtest/gtest.h>

#include "game/fight/tasks/flow_root.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive_mount.h"
#include "game/progress/storage_job.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::fight {
namespace {

using framework::TaskNode;

constexpr GuestAddress kBuiltInTable = 0x82401000;

class TextLanguageTaskTest : public guest::testing::GuestTest {
protected:
    TextLanguageTaskTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 32 * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 32);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        text::g_textImageData.systemTextTable = kBuiltInTable;
        // The mount keeps its handle word while it runs, as the real one does;
        // the test clears it when the mount "finishes".
        mount_.Invokes([this](GuestPtr<TaskNode> task, GuestAddress cell) {
            cell_ = cell;
            if (cell != 0 && mountRuns_) Store32(cell, task.Address());
        });
    }
    ~TextLanguageTaskTest() override { text::g_textImageData.systemTextTable = 0; }

    GuestPtr<TaskNode> Start(GuestAddress handleOut = 0) {
        node_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        StartTextLanguageTask(node_, handleOut);
        return node_;
    }
    int32_t State() { return GuestPtr<TextLanguageTaskWork>(node_.Address() + framework::kTaskWorkOffset)->state; }
    void Frame() { framework::RunTaskList(manager_); }
    // The top-level tasks that start the game flow.
    int FlowTasks() {
        int n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && !t->parent && t->wordA == GUEST_ADDRESS_OF(flow::StartGameFlow)) ++n;
        return n;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> node_;
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>, GuestAddress)> mount_{
        GUEST_ADDRESS_OF(platform::StartArchiveMountTask)};
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> flowStart_{GUEST_ADDRESS_OF(flow::StartGameFlow)};
    bool mountRuns_ = true;
    GuestAddress cell_ = 0;
};

TEST_F(TextLanguageTaskTest, ChoosesTheLanguageAndPutsTheBuiltInTableInItsRow) {
    struct Case {
        uint8_t system;
        uint32_t chosen;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{7, 2}, Case{2, 2}, Case{3, 3}, Case{6, 6}}) {
        SCOPED_TRACE(c.system);
        input::PadTime()->language = c.system;
        input::PadTime()->frameFlags[1] = 0;
        text::TextState()->grid[c.chosen][0] = 0;
        Start();
        EXPECT_EQ(Load32(flow::kLanguageWordAddress), c.chosen);
        EXPECT_EQ(static_cast<uint32_t>(text::TextState()->grid[c.chosen][0]), kBuiltInTable);
        EXPECT_EQ(static_cast<uint32_t>(text::TextState()->tableEnd[c.chosen][0]), 0u);  // a table of the image
        EXPECT_EQ(input::PadTime()->frameFlags[1], 1);
        EXPECT_EQ(node_->descriptor.Address(), kTextLanguageTaskDescriptorAddress);
        EXPECT_EQ(node_->descriptor->update, GUEST_ADDRESS_OF(UpdateTextLanguageTask));
        EXPECT_EQ(node_->wordC, 1u);
        EXPECT_EQ(State(), 0);
    }
}

TEST_F(TextLanguageTaskTest, WritesTheHandleOnlyWhenGivenAWord) {
    const GuestAddress handle = Alloc(4);
    Store32(handle, 0xDEADBEEF);
    Start(handle);
    EXPECT_EQ(Load32(handle), node_.Address());
    EXPECT_EQ(Load32(node_.Address() + framework::kTaskWorkOffset), handle);
    Start(0);
    EXPECT_EQ(Load32(node_.Address() + framework::kTaskWorkOffset), 0u);
    EXPECT_EQ(mount_.callCount(), 2u);
}

TEST_F(TextLanguageTaskTest, WaitsForTheMountThenEndsAndStartsTheFlowOnce) {
    Start();
    ASSERT_EQ(mount_.callCount(), 1u);
    // The mount's handle word is the work's third word, and the mount is a
    // child of the task current at the start (none here: top level).
    EXPECT_EQ(cell_, node_.Address() + framework::kTaskWorkOffset + 8);
    const GuestPtr<TaskNode> wait = std::get<0>(mount_.calls()[0]);
    EXPECT_FALSE(wait->parent);
    EXPECT_EQ(Load32(cell_), wait.Address());
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(State(), 0);
        EXPECT_EQ(FlowTasks(), 0);
    }
    Store32(cell_, 0);  // the mount has ended
    Frame();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(FlowTasks(), 0);
    Frame();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(node_->state, framework::kTaskStateFinish);
    EXPECT_EQ(FlowTasks(), 1);
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_TRUE(framework::IsFreeTask(node_));
    EXPECT_EQ(flowStart_.callCount(), 1u);
    EXPECT_EQ(mount_.callCount(), 1u);
}

TEST_F(TextLanguageTaskTest, AWaitAlreadyOverAtTheFirstUpdateEndsInTheNext) {
    mountRuns_ = false;  // the mount ended before the first update
    Start();
    Frame();
    EXPECT_EQ(State(), 1);
    Frame();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(FlowTasks(), 1);
}

TEST_F(TextLanguageTaskTest, TheFlowTaskIsATopLevelGenericTask) {
    mountRuns_ = false;
    Start();
    Frame();
    Frame();
    GuestPtr<TaskNode> flow;
    for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
        if (!framework::IsFreeTask(t) && t->wordA == GUEST_ADDRESS_OF(flow::StartGameFlow)) flow = t;
    ASSERT_TRUE(flow);
    EXPECT_FALSE(flow->parent);
    EXPECT_EQ(flow->priority, 0);
    EXPECT_EQ(flow->flags, 0);
    EXPECT_EQ(flow->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(flow->wordB, 0u);
    EXPECT_EQ(flow->wordC, 0u);
}

}  // namespace
}  // namespace game::fight
