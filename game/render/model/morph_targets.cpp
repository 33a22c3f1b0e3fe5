#include "game/render/model/morph_targets.h"

namespace game::render {

GUEST_PENDING_AT(0x822BA568, PblElementDestruct, (GuestAddress element), element);

}  // namespace game::render
