// The element screens' element tasks, reached before they are written.
#include "game/text/element_screen_tasks.h"

#include "game/framework/task.h"

namespace game::text {

using framework::TaskNode;

GUEST_PENDING_AT(0x82110EF8, StartElementScreenBElement, (GuestPtr<TaskNode> node), node);
GUEST_PENDING_AT(0x821121B8, UpdateElementScreenBElement, (GuestPtr<TaskNode> node), node);
GUEST_PENDING_AT(0x82110F68, EndElementScreenBElement, (GuestPtr<TaskNode> node), node);
GUEST_PENDING_AT(0x82110FA8, IsElementScreenBDone, ());

}  // namespace game::text
