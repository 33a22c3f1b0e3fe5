// The render set-up lists: what a view's render object runs to draw its scene.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// Renders the current view's scene through its render object at `renderObject`
// with the time value `time`. Also called RenderViewScene.
void RunRenderSetupList(GuestAddress renderObject, float time);  // 0x821F6C58

}  // namespace game::render
