// Detail level groups of a model resource (PLO elements).
#pragma once

#include "guest/kit.h"

namespace game::render {

// Frees the element's levels and vector storage (guest 0x822BAA00).
void PloElementDestruct(GuestAddress element);

}  // namespace game::render
