// Measuring a menu page, the label column, the row line, the cursor wrap, the element
// close request and the message band.
#pragma once

#include "game/frontend/menus/menu_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Asks an element to close; 0 does nothing.
void RequestObjectClose(GuestAddress element);  // guest 0x82101D68

void WrapMenuCursor(GuestPtr<ScreenWork> screen);  // guest 0x82101CF0

void MeasureMenuScreen(GuestPtr<ScreenWork> screen, uint32_t reset);  // guest 0x82100E10

float MeasureMenuLabelColumn(GuestPtr<ScreenWork> screen);           // guest 0x821019C8
void DrawScreenLine(float x, float y, float z, float dx, float dy);  // guest 0x82101C90

void DrawInfoPanelText(uint32_t text1, uint32_t text2, uint32_t promptKind, uint32_t text3);  // guest 0x82101D88

}  // namespace game::frontend
