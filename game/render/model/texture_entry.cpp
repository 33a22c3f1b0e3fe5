#include "game/render/model/texture_entry.h"

namespace game::render {

GUEST_PENDING_AT(0x822B3748, DestroyTextureEntry, (GuestPtr<TextureEntry> entry), entry);

}  // namespace game::render
