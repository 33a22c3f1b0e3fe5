// The front-end mode tasks' routines, the state-block clear and the menu flow's scratch
// record.
#pragma once

#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

void FrontEndWaitStep();    // guest 0x82134B60
void SetMenuTimeScale();    // guest 0x82134C70
void EnterFrontEndModeA();  // guest 0x82134C88
void EnterFrontEndModeB();  // guest 0x82134D40
void StepSettingsSetUp();   // guest 0x82134DD0

void EnterMenuMemoryMode2();  // guest 0x82134ED8 (also called ReenterFrontEndMode)
void CloseTaskChildA();       // guest 0x821354F0 (also called EndTextNoticeTask)
void SetTaskChildMode4();     // guest 0x82135670 (also called EndResultElementTask)
void EmptyTaskRoutine();      // guest 0x82135688
void CloseTaskChildren();     // guest 0x82135690 (also called EndPriceChoicePanel)
// Also called GetFrontEndTextBuffer.
GuestAddress GetMenuScratchRecord();  // guest 0x82135D08
// Also called ResetFrontEndForSession.
void ResetFrontEndStateBlock();  // guest 0x821366C8

}  // namespace game::frontend
