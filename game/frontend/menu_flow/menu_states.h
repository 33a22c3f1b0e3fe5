// The three menu states of the flow (category menu, entry menu, grid page) and their
// shared step.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/menu_states_internal.h"
#include "guest/kit.h"

namespace game::frontend {

// The entry menu's slot scales and colours (the entry under the cursor in
// white, its scale on the cursor sprites); the cursor sprites' pulse alpha
// for a period in frames.
void DrawEntrySlotScales(const FrontEndState& s);
float MenuPulseAlpha(int32_t period);

}  // namespace game::frontend

namespace game::frontend::menu_detail {

// A duration of the image over the speed factor, truncated.
int32_t Frames(GuestAddress constant);
// Ends the task a word holds (state 12) and clears the word.
void EndTaskWord(be<uint32_t>& word);
// Asks the object a word holds to close and clears the word.
void CloseObjectWord(be<uint32_t>& word);
// The guest address of a word of the state block.
GuestPtr<be<uint32_t>> StateWord(be<uint32_t>& word);

void EndLinkArrows(FrontEndState& s);

// The list entry of the current category and entry, or null.
GuestPtr<ListLayoutCell> CurrentListEntry(const FrontEndState& s);

}  // namespace game::frontend::menu_detail

namespace game::frontend {

// The shared step of the three menu states 0x103..0x105, given the frame's
// two pad words and the input lock read at the start of the frame: the
// sub-state's step, the menu's drawing, then the confirm timer.
void RunMenuStateStep(uint32_t padA, uint32_t padB, uint32_t lockAtStart);  // address unknown

}  // namespace game::frontend
