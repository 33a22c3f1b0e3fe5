// The side items and the team member slots of the selection screen.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void SetSelectionItemValue(GuestPtr<SideItem> item, uint32_t value);
// Returns side `side` to its unjoined state.
void ResetPlayerSelection(GuestPtr<SelectionScreenTask> screen, int32_t side);
// Builds member slot `k` of a side's column group on a spawned node; the node.
GuestAddress ConstructGridCellSprite(GuestPtr<MemberSlot> node, int32_t side, int32_t k, GuestAddress textures);
void UpdateMemberSlot(GuestPtr<MemberSlot> slot);
void DrawMemberSlotNumber(GuestPtr<MemberSlot> slot);
// Writes the address words of textures first .. first + count - 1 of the set.
void SetTextureRangeParams(GuestAddress holder, uint32_t first, uint32_t count, uint32_t a, uint32_t b);

}  // namespace game::frontend
