// Depth and texture parameter routines of the renderer.
#include "game/render/depth_params.h"

namespace game::render {

GUEST_PENDING_AT(0x821EC628, SetFloatParamWithFloor, (float value), value);

}  // namespace game::render
