// The screen sprite set-up, reached before it is written.
#include "game/frontend/menus/screen_sprite.h"

namespace game::frontend {

GUEST_PENDING(SetUpScreenSprite, (GuestAddress node, GuestAddress textures, int32_t entry), node, textures, entry);

}  // namespace game::frontend
