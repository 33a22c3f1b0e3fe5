// The notices shown beside the in-match menus.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The notice text centred above the top screen, and its table routine.
void DrawCentredNotice();         // guest 0x820FFE98
void DrawCentredNoticeRoutine();  // guest 0x820FFF98
// The fading sprite notice: the running task's update (also the practice
// hit marker's).
void UpdateNoticeFade();  // guest 0x821066D8
// The status lines of a fighter side and the name of the last mode choice,
// from the practice mode state. Also called DrawPracticeTextLines.
void DrawModeChoiceStatus(GuestAddress status);  // guest 0x82106CC0

}  // namespace game::frontend
