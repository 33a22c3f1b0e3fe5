// Three states of the flow: the return after a match or sequence, the switch between
// categories' entry menus and the closing sequence.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

void RunReturnState(uint32_t padA, uint32_t padB);           // address unknown; state 0x109
void RunCategorySwitchState(uint32_t padA, uint32_t padB);   // address unknown; state 0x10B
void RunClosingSequenceState(uint32_t padA, uint32_t padB);  // address unknown; state 0x10D

}  // namespace game::frontend
