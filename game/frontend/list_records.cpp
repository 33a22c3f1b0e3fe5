// The front end's list records.
#include "game/frontend/list_records.h"

namespace game::frontend {

// ---- reached by the menu rows (not built yet) ----
GUEST_PENDING_AT(0x82199C70, GetListItemText, (GuestAddress list), list);
GUEST_PENDING_AT(0x82199CF0, MoveListCursor, (GuestAddress list, int32_t step), list, step);
GUEST_PENDING_AT(0x82199E58, CanMoveListCursor, (GuestAddress list, int32_t step), list, step);
GUEST_PENDING_AT(0x82199E90, CanStepListItem, (GuestAddress list, int32_t index, int32_t step), list, index, step);
GUEST_PENDING_AT(0x82199F28, RefreshListCursor, (int32_t slot), slot);
GUEST_PENDING_AT(0x8219A048, MarkOptionsChanged, ());
GUEST_PENDING_AT(0x8219A058, ClearOptionsChanged, ());
GUEST_PENDING_AT(0x8219A068, GetOptionsChanged, ());
GUEST_PENDING_AT(0x8219A078, FillListRecordRun, (GuestAddress table, int32_t first, int32_t last, GuestAddress out),
                 table, first, last, out);
GUEST_PENDING_AT(0x8219A0B8, FindListRecordMismatch,
                 (GuestAddress table, int32_t first, int32_t last, GuestAddress saved), table, first, last, saved);

}  // namespace game::frontend
