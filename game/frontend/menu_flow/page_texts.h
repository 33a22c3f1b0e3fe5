// The page heading band and its text, drawn once a frame for every page.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The heading band of every page (two quads) and its text by page kind: 0..6
// and the menu states 0x103..0x105; any other kind draws the band alone.
void DrawPageInfoTexts(int32_t kind, int32_t index, int32_t variant);  // guest 0x82137568

}  // namespace game::frontend
