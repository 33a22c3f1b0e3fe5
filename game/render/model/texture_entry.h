// Texture entries of a model resource and their copy.
#pragma once

#include "guest/kit.h"

namespace game::render {

// Releases an entry's frame array or single texture (guest 0x822B3748).
void DestroyTextureEntry(GuestAddress entry);

}  // namespace game::render
