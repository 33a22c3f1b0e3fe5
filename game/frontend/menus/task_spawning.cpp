// Task spawning with the common task descriptor.
#include "game/frontend/menus/task_spawning.h"

#include "game/framework/task.h"

namespace game::frontend {

GuestPtr<framework::TaskNode> SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode> parent, uint32_t flags,
                                                      int32_t priority, GuestAddress name, uint32_t start,
                                                      uint32_t update, uint32_t end) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent, flags, priority, name, start, update, end);
    if (!node) return node;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    if ((flags & kSpawnRunsAtOnce) != 0) framework::StartTaskNow(node);
    return node;
}
GUEST_ROUTINE_AT(0x821366D8, SpawnTaskWithBaseVtable);

}  // namespace game::frontend
