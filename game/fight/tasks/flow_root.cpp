// The top-level flow task.
#include "game/fight/tasks/flow_root.h"

#include "game/flow/mode_control.h"
#include "game/framework/task.h"

namespace game::fight {

GuestPtr<framework::TaskNode> StartTopLevelFlowTask() {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(flow::StartGameFlow), 0, 0);
    if (node) node->descriptor = framework::kGenericTaskDescriptorAddress;
    return node;
}
GUEST_ROUTINE_AT(0x8218F500, StartTopLevelFlowTask);

// Reached by the effects' start-up step before it is written.
GUEST_PENDING_AT(0x8218F668, StartTextLanguageTask, (GuestPtr<framework::TaskNode> node, GuestAddress handleOut), node,
                 handleOut);

}  // namespace game::fight
