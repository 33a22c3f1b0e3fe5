// The HUD test screen: a full HUD and two history rows outside a match, laid
// out every frame from the layout record.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

// The start routine: saves the cursors of option records 10..14, opens the
// three screen elements and waits (state 3).
void OpenHudTestScreen(GuestPtr<framework::TaskNode> node);  // guest 0x821E4808
// A test history row of side `side`: 999 pushes of code 1, then the codes of
// characters 0..6 (count 1006). The first word is not read.
void FillTestHistoryRow(GuestAddress unused, GuestAddress row, int32_t side);  // guest 0x821E5560
// The frame routine.
void HudTestScreen(GuestPtr<framework::TaskNode> node);  // guest 0x821E7280

}  // namespace game::frontend
