#include "game/render/model/param_block.h"

namespace game::render {

GUEST_PENDING_AT(0x822AB348, GetParamBlockIndex, (GuestAddress block), block);

}  // namespace game::render
