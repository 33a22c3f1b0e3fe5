// A task world for the text-entry screens' tasks: a task manager with the
// generic descriptor and a root task, and one frame of the task list.
#pragma once

#include "game/framework/task.h"
#include "support/guest_fixture.h"

namespace game::effects::testing {

class EntryTaskTest : public guest::testing::GuestTest {
protected:
    explicit EntryTaskTest(uint32_t nodes = 16) {
        using namespace framework;
        GuestAddress block = Alloc(sizeof(TaskManager) + nodes * sizeof(TaskNode) + 16, 16);
        manager_ = InitTaskManager(block, 0, nodes);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_;
};

}  // namespace game::effects::testing
