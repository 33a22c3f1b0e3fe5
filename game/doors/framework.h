// The framework's door: its routines that the platform below it calls (the
// archive mount's tasks, the file read's aligned blocks). Each is declared here
// alone; the framework's own headers include this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

struct TaskNode;

// ---- game/framework/task.h ----------------------------------------------------------------------

GuestPtr<TaskNode> SpawnTask(GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority, GuestAddress name,
                             uint32_t wordA, uint32_t wordB, uint32_t wordC);

// ---- game/framework/math/math_scalar.h ----------------------------------------------------------

// The allocator raises its own failure: AlignedAlloc16 never returns 0.
GuestAddress AlignedAlloc16(uint32_t size);
void AlignedFree16(GuestAddress block);

}  // namespace game::framework
