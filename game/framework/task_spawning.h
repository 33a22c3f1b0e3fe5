// Task spawning for the front end, the fight, the effects and the sounds: a
// spawn with the common task descriptor.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

struct TaskNode;

// Option bit: the new task's first update runs at once.
inline constexpr uint32_t kSpawnRunsAtOnce = 0x40;

// Spawns a task (the arguments of SpawnTask) and gives it the common
// descriptor, whose slots forward to the node's routine words; with option
// bit 0x40 its first update runs at once. 0 when no node was free.
GuestPtr<TaskNode> SpawnTaskWithBaseVtable(GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority,
                                           GuestAddress name, uint32_t start, uint32_t update,
                                           uint32_t end);  // guest 0x821366D8

}  // namespace game::framework
