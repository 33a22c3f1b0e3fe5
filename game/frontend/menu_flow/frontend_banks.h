// The front end's variable banks and their animation step, the page release routines,
// and the small routines that open a screen, end the flow task and spawn the dialog.
#pragma once

#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// Word +120 of the three menu dialogs' screen records (0x825162A8,
// 0x82516368, 0x82516428) := value.
void SetScreenModeWords(int32_t value);
// Also called ClearFrontEndElements.
void EndFrontEndFlowTask();  // guest 0x8212FEF0
// Also called OpenFrontEndDialog.
int32_t OpenFrontEndScreen(int32_t screenSet, int32_t reset);  // guest 0x82130038
int32_t SetStateByte(int32_t slot, int32_t value);             // guest 0x82130D60
int32_t GetStateByte(int32_t slot);                            // guest 0x82130D70
float SetStateFloat(int32_t slot, float value);                // guest 0x82130D88
float GetStateFloat(int32_t slot);                             // guest 0x82130DA0
int32_t SetWorkByte(int32_t slot, int32_t value);              // guest 0x82130DB8
int32_t GetWorkByte(int32_t slot);                             // guest 0x82130DD8
float SetWorkFloat(int32_t slot, float value);                 // guest 0x82130E00
float GetWorkFloat(int32_t slot);                              // guest 0x82130E20
// Also called ResetArenaSpriteSlots.
void ResetVariableBank(uint32_t endFlag);  // guest 0x82130E40
// Also called CloseEntryPanels.
void ReleaseFrontEndSetA(GuestPtr<be<uint32_t>> elementWord);  // guest 0x821316C0
// Also called CloseCategoryPanel.
void ReleaseFrontEndSetB(GuestPtr<be<uint32_t>> elementWord);  // guest 0x82131780
void FreeTaskTextureSet();                                     // guest 0x82131960
// Also called CloseItemPanel.
void ReleaseFrontEndSetC(GuestPtr<be<uint32_t>> elementWord);  // guest 0x821319A8
// Also called StepSlotScale.
void StepBankValue(int32_t slot, float low, float high, float step, int32_t selector);  // guest 0x82131D00
void ReleaseFrontEndObject();                                                           // guest 0x82131E50
// Also called CloseItemPage.
void ReleaseFrontEndSetD();  // guest 0x82131F28
void ReleaseFrontEndSetE();  // guest 0x821323A8
// Also called CloseLeaveBox.
void CloseMenuDialog();  // guest 0x82132488
// Also called OpenChoiceBoxFrame.
void SpawnMenuDialogElement();  // guest 0x82132530
void ReleaseFrontEndSetF();     // guest 0x821325D0 (also called CloseCharacterPages)

void ReleaseMenuTextureSet();  // guest 0x82134E80

}  // namespace game::frontend
