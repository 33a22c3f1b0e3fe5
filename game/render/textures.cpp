// Texture objects.
#include "game/render/textures.h"

namespace game::render {

GUEST_PENDING(GetTextureWidth, (GuestAddress texture), texture);
GUEST_PENDING(GetTextureHeight, (GuestAddress texture), texture);

}  // namespace game::render
