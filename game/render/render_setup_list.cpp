// The render set-up lists.
#include "game/render/render_setup_list.h"

namespace game::render {

GUEST_PENDING_AT(0x821F6C58, RunRenderSetupList, (GuestAddress renderObject, float time), renderObject, time);

}  // namespace game::render
