// The front end's start-up routines: the character panel floats, the settings block's
// seal, the state-word reset, the controlling pad's word and the camera's menu pose.
#pragma once

#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// Also called FillFrontEndFloatTable.
void FillCharacterPanelFloats();                                           // guest 0x8212FF80
float GetCharacterPanelFloat(int32_t code);                                // guest 0x8212FFF0
void SealSettingsBlock(GuestPtr<FrontEndState> base, GuestAddress block);  // guest 0x82130170
void ResetFrontEndStateWords(GuestPtr<FrontEndState> base);                // guest 0x821301E0
uint32_t GetActivePadWord();                                               // guest 0x821307D0
// The movement word beside it (word +8 of the same pad record: the repeat
// word); 0 while the restart word is set or without a controlling player.
uint32_t GetActiveMovementWord();
void ApplyFrontEndParameters();  // guest 0x821308E8

}  // namespace game::frontend
