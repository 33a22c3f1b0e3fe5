#include "game/render/model/param_block.h"

namespace game::render {

GUEST_PENDING_AT(0x822AB520, SetMaterialLinkEnabled, (GuestPtr<ParamBlockObject> block, uint32_t enabled), block,
                 enabled);

}  // namespace game::render
