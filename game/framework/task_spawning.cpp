// Task spawning with the common task descriptor.
#include "game/framework/task_spawning.h"

#include "game/framework/task.h"

namespace game::framework {

GuestPtr<TaskNode> SpawnTaskWithBaseVtable(GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority,
                                           GuestAddress name, uint32_t start, uint32_t update, uint32_t end) {
    GuestPtr<TaskNode> node = SpawnTask(parent, flags, priority, name, start, update, end);
    if (!node) return node;
    node->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
    if ((flags & kSpawnRunsAtOnce) != 0) StartTaskNow(node);
    return node;
}
GUEST_ROUTINE_AT(0x821366D8, SpawnTaskWithBaseVtable);

}  // namespace game::framework
