// Morph target sets of a model resource (PBL elements).
#pragma once

#include "guest/kit.h"

namespace game::render {

// Frees the element's targets and vector storage (guest 0x822BA568).
void PblElementDestruct(GuestAddress element);

}  // namespace game::render
