// The front end's 88-byte list records (the option lists and list widgets):
// the cursor routines the menu rows call.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Moves the list index (+8) by `step`, wrapping or clamping, and runs the
// list's change routines.
void MoveListCursor(GuestAddress list, int32_t step);  // guest 0x82199CF0
// 1 when the list wraps or the index stays inside it after `step`.
uint32_t CanMoveListCursor(GuestAddress list, int32_t step);  // guest 0x82199E58
// 1 when the list wraps or 0 <= index + step <= the list's highest index.
uint32_t CanStepListItem(GuestAddress list, int32_t index, int32_t step);  // guest 0x82199E90
// The text of the list's current item.
GuestAddress GetListItemText(GuestAddress list);  // guest 0x82199C70

}  // namespace game::frontend
