// The start routines of the selection screen's small sprite objects: the count
// and level panels and the member slots' children.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// Shared by the sprite objects' start routines: the one-sprite group of a
// screen sprite object (node +80; textures and cell only with a holder), and
// its entry 0 at (x, y, z) in white with the scales.
void InitGroup(GuestAddress node, uint32_t groupWord, GuestAddress spriteTemplate, GuestAddress holder, uint8_t cell);
void FillEntry(GuestAddress node, float x, float y, float z, float scaleX, float scaleY);

void StartSideCountPanel(GuestPtr<CountPanel> node);
void StartSideModePanel(GuestPtr<SideLevelObject> node);
// The member slot's start routine: its highlight and image children.
void StartItemSprite(GuestPtr<MemberSlot> node);

}  // namespace game::frontend
