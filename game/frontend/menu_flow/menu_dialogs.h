// The menu dialogs: the choice setters, the dialog sub-state, the option pages it leads
// to and their exits, and the start of a chosen entry.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/menu_states_internal.h"
#include "guest/kit.h"

namespace game::frontend {

// The dialog sub-state, the option pages and their exits, and the start of
// the chosen entry (a grid page or a match).
void RunMenuDialog(FrontEndState& s, uint32_t padA);
void RunOptionPage(FrontEndState& s);
void ExitOptionPage(FrontEndState& s);
void StartChosenEntry(FrontEndState& s);

// The dialog screens' nine choice setters: each stores its number in the
// choice word.
void SetFrontEndChoice0();  // guest 0x82149238
void SetFrontEndChoice1();  // guest 0x82149250
void SetFrontEndChoice2();  // guest 0x82149268
void SetFrontEndChoice3();  // guest 0x82149280
void SetFrontEndChoice4();  // guest 0x82149298
void SetFrontEndChoice5();  // guest 0x821492B0
void SetFrontEndChoice6();  // guest 0x821492C8
void SetFrontEndChoice7();  // guest 0x821492E0
void SetFrontEndChoice8();  // guest 0x821492F8

}  // namespace game::frontend
