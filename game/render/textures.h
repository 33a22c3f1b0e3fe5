// Texture objects of the graphics device layer, as far as the recorders ask
// them.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// The 16-bit width or height of a texture object's resource; 0 when the
// object is not valid or has no resource.
uint16_t GetTextureWidth(GuestAddress texture);
uint16_t GetTextureHeight(GuestAddress texture);

}  // namespace game::render
