// Ending tasks: releasing nodes to the pool, ending subtrees deepest first.
#pragma once

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::framework {

void ReleaseTaskNode(GuestPtr<TaskNode> node);
void EndTaskDescendants(GuestPtr<TaskNode> node);
void FreeTaskNode();
// FreeTaskNode for a given task: its descendants deepest first, then itself.
void FreeTaskTree(GuestPtr<TaskNode> task);
// Also known as EndCurrentTask.
void EndCurrentTaskDescendants();

}  // namespace game::framework
