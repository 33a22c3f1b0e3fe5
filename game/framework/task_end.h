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
// Puts the free nodes at the front of the running manager's list in slot
// order, so that two machines whose tasks ended in different orders hand out
// the same nodes from then on (an online match's start).
void OrderFreeTaskNodes();

}  // namespace game::framework
