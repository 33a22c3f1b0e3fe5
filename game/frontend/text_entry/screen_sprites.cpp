// Screen sprites of the on-screen keyboard's panels.
#include "game/frontend/text_entry/screen_sprites.h"

#include <atomic>

#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/render/materials/texture_sets.h"
#include "game/platform/memory.h"
#include "game/framework/task.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace guest;
using framework::TaskNode;

GuestPtr<ScreenSprite> CreateScreenSprite(GuestPtr<TaskNode> parent, int32_t index, GuestAddress ownerSlot) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, kScreenSpriteTaskFlags, index, 0, 0, 0, GUEST_ADDRESS_OF(EndScreenSprite));
    if (!node) return GuestPtr<ScreenSprite>();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ScreenSprite> s(node.Address() + uint32_t(framework::kTaskWorkOffset));
    s->node = node;
    s->ownerSlot = ownerSlot;
    effects::SpriteEntry& e = s->entry;
    e.position.x = 0.0f, e.position.y = 0.0f, e.position.z = 0.0f, e.position.w = 1.0f;
    e.vector2.x = 0.0f, e.vector2.y = 0.0f, e.vector2.z = 0.0f;
    e.colour.x = 1.0f, e.colour.y = 1.0f, e.colour.z = 1.0f, e.colour.w = 1.0f;
    e.param5 = 1.0f, e.param6 = 0.0f;
    e.scaleX = 1.0f, e.scaleY = 1.0f;
    e.cell = 0;
    e.entryKind = 4, e.entryByte75 = 0, e.visible = 0, e.flipMode = 0, e.entryTag78 = 0;
    if (ownerSlot != 0) Store32(ownerSlot, s.Address());
    return s;
}

void BindSpriteTexture(GuestPtr<ScreenSprite> sprite, uint32_t drawClass, uint32_t listEnabled, GuestAddress listTable,
                       GuestAddress data, uint32_t size, uint32_t textureIndex) {
    sprite->listEnabled = uint8_t(listEnabled);
    sprite->entryCount = 1;
    sprite->entries = sprite.Address() + uint32_t(offsetof(ScreenSprite, entry));
    sprite->listTable = listTable;
    const GuestAddress table = g_screenSpriteImageData.drawClassTable;
    if (table != 0 && drawClass < 2) {
        sprite->drawWords[0] = Load32(table + 8 * drawClass);
        sprite->drawWords[1] = Load32(table + 8 * drawClass + 4);
    } else {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            ZUK_LOG_WARN("game", "screen sprite: draw class {} has no row of the draw-class table", drawClass);
    }
    const GuestAddress holder = CallRegistered<&render::LoadTextureSet>(data, size).Address();
    sprite->ownedHolder = holder;
    sprite->byte105 = 0;
    sprite->texture = holder;
    sprite->textureIndex = uint8_t(textureIndex);
    sprite->byte106 = 0, sprite->byte109 = 0, sprite->byte110 = 0;
}

void EndScreenSprite(GuestPtr<TaskNode>) {
    GuestPtr<ScreenSprite> s(framework::Scheduler()->currentWork);
    if (const GuestAddress holder = s->ownedHolder; holder != 0) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        CallRegistered<&platform::OperatorDelete>(holder);
        s->ownedHolder = 0u;
    }
    ReleaseOwnerWord(s->ownerSlot, s.Address());
}
GUEST_ROUTINE(EndScreenSprite);

void SetSpritePosition(GuestPtr<ScreenSprite> s, float x, float y, float z) {
    s->entry.position.x = x, s->entry.position.y = y, s->entry.position.z = z;
}
void SetSpriteSize(GuestPtr<ScreenSprite> s, float width, float height) {
    s->entry.sizeX = width, s->entry.sizeY = height;
}
void SetSpriteScale(GuestPtr<ScreenSprite> s, float x, float y) { s->entry.scaleX = x, s->entry.scaleY = y; }
void SetSpriteColour(GuestPtr<ScreenSprite> s, float red, float green, float blue) {
    s->entry.colour.x = red, s->entry.colour.y = green, s->entry.colour.z = blue;
}
void SetSpriteVisible(GuestPtr<ScreenSprite> s, uint32_t value) { s->entry.visible = uint8_t(value); }

}  // namespace game::frontend
