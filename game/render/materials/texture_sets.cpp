// Texture sets.
#include "game/render/materials/texture_sets.h"

#include <cstring>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/device/textures.h"
#include "zuk/log.h"

namespace game::render {

namespace {

GuestAddress NewTextureObject() {
    GuestAddress object = platform::OperatorNew(kTextureObjectSize);
    if (object != 0u) TextureConstruct(object);
    return object;
}

// The entry's bytes up to the file's end.
uint32_t EntryLength(GuestAddress data, uint32_t size, GuestAddress entry) {
    if (entry < data || entry - data >= size) return 0;
    return size - (entry - data);
}

// Whether the image name at `name` ends (its NUL) within the file's `size`
// bytes from `data`.
bool NameEndsInFile(GuestAddress data, uint32_t size, GuestAddress name) {
    const uint32_t length = EntryLength(data, size, name);
    return length != 0 && std::memchr(HostPtr(name), 0, length) != nullptr;
}

// Loads image `index` of the set's file into `object`, unless its name runs
// past the file (logged; the object stays without a resource, as a load of no
// image leaves it).
void LoadImageOfFile(GuestAddress object, GuestPtr<platform::ResourceTable> table, uint32_t index, GuestAddress data,
                     uint32_t size) {
    const GuestAddress name = platform::GetStrideElement(table, index);
    // Departure: unlike the console, which read the name to its end wherever that
    // was, a name whose end is not in the file is not read.
    if (!NameEndsInFile(data, size, name)) {
        ZUK_LOG_WARN("io",
                     "Texture set at {:08X} ({} bytes): the name of image {} does not end inside it; image left out",
                     data, size, index);
        return;
    }
    const GuestAddress entry = platform::GetResourceEntry(table, index);
    LoadTextureFromImage(object, entry, name, 0, EntryLength(data, size, entry));
}

}  // namespace

GuestAddress DeleteTextureObject(GuestAddress object, uint32_t flags) {
    GuestAddress block = object;
    if ((flags & 2u) != 0u) {
        block = object - kTextureArrayPrefix;
        for (uint32_t i = Load32(block); i-- != 0u;) {
            GuestAddress element = object + i * kTextureObjectSize;
            Store32(element, image::kTextureObjectClass);
            TextureDestructBase(element);
        }
    } else {
        Store32(object, image::kTextureObjectClass);
        TextureDestructBase(object);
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
        CallVirtual<GuestAddress>(p, kTextureSlotDelete, 1u);
    } else if (Load32(p - kTextureArrayPrefix) != 0u) {
        CallVirtual<GuestAddress>(p, kTextureSlotDelete, 3u);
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
        // Departure: the file reader refuses a count the loaded bytes cannot hold (the
        // console asks for an impossible array and stops), so the table is
        // empty then.
        platform::InitResourceTable(table, data, size);
        uint32_t n = table->count;
        // Departure: every entry takes an object: a count whose objects the heap cannot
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
            if (object != 0u && n == 1u) LoadImageOfFile(object, table, 0, data, size);
        } else {
            GuestAddress block = platform::OperatorNew(kTextureArrayPrefix + kTextureObjectSize * n);
            if (block != 0u) {
                Store32(block, n);
                GuestAddress first = block + kTextureArrayPrefix;
                for (uint32_t i = 0; i < n; ++i) TextureConstruct(first + i * kTextureObjectSize);
                holder->textures = first;
                for (uint32_t i = 0; i < n; ++i) LoadImageOfFile(first + i * kTextureObjectSize, table, i, data, size);
            }
        }
    } else {
        holder->count = 1;
        GuestAddress object = NewTextureObject();
        holder->textures = object;
        if (object != 0u) LoadTextureFromImage(object, data, image::kDefaultTextureDescriptor, 1, size);
    }
    holder->borrowed = 0;
    return holder;
}
GUEST_ROUTINE_AT(0x820E4BB0, LoadTextureSet);

int32_t GetTextureSize(GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                       uint32_t index) {
    GuestPtr<render::TextureSetHolder> h(holder);
    // Departure: unlike the console, an element past the holder's count is treated as
    // no texture rather than read beyond the array (element 0 is always the
    // holder's one texture).
    uint32_t count = h ? static_cast<uint32_t>(h->count) : 0u;
    if (holder != 0 && h->textures != 0u && (index == 0 || index < count)) {
        GuestAddress texture = h->textures + index * render::kTextureObjectSize;
        uint32_t height = render::GetTextureHeight(texture);
        *widthOut = static_cast<uint32_t>(render::GetTextureWidth(texture));
        *heightOut = height;
        return static_cast<int32_t>(height);
    }
    *widthOut = 32u;
    *heightOut = 32u;
    return 32;
}
GUEST_ROUTINE_AT(0x820E72C8, GetTextureSize);

}  // namespace game::render
