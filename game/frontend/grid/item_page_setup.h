// The character item page's set-up (its model slots, pictures, marker, icons
// and words) and the page's panel rectangles.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

void SetUpCharacterItemPage();  // guest 0x8213C180

// The item page's panel rectangle at `x`, `width` wide, under the current
// task (the set-up's two and the page's frame element).
GuestAddress SpawnItemPagePanel(float x, float width);

}  // namespace game::frontend
