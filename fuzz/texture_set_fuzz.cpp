// libFuzzer options: -max_len=262144
// A texture set loaded from a data file of known size: whatever the file
// says (a PAR file with any counts and offsets, or raw image data), the set
// holds as many objects as it claims, each valid one with a header and
// memory, and its release gives back everything but the holder.
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/textures.h"
#include "guest/kit.h"
#include "standins/crt/heap.h"
#include "standins/graphics/xmem_alloc.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::render;
    using namespace guest;
    static fuzz::TextureWorld world;
    static bool ready = [] {
        Store32(::game::image::kTextureObjectClass + 4 * kTextureSlotDelete,
                GUEST_ADDRESS_OF(game::render::DeleteTextureObject));
        // Raw image data loads without sharing; sharing off keeps PAR entries
        // apart too, since nothing registers resources without the model lists.
        TextureManagerRecord()->noSharing = 1;
        return true;
    }();
    (void)ready;
    if (size > 0x40000) return 0;
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    uint32_t heapBefore = crt::GetHeapStats().blocksInUse;
    uint32_t gpuBefore = xmem::LiveAllocations();

    GuestPtr<game::render::TextureSetHolder> holder = game::render::LoadTextureSet(kFile, bytes);
    if (!holder || holder->textures == 0u) __builtin_trap();
    uint32_t count = holder->count;
    uint32_t objects = count < 2 ? 1 : count;
    if (count >= 2 && Load32(holder->textures - game::render::kTextureArrayPrefix) != count) __builtin_trap();
    // Resources are not registered without the model lists: give each back
    // by hand before the set goes.
    for (uint32_t i = 0; i < objects; ++i) {
        GuestPtr<TextureObject> object(holder->textures + i * kTextureObjectSize);
        GuestPtr<TextureResource> resource(object->resource);
        if (object->valid != (resource ? 1 : 0)) __builtin_trap();
        if (!resource) continue;
        if (resource->header == 0u || resource->memory == 0u) __builtin_trap();
        ReleaseTextureResourceData(resource);
        game::platform::OperatorDelete(resource.Address());
        object->resource = 0;
    }
    game::render::ReleaseTextureSet(holder);
    if (holder->textures != 0u) __builtin_trap();
    game::platform::OperatorDelete(holder.Address());
    FlushHeaderReleases(Load32(kTextureResourceManagerWordAddress));
    if (crt::GetHeapStats().blocksInUse != heapBefore || xmem::LiveAllocations() != gpuBefore) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes);
    return 0;
}
