// The task runner: one walk over a manager's list per view pass.
#pragma once

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::framework {

void BeginTaskRun(uint32_t overrideWord, GuestPtr<TaskManager> manager);
void RunTaskList(GuestPtr<TaskManager> manager);
GuestAddress InitTaskParams(GuestPtr<TaskNode> node, uint64_t p64, uint32_t p16, GuestAddress address, uint32_t p32a,
                            uint32_t p32b, uint32_t b24, uint32_t b25, uint32_t phase, uint32_t b10, uint32_t b29,
                            uint32_t b30);

}  // namespace game::framework
