// The fighters' object lists.
#include "game/fight/objects/object_lists.h"

namespace game::fight {

GUEST_PENDING_AT(0x8210DDB8, ClearObjectListFlags, ());

// ---- reached by the menu engine (not built yet) ----
GUEST_PENDING_AT(0x8210DE80, SetObjectListFlags20, ());
GUEST_PENDING_AT(0x8210DE18, MarkObjectListFlags10, ());
GUEST_PENDING_AT(0x82108BC8, ClassifyRecordKind, (GuestAddress record), record);

}  // namespace game::fight
