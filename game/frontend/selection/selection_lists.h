// The id list lookup and the cursors of the stage list and the information
// pages.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The image of a variant of a character id: 0..255, or -1 for none (then
// (0, 0) gives 73).
int32_t GetIdListEntry(int32_t id, int32_t variant);  // guest 0x82152228
// The entry `steps` usable entries away from the current one; the list is not changed.
int32_t StepAvailableEntry(GuestPtr<StageList> list, int32_t steps);
// Slot 3 of the stage list: moves the cursor (0x1000, 0x2000) or the current
// entry's variant (0x400, 0x800); answers (variant << 24) | current.
int32_t MoveStageListCursor(GuestPtr<StageList> list, uint32_t bits);
// The previous (0x800) or next (0x400) usable page of the panel, stored in Page.
int32_t StepScreenPageIndex(GuestPtr<InfoPanelTask> panel, uint32_t bits);

}  // namespace game::frontend
