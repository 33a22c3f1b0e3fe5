// The records screen as the scene flow reaches it.
#include "game/frontend/records_panel.h"

#include "game/framework/task.h"

namespace game::frontend {

// ---- reached by the scene flow's picture runs before they are written ----
GUEST_PENDING_AT(0x82174668, SpawnRecordsScreen,
                 (GuestAddress block, GuestAddress textureSet, GuestAddress word, GuestPtr<framework::TaskNode> parent,
                  int32_t kind),
                 block, textureSet, word, parent, kind);
GUEST_PENDING_AT(0x821746D8, SetRecordsBlockFlag, (GuestAddress block), block);
GUEST_PENDING_AT(0x821746E8, IsRecordsScreenDone, (GuestAddress block), block);

}  // namespace game::frontend
