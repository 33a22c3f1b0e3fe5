// Start-up steps of the frame renderer.
#include "game/render/render_startup.h"

namespace game::render {

GUEST_PENDING(InitFrameInputGlobals, ());

}  // namespace game::render
