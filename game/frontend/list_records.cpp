// The front end's list records.
#include "game/frontend/list_records.h"

namespace game::frontend {

// ---- reached by the menu rows (not built yet) ----
GUEST_PENDING_AT(0x82199C70, GetListItemText, (GuestAddress list), list);
GUEST_PENDING_AT(0x82199CF0, MoveListCursor, (GuestAddress list, int32_t step), list, step);
GUEST_PENDING_AT(0x82199E58, CanMoveListCursor, (GuestAddress list, int32_t step), list, step);
GUEST_PENDING_AT(0x82199E90, CanStepListItem, (GuestAddress list, int32_t index, int32_t step), list, index, step);

}  // namespace game::frontend
