#include "game/render/model/collision_mesh.h"

namespace game::render {

GUEST_PENDING_AT(0x822BB668, ReleaseCollisionMeshArrays, (GuestAddress element), element);

}  // namespace game::render
