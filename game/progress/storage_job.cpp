// The storage job.
#include "game/progress/storage_job.h"

#include "game/framework/task.h"

namespace game::progress {

GUEST_PENDING_AT(0x821A9A18, InitStorageJob, (GuestPtr<framework::TaskNode> node, uint32_t kind, GuestAddress doneByte),
                 node, kind, doneByte);

}  // namespace game::progress
