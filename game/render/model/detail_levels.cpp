#include "game/render/model/detail_levels.h"

namespace game::render {

GUEST_PENDING_AT(0x822BAA00, PloElementDestruct, (GuestAddress element), element);

}  // namespace game::render
