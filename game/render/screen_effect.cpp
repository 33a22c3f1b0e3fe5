// The screen-transition effect task.
#include "game/render/screen_effect.h"

namespace game::render {

GUEST_PENDING_AT(0x821EB660, StartScreenEffectTask, (GuestAddress image, float length), image, length);

}  // namespace game::render
