// Texture sets.
#include "game/fight/objects/texture_sets.h"

#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/device/textures.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

using render::kTextureObjectSize;

GuestAddress NewTextureObject() {
    GuestAddress object = platform::OperatorNew(kTextureObjectSize);
    if (object != 0u) render::TextureConstruct(object);
    return object;
}

// The entry's bytes up to the file's end.
uint32_t EntryLength(GuestAddress data, uint32_t size, GuestAddress entry) {
    if (entry < data || entry - data >= size) return 0;
    return size - (entry - data);
}

}  // namespace

GuestAddress DeleteTextureObject(GuestAddress object, uint32_t flags) {
    GuestAddress block = object;
    if ((flags & 2u) != 0u) {
        block = object - kTextureArrayPrefix;
        for (uint32_t i = Load32(block); i-- != 0u;) {
            GuestAddress element = object + i * kTextureObjectSize;
            Store32(element, render::kTextureObjectClassAddress);
            render::TextureDestructBase(element);
        }
    } else {
        Store32(object, render::kTextureObjectClassAddress);
        render::TextureDestructBase(object);
    }
    if ((flags & 1u) != 0u) platform::OperatorDelete(block);
    return block;
}
GUEST_ROUTINE_AT(0x820E23C8, DeleteTextureObject);

void ReleaseTextureSet(GuestPtr<TextureSetHolder> holder) {
    if (holder->borrowed != 0) return;
    GuestAddress p = holder->textures;
    if (p == 0u) return;
    if (holder->count < 2u) {
        CallVirtual<GuestAddress>(p, render::kTextureSlotDelete, 1u);
    } else if (Load32(p - kTextureArrayPrefix) != 0u) {
        CallVirtual<GuestAddress>(p, render::kTextureSlotDelete, 3u);
    } else {
        platform::OperatorDelete(p - kTextureArrayPrefix);
    }
    holder->textures = 0;
}
GUEST_ROUTINE_AT(0x820E48C0, ReleaseTextureSet);

GuestPtr<TextureSetHolder> LoadTextureSet(GuestAddress data, uint32_t size) {
    GuestPtr<TextureSetHolder> holder(platform::OperatorNew(sizeof(TextureSetHolder)));
    if (!holder) return holder;
    holder->textures = 0;
    holder->count = 0;
    holder->borrowed = 0;
    if (platform::ValidateParHeader(data, size) != 0u) {
        GuestStackFrame frame(48);
        GuestPtr<platform::ResourceTable> table(frame.Take(sizeof(platform::ResourceTable), 8));
        // The file reader refuses a count the loaded bytes cannot hold (the
        // console asks for an impossible array and stops), so the table is
        // empty then.
        platform::InitResourceTable(table, data, size);
        uint32_t n = table->count;
        // Every entry takes an object: a count whose objects the heap cannot
        // hold is refused, the set loaded empty (the console's allocation
        // failed and stopped the game).
        if (n >= 2u && !platform::CanAllocate(kTextureArrayPrefix + uint64_t{kTextureObjectSize} * n)) {
            ZUK_LOG_WARN("io", "Texture set at {:08X} has more images ({}) than the heap can hold: loaded empty", data,
                         n);
            n = 0;
        }
        holder->count = n;
        if (n < 2u) {
            GuestAddress object = NewTextureObject();
            holder->textures = object;
            // Without entries there is no image and no name to read: the
            // object stays without a resource, as a load of no image leaves it.
            if (object != 0u && n == 1u) {
                GuestAddress entry = platform::GetResourceEntry(table, 0);
                render::LoadTextureFromImage(object, entry, platform::GetStrideElement(table, 0), 0,
                                             EntryLength(data, size, entry));
            }
        } else {
            GuestAddress block = platform::OperatorNew(kTextureArrayPrefix + kTextureObjectSize * n);
            if (block != 0u) {
                Store32(block, n);
                GuestAddress first = block + kTextureArrayPrefix;
                for (uint32_t i = 0; i < n; ++i) render::TextureConstruct(first + i * kTextureObjectSize);
                holder->textures = first;
                for (uint32_t i = 0; i < n; ++i) {
                    GuestAddress entry = platform::GetResourceEntry(table, i);
                    render::LoadTextureFromImage(first + i * kTextureObjectSize, entry,
                                                 platform::GetStrideElement(table, i), 0,
                                                 EntryLength(data, size, entry));
                }
            }
        }
    } else {
        holder->count = 1;
        GuestAddress object = NewTextureObject();
        holder->textures = object;
        if (object != 0u) render::LoadTextureFromImage(object, data, kDefaultTextureDescriptorAddress, 1, size);
    }
    holder->borrowed = 0;
    return holder;
}
GUEST_ROUTINE_AT(0x820E4BB0, LoadTextureSet);

}  // namespace game::fight
