// Texture objects.
#include "game/render/textures.h"

namespace game::render {

GUEST_PENDING(GetTextureWidth, (GuestAddress texture), texture);
GUEST_PENDING(GetTextureHeight, (GuestAddress texture), texture);
GUEST_PENDING_AT(0x8229D5F8, TextureConstruct, (GuestAddress object), object);
GUEST_PENDING_AT(0x8229D670, GetTextureBaseResource, (GuestAddress object), object);
GUEST_PENDING_AT(0x8229D680, TextureDestructBase, (GuestAddress object), object);
GUEST_PENDING(GetTextureResourceManager, ());
GUEST_PENDING(TextureResourceConstruct, (GuestPtr<TextureResource> resource, GuestAddress nameKey), resource, nameKey);
GUEST_PENDING(RegisterTextureResource, (GuestAddress manager, GuestPtr<TextureResource> resource), manager, resource);
GUEST_PENDING(CreateTextureResource,
              (GuestPtr<TextureResource> resource, uint32_t kind, uint32_t width, uint32_t height, uint32_t formatCode,
               uint32_t depth),
              resource, kind, width, height, formatCode, depth);
GUEST_PENDING(FlushHeaderReleases, (GuestAddress manager), manager);
GUEST_PENDING(SetTextureLevelField, (GuestAddress object, uint32_t value), object, value);
GUEST_PENDING_AT(0x820E4BB0, LoadTextureSet, (GuestAddress data), data);

}  // namespace game::render
