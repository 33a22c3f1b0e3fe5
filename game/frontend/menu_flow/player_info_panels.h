// The players' information panels of the grid fights and both sides' texts of the
// result panel.
#pragma once

#include "game/frontend/menus/screens.h"
#include "guest/kit.h"

namespace game::frontend {

// The bars and three text lines of a side's panel: mode 0 the controlling
// player's (profile name, level title, character), 1 the opponent's (the
// grid slot's texts, the opponent's character when the slot has a second
// text). Only the record's side bit is read.
void DrawPlayerInfoPanel(GuestPtr<fight::FighterRecord> record, int32_t mode);  // guest 0x82140CE8
// Also called StartFrontEndPageB.
void DrawOwnInfoPanel();  // guest 0x82141218
// Nothing while the slot has no first text. Also called StartFrontEndPageA.
void DrawOpponentInfoPanel();  // guest 0x82141230
// Both sides' texts while the panel mode word is 4. Also called
// StepFrontEndInFight.
void DrawResultInfoPanel();  // guest 0x82141290

}  // namespace game::frontend
