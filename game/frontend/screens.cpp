// The front end's screen manager.
#include "game/frontend/screens.h"

namespace game::frontend {




// ---- the online result task (not built yet) ----
GUEST_PENDING_AT(0x821AB3B8, ConstructOnlineResultTask, (GuestAddress node), node);
GUEST_PENDING_AT(0x821ABA80, IsOnlineResultFinished, ());

// ---- reached by the match screens (not built yet) ----
GUEST_PENDING_AT(0x82141218, DrawOwnInfoPanel, ());
GUEST_PENDING_AT(0x82141230, DrawOpponentInfoPanel, ());
GUEST_PENDING_AT(0x82140B98, StartResultChoice, (GuestPtr<framework::TaskNode> parent, GuestAddress choice), parent,
                 choice);
GUEST_PENDING_AT(0x821489E8, StartResultMenu,
                 (GuestPtr<framework::TaskNode> parent, GuestAddress result, int32_t value, float amount), parent,
                 result, value, amount);
GUEST_PENDING_AT(0x82140A28, SpawnTextNoticeTask, (GuestPtr<framework::TaskNode> parent), parent);

// ---- reached by the match start (not built yet) ----
GUEST_PENDING_AT(0x82141290, DrawResultInfoPanel, ());


}  // namespace game::frontend
