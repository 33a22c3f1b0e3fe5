// A mode task as the mode manager spawns one: a child of a manager task with
// the mode's three routines and the generic descriptor, named in the mode
// record (the mode task, its level, no request yet) and started at once.
#pragma once

#include "game/framework/task.h"
#include "game/records/game_state.h"

namespace flow_testing {

// A top-level task standing for the mode manager.
inline guest::GuestPtr<game::framework::TaskNode> SpawnManagerStandIn() {
    using game::framework::TaskNode;
    guest::GuestPtr<TaskNode> manager = game::framework::SpawnTask(guest::GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    manager->descriptor = game::framework::kGenericTaskDescriptorAddress;
    return manager;
}

inline guest::GuestPtr<game::framework::TaskNode> SpawnModeTaskUnder(guest::GuestPtr<game::framework::TaskNode> manager,
                                                                     guest::GuestAddress start,
                                                                     guest::GuestAddress update,
                                                                     guest::GuestAddress end = 0) {
    using game::framework::TaskNode;
    game::flow::ModeControl& control = *game::flow::GetModeControl();
    control.managerTask = manager;
    guest::GuestPtr<TaskNode> task = game::framework::SpawnTask(manager, 0x40, 10, 0, start, update, end);
    task->descriptor = game::framework::kGenericTaskDescriptorAddress;
    control.modeTask = task;
    control.modeTaskLevel = task->level;
    control.requestedMode = -1;
    game::framework::StartTaskNow(task);
    return task;
}

}  // namespace flow_testing
