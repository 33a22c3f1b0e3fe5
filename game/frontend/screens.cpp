// The front end's screen manager.
#include "game/frontend/screens.h"

namespace game::frontend {




// ---- the online result task (not built yet) ----
GUEST_PENDING_AT(0x821AB3B8, ConstructOnlineResultTask, (GuestAddress node), node);
GUEST_PENDING_AT(0x821ABA80, IsOnlineResultFinished, ());

// ---- reached by the match screens (not built yet) ----

// ---- reached by the match start (not built yet) ----


}  // namespace game::frontend
