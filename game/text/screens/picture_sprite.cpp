// The picture sprite element.
#include "game/text/screens/picture_sprite.h"

#include "game/render/draw/sprite_entries.h"
#include "game/platform/memory.h"

namespace game::text {

GuestPtr<PictureSprite> SpawnPictureSprite(GuestAddress data, uint32_t dataSize, uint32_t textureNumber,
                                           GuestPtr<framework::Float4> position, GuestPtr<PictureSize> size,
                                           GuestPtr<PictureSize> scale, uint32_t flags) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTaskUnderCurrent(2, 0, 0, 0, 0, 0);
    if (!node) return GuestPtr<PictureSprite>(nullptr);
    GuestPtr<PictureSprite> sprite(node.Address());
    SetUpPictureSprite(sprite, data, dataSize, textureNumber, position, size, scale, flags);
    return sprite;
}
GUEST_ROUTINE(SpawnPictureSprite);

void SetUpPictureSprite(GuestPtr<PictureSprite> node, GuestAddress data, uint32_t dataSize, uint32_t textureNumber,
                        GuestPtr<framework::Float4> position, GuestPtr<PictureSize> size, GuestPtr<PictureSize> scale,
                        uint32_t flags) {
    GuestPtr<framework::TaskNode> task(node.Address());
    task->wordC = 1u;
    task->descriptor = GuestPtr<framework::TaskDescriptor>(g_pictureSpriteImageData.routineTable);
    // Departure: the file image is loaded with its size, like every texture set (the
    // console's loader took the image alone).
    GuestPtr<render::TextureSetHolder> holder = CallRegistered<&render::LoadTextureSet>(data, dataSize);
    node->ownedTextures = holder;
    node->quadCount = uint16_t{1};
    node->fixedByte1 = 1;
    node->fixedWord1 = 0u;
    node->fixedWord2 = 7u;
    node->entries = GuestPtr<render::SpriteEntry>(node.Address() + offsetof(PictureSprite, entry));
    node->vertexBlock = g_pictureSpriteImageData.vertexBlock;
    if (holder) {
        node->textures = holder;
        node->textureNumber = static_cast<uint8_t>(textureNumber);
    }
    node->fixedBytes[0] = 1;
    node->fixedBytes[1] = 2;
    node->fixedBytes[2] = 0;
    node->fixedByte5 = 0;
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> white(frame.Take(16, 16));
    white->x = 1.0f;
    white->y = 1.0f;
    white->z = 1.0f;
    white->w = 1.0f;
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, position.Address(), 0.5f * size->width,
                           0.5f * size->height, white.Address(), 1, 0, 1.0f, 1.0f, 1.0f, 0);
    node->x = position->x;
    node->y = position->y;
    node->entry.widthB = scale->width;
    node->entry.heightB = scale->height;
    if ((flags & kPictureKeepFlags) == 0) node->entry.modeBits = static_cast<uint8_t>(node->entry.modeBits | 0x40);
    node->frame = (flags & kPictureNoFrame) == 0 ? 1 : 0;
    node->pan = (flags & kPictureNoPan) == 0 ? 1 : 0;
}
GUEST_ROUTINE(SetUpPictureSprite);

void EndPictureSprite(GuestPtr<PictureSprite> node) {
    if (!node->ownedTextures) return;
    CallRegistered<&render::ReleaseTextureSet>(node->ownedTextures);
    CallRegistered<&platform::OperatorDelete>(node->ownedTextures.Address());
    node->ownedTextures = GuestPtr<render::TextureSetHolder>(nullptr);
}
GUEST_ROUTINE(EndPictureSprite);

}  // namespace game::text
