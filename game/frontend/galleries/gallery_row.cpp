// The gallery row element.
#include "game/frontend/galleries/gallery_row.h"

#include <cstring>

#include "game/framework/math/math_screen.h"
#include "game/framework/offset_table.h"
#include "game/platform/memory.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// Entry 1 of the front-end resident block, located within the block's
// loaded part of arena 5; {0, 0} when the block does not hold it.
framework::OffsetTableEntry RowTextureEntry() {
    const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kGalleryRowResidentArena);
    const GuestAddress block = arena->base;
    const uint32_t current = arena->current;
    framework::OffsetTableEntry entry;
    if (block == 0 || current <= block) return {};
    if (framework::LocateOffsetTableEntry(block, current - block, kGalleryRowResidentEntry, entry) !=
        framework::OffsetTableStatus::kOk) {
        ZUK_LOG_WARN("io", "gallery row: the resident block ({} bytes) holds no icon set; rows without textures",
                     current - block);
        return {};
    }
    return entry;
}

void PutQuad(GuestPtr<GalleryQuad> quad, float x, float y, float z, const framework::Float4& colour, float u, float v) {
    quad->position = framework::Float4{x, y, z, 1.0f};
    quad->colour = colour;
    quad->u = u;
    quad->v = v;
}

}  // namespace

GuestAddress SetUpGalleryRow(GuestPtr<GalleryRow> node, int32_t code, GuestPtr<framework::Float4> position,
                             GuestAddress sprites) {
    const GalleryRowImageData& k = g_galleryRowImageData;
    GuestPtr<framework::TaskNode> task(node.Address());
    node->block = sprites;
    task->descriptor = GuestPtr<framework::TaskDescriptor>(k.routineTable);
    task->wordC = 1u;
    GuestPtr<render::TextureSetHolder> holder(nullptr);
    const framework::OffsetTableEntry entry = RowTextureEntry();
    if (entry.size != 0) holder = CallRegistered<&render::LoadTextureSet>(entry.address, entry.size);
    node->ownedTextures = holder;
    // A code outside the icon table names no texture: the row shows none.
    const bool iconKnown = k.characterIconTable != 0 && code >= 0 && static_cast<uint32_t>(code) < k.characterIconCount;
    const uint8_t icon = iconKnown ? static_cast<uint8_t>(Load32(k.characterIconTable + 4u * uint32_t(code)) >> 24) : 0;
    node->fixedWord1 = 0u;
    node->fixedWord2 = 1u;
    node->quadCount = static_cast<uint16_t>(kGalleryRowQuads);
    node->fixedByte1 = 1;
    node->fixedByte2 = 0;
    if (holder && iconKnown) {
        node->textures = holder;
        node->icon = icon;
    }
    if (sprites != 0) node->sprites = GuestPtr<GalleryQuad>(sprites);
    node->fixedBytes[0] = 1;
    node->fixedBytes[1] = 0;
    node->fixedBytes[2] = 0;
    node->fixedByte6 = 0;
    node->fixedByte7 = 1;
    node->scale = 1.0f;
    task->runMask = uint16_t{1};
    if (sprites == 0) return node.Address();
    std::memset(HostPtr(sprites), 0, kGalleryRowBlockBytes);
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> rect(frame.Take(16, 16));
    framework::FloatPtr width(frame.Take(4, 4));
    const float e = k.textureExtent;
    for (uint32_t item = 0; item < kGalleryRowIcons; ++item) {
        const int32_t status = CallRegistered<&progress::GetMappedSlotStatus>(code, static_cast<int32_t>(item));
        const float c = status != 0 ? 1.0f : k.lockedTint;
        const framework::Float4 colour{c, c, c, c};
        *width = k.iconWidth;
        CallRegistered<&framework::ScaleScreenPosition>(0x40u, rect, position, width);
        const float x = rect->x, y = rect->y, z = rect->z, w = *width;
        const GuestPtr<GalleryQuad> quads =
            GuestPtr<GalleryQuad>(sprites) + static_cast<int32_t>(kGalleryIconQuads * item);
        PutQuad(quads + 0, x, y, z, colour, 0.0f, 0.0f);
        PutQuad(quads + 1, x, y + w, z, colour, 0.0f, e);
        PutQuad(quads + 2, x + w, y, z, colour, e, 0.0f);
        PutQuad(quads + 3, x + w, y + w, z, colour, e, e);
        PutQuad(quads + 4, x + w, y + w, z, colour, e, e);
        position->x = position->x + k.iconSpacing;
    }
    return node.Address();
}
GUEST_ROUTINE(SetUpGalleryRow);

void EndGalleryRow(GuestPtr<GalleryRow> node) {
    if (!node->ownedTextures) return;
    CallRegistered<&render::ReleaseTextureSet>(node->ownedTextures);
    CallRegistered<&platform::OperatorDelete>(node->ownedTextures.Address());
    node->ownedTextures = GuestPtr<render::TextureSetHolder>(nullptr);
}
GUEST_ROUTINE(EndGalleryRow);

}  // namespace game::frontend
