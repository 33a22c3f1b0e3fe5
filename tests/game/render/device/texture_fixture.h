// Fixture of the texture tests: the device fixture plus the texture class
// tables and image data in place and the resource manager created.
#pragma once

#include <cstring>
#include <string_view>

#include "device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "standins/graphics/xgraphics.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {

// The image's filter words per selector (device filter word, mip filter
// word) as this suite places them.
inline uint32_t FilterWord(uint32_t selector) { return 0x40 + selector; }
inline uint32_t MipFilterWord(uint32_t selector) { return 0x100 + selector; }
inline constexpr float kBorderScale = 255.0f;

class TextureTest : public DeviceTest {
protected:
    TextureTest() {
        // The texture object's class table: bind, delete, create, release.
        Store32(image::kTextureObjectClass + 0, GUEST_ADDRESS_OF(BindTexture));
        Store32(image::kTextureObjectClass + 4, deleteObject_.address());
        Store32(image::kTextureObjectClass + 8, createTexture_.address());
        Store32(image::kTextureObjectClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        Store32(image::kTextureResourceClass, GUEST_ADDRESS_OF(TextureResourceDelete));
        Store32(kListNodeClassAddress, GUEST_ADDRESS_OF(ListNodeDelete));
        for (uint32_t s = 0; s < 8; ++s) {
            Store32(image::kFilterWordTable + 4 * s, FilterWord(s));
            Store32(image::kMipFilterWordTable + 4 * s, MipFilterWord(s));
        }
        StoreFloat(kBorderColourScaleAddress, kBorderScale);
        Store32(kTextureResourceManagerWordAddress, 0);
        GetTextureResourceManager();
        manager_ = Load32(kTextureResourceManagerWordAddress);
    }

    GuestPtr<TextureResourceManager> mgr() const { return GuestPtr<TextureResourceManager>(manager_); }
    GuestAddress manager() const { return manager_; }

    static GuestPtr<TextureObject> Object(GuestAddress object) { return GuestPtr<TextureObject>(object); }

    GuestAddress Key(std::string_view name) {
        GuestAddress key = Alloc(16);
        std::memset(HostPtr(key), 0, 16);
        std::memcpy(HostPtr(key), name.data(), name.size() < 16 ? name.size() : 15);
        return key;
    }

    // A constructed object.
    GuestAddress NewObject() { return TextureConstruct(Alloc(kTextureObjectSize)); }

    // A resource from the platform heap with a 2D header of the size and
    // memory from the GPU allocator, its key `name`; registered when asked.
    GuestPtr<TextureResource> NewResource(std::string_view name, uint32_t width = 16, uint32_t height = 8,
                                          bool registered = true) {
        GuestPtr<TextureResource> r(platform::OperatorNew(sizeof(TextureResource)));
        TextureResourceConstruct(r, Key(name));
        GuestAddress header = platform::OperatorNew(d3d::kTextureHeaderSize);
        uint32_t size = xg::XGInitTextureHeader2D(width, height, 1, 0, 0x18280186, header);
        GuestAddress memory = AllocatorAllocThunk(0, size, 0xBC000000u);
        xg::XGOffsetResourceAddress(header, memory);
        r->header = header;
        r->memory = memory;
        r->memoryAttributes = 0xBC000000u;
        r->width = static_cast<uint16_t>(width);
        r->height = static_cast<uint16_t>(height);
        r->depth = 1;
        r->levelField = 1;
        if (registered) RegisterTextureResource(manager_, r);
        return r;
    }

    // The object takes a reference on the resource, as a load does.
    void Hold(GuestAddress object, GuestPtr<TextureResource> r) {
        GuestPtr<TextureObject> o(object);
        o->resource = r.Address();
        o->valid = 1;
        r->refCount = r->refCount + 1;
    }

    uint32_t PendingCount() const {
        uint32_t n = 0;
        GuestAddress sentinel = manager_ + offsetof(TextureResourceManager, sentinel);
        for (GuestAddress at = mgr()->pendingHead; at != sentinel && n <= kHeaderReleaseNodeCount; at = Load32(at + 8))
            ++n;
        return n;
    }
    uint32_t FreeCount() const {
        uint32_t n = 0;
        GuestAddress sentinel = manager_ + offsetof(TextureResourceManager, sentinel);
        for (GuestAddress at = mgr()->freeHead; at != sentinel && n <= kHeaderReleaseNodeCount; at = Load32(at + 8))
            ++n;
        return n;
    }

    guest::testing::FakeRoutine<GuestAddress(GuestAddress, uint32_t)> deleteObject_{0x82FF0500};
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> createTexture_{
        0x82FF0504};

private:
    GuestAddress manager_ = 0;
};

}  // namespace game::render::device_testing
