// Text sprites and the texture routines beside them.
#include "game/text/text_sprite.h"
#include "game/render/materials/texture_sets.h"

#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/device/textures.h"
#include "game/text/screens/screen_objects.h"
#include "game/text/text_renderer.h"

namespace game::text {

void InitTextSpriteParams(GuestPtr<TextSprite> sprite, GuestAddress parentTask, uint32_t flag) {
    sprite->displayTask = 0u;
    sprite->holder = GuestPtr<render::TextureSetHolder>(nullptr);
    sprite->parentTask = parentTask;
    sprite->vector[0] = 0.0f;
    sprite->vector[1] = 0.0f;
    sprite->vector[2] = 0.0f;
    sprite->vector[3] = 1.0f;
    uint8_t byte = static_cast<uint8_t>(flag);
    sprite->shownFactor = byte != 0 ? 1.0f : 0.0f;
    sprite->flag = byte;
}
GUEST_ROUTINE_AT(0x820E7330, InitTextSpriteParams);

void SetTextSpritePosition(GuestPtr<TextSprite> sprite, float x, float y) {
    if (sprite->displayTask == 0u) return;
    GuestPtr<render::SpriteList> object(sprite->displayTask);
    GuestPtr<render::SpriteEntry> entry(object->entries);
    entry->base[0] = x + sprite->size[0] * 0.5f;
    entry->base[1] = y + sprite->size[1] * 0.5f;
}
GUEST_ROUTINE_AT(0x820E7380, SetTextSpritePosition);

void DestroyTextSprite(GuestPtr<TextSprite> sprite) {
    if (sprite->displayTask != 0u) {
        GuestPtr<framework::TaskNode> task(sprite->displayTask);
        task->command = uint16_t{framework::kTaskCommandEnd};
        sprite->displayTask = 0u;
    }
    if (sprite->holder) {
        render::ReleaseTextureSet(sprite->holder);
        platform::OperatorDelete(sprite->holder.Address());
        sprite->holder = GuestPtr<render::TextureSetHolder>(nullptr);
    }
}
GUEST_ROUTINE_AT(0x820E73C0, DestroyTextSprite);

void CreateTextSprite(GuestPtr<TextSprite> sprite, GuestAddress text, float x, float y, float z, float unused,
                      uint32_t colour) {
    if (Load8(text) == 0) return;
    DestroyTextSprite(sprite);
    GuestAddress texture = RenderTextToTexture(GuestPtr<TextRenderer>(Load32(kTextRendererAddress)), text, colour);
    sprite->holder = MakeSingleTextureHolder(texture);
    GuestStackFrame frame(32);
    GuestAddress size = frame.Take(8);
    render::GetTextureSize(GuestPtr<be<uint32_t>>(size), GuestPtr<be<uint32_t>>(size + 4), sprite->holder.Address(), 0);
    sprite->size[0] = static_cast<float>(Load32(size));
    sprite->size[1] = static_cast<float>(Load32(size + 4));
    sprite->size[2] = 0.0f;
    sprite->size[3] = 1.0f;
    GuestAddress position = frame.Take(16, 16);
    StoreFloat(position, x);
    StoreFloat(position + 4, y);
    StoreFloat(position + 8, z);
    StoreFloat(position + 12, 1.0f);
    GuestAddress base = sprite.Address();
    sprite->displayTask =
        text::SpawnScreenObject(sprite->parentTask, g_textSpriteImageData.screenObjectTag, 0, sprite->holder.Address(),
                                0, position, base + offsetof(TextSprite, size), base + offsetof(TextSprite, vector),
                                base + offsetof(TextSprite, shownFactor), 0);
}
GUEST_ROUTINE_AT(0x820E7428, CreateTextSprite);

GuestPtr<render::TextureSetHolder> MakeSingleTextureHolder(GuestAddress texture) {
    GuestPtr<render::TextureSetHolder> holder(platform::OperatorNew(sizeof(render::TextureSetHolder)));
    holder->textures = texture;
    holder->count = 1u;
    holder->borrowed = 0;
    return holder;
}
GUEST_ROUTINE(MakeSingleTextureHolder);

}  // namespace game::text
