// The screen sprite set-up: a task made into a screen sprite showing one
// entry of a texture set. Not written yet: reached through its pending line.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Makes `node` a screen sprite of entry `entry` of the texture-set holder
// `textures`.
void SetUpScreenSprite(GuestAddress node, GuestAddress textures, int32_t entry);  // address unknown

}  // namespace game::frontend
