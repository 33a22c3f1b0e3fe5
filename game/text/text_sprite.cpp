// Text sprites.
#include "game/text/text_sprite.h"

namespace game::text {

GUEST_PENDING_AT(0x820E72C8, GetTextureSize,
                 (GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                  uint32_t index),
                 widthOut, heightOut, holder, index);

}  // namespace game::text
