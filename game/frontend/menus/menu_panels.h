// The highlight bar, the screen manager, placing a page and the screens' panel frames.
#pragma once

#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Hands the screen manager a theme code: every screen is put into state 512
// when the code differs from the one it holds.
void CloseAllScreens(int32_t code);                                    // guest 0x82102738
void StartScreenManager(GuestAddress parent, GuestAddress padRecord);  // guest 0x821029B8

void CloseScreenByIdB(int32_t id);                             // guest 0x82102798 (also called FindScreenForward)
void UpdateScreenManager(GuestPtr<framework::TaskNode> node);  // guest 0x82102898

void PlaceMenuScreen(GuestPtr<ScreenWork> screen, GuestPtr<ScreenDescriptor> page,
                     GuestPtr<ScreenWork> link);  // guest 0x82102A80

void DrawPulsingScreenQuad(float x, float y, float z, float width, float height, uint32_t mode,
                           GuestAddress colour);                          // guest 0x82102518
void DrawScreenCursorBar(GuestPtr<ScreenWork> screen, float x, float y);  // guest 0x82102D78
void DrawScreenPanel(GuestPtr<ScreenWork> screen);                        // guest 0x821048A0
void DrawGrowingScreenPanel(GuestPtr<ScreenWork> screen);                 // guest 0x82102C38
uint32_t RunScreenOpening(GuestPtr<ScreenWork> screen);                   // guest 0x82104738
uint32_t RunScreenClosing(GuestPtr<ScreenWork> screen);                   // guest 0x821047E8
float GetScreenDepthById(int32_t id);                                     // guest 0x821027A0
// Also called GetTopScreenTextOffset.
float GetTopScreenDepth();  // guest 0x82102840

// The panel depth of screen `id`: (17 - id) steps from the base.
float ScreenPanelDepth(int32_t id);

}  // namespace game::frontend
