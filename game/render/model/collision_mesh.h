// Collision meshes of a model resource (PCM elements).
#pragma once

#include "guest/kit.h"

namespace game::render {

// Frees the element's arrays (guest 0x822BB668).
void ReleaseCollisionMeshArrays(GuestAddress element);

}  // namespace game::render
