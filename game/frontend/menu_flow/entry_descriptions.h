// The description box below every front-end page and its button legend.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The description box below the page: the description of `kind` (growing up
// from the baseline by its line breaks), the box and the button legend;
// nothing while the display switch 0x82577CD4 is 0. `text` is kind 9's
// text, drawn as an argument, never as a format.
void DrawEntryDescription(int32_t kind, int32_t index, int32_t count, int32_t text);  // guest 0x821379B0

}  // namespace game::frontend
