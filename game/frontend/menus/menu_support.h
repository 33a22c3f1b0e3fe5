// The screen stack's queries and closes, and the menu text routines.
#pragma once

#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "guest/kit.h"

namespace game::frontend {

uint32_t IsTopScreenClosable();    // guest 0x820FFFA0; also called IsScreenSystemIdle
void CloseTopScreenQuick();        // guest 0x82100960
void ResumeCoveredTopScreen();     // guest 0x82100998; also called ResumeTopScreen
void CloseScreenById(int32_t id);  // guest 0x821009D0
void CloseTopScreenAlt();          // guest 0x82100B00
void CloseTopScreenWithSound();    // guest 0x82100C10
void SuspendAllScreens();          // guest 0x82100CF0
void ResumeAllScreens();           // guest 0x82100D58
int32_t GetTopScreenValue();       // guest 0x82100DE8

// (CloseAllScreens and StartScreenManager are in menu_panels.h.)
uint32_t FindScreenById(int32_t id);      // guest 0x821007C0; 1 or 0
uint32_t GetScreenStateById(int32_t id);  // guest 0x82100700
uint32_t GetTopScreenControllerState();   // guest 0x82100790
int32_t GetScreenSetId();                 // guest 0x821003B0

GuestAddress GetScreenDescriptor(uint32_t kind);         // guest 0x821003C0
uint32_t GetScreenField4(uint32_t kind);                 // guest 0x82100768
void EndScreenTask(GuestPtr<framework::TaskNode> node);  // guest 0x82100940
void EmptyScreenRoutine();                               // guest 0x82100994

uint32_t FilterEntryForCharacter(uint32_t code);                               // guest 0x820FFFC0
GuestAddress PrepareMenuText(GuestPtr<ScreenWork> screen, GuestAddress text);  // guest 0x82100038
void DrawValueArrows(float leftX, float leftY, float rightX, float rightY, uint32_t left,
                     uint32_t right);  // guest 0x82100270
void FitPageWidthsToText();            // guest 0x82100838

void SetAllScreensState512();  // guest 0x82100C80

}  // namespace game::frontend
