// libFuzzer options: -max_len=262144
// Image blocks loaded into texture objects: whatever the block's bytes say,
// a block whose own sizes reach past its length is refused, a load either
// leaves the object with a resource that has a header and memory or with
// none, and nothing is left behind once the object lets it go.
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/platform/memory.h"
#include "game/render/device/textures.h"
#include "guest/kit.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xmem_alloc.h"

namespace {

constexpr guest::GuestAddress kBlock = 0x20000000;
constexpr guest::GuestAddress kObject = 0x1FFF0000;
constexpr guest::GuestAddress kName = 0x1FFF0100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::render;
    using namespace guest;
    static fuzz::TextureWorld world;
    static bool ready = [] {
        std::memcpy(HostPtr(kName), "game:\\tex\\Fuzz.dds", 19);
        return true;
    }();
    (void)ready;
    if (size > 0x40000) return 0;
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kBlock), data, bytes);
    uint32_t heapBefore = crt::GetHeapStats().blocksInUse;
    uint32_t gpuBefore = xmem::LiveAllocations();

    TextureConstruct(kObject);
    // Sharing off: every load reads its block.
    uint32_t loaded = LoadTextureFromImage(kObject, kBlock, kName, 1, bytes);
    GuestPtr<TextureObject> object(kObject);
    GuestPtr<TextureResource> resource(object->resource);
    if (loaded != 0u) {
        if (!resource || resource->header == 0u || resource->memory == 0u || object->valid != 1) __builtin_trap();
        // Without the model lists the resource is not registered: the harness
        // gives it back itself.
        ReleaseTextureResourceData(resource);
        game::platform::OperatorDelete(resource.Address());
    } else if (resource || object->valid != 0) {
        __builtin_trap();
    }
    FlushHeaderReleases(Load32(kTextureResourceManagerWordAddress));
    if (crt::GetHeapStats().blocksInUse != heapBefore || xmem::LiveAllocations() != gpuBefore) __builtin_trap();
    std::memset(HostPtr(kBlock), 0, bytes);
    return 0;
}
