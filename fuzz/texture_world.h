// What the texture harnesses share: guest memory, the texture resource class
// and manager in place, and the graphics categories kept quiet.
#pragma once

#include "fuzz/guest_world.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"

namespace fuzz {

struct TextureWorld : GuestWorld {
    TextureWorld() {
        SilenceLogCategory("cpu");
        SilenceLogCategory("gpu");
        SilenceLogCategory("io");
        guest::Store32(::game::image::kTextureResourceClass, GUEST_ADDRESS_OF(game::render::TextureResourceDelete));
        game::render::GetTextureResourceManager();
    }
};

// Without the model lists a set's objects give their resources back by hand,
// then the set goes.
inline void ReleaseTextureSetWithResources(guest::GuestPtr<game::render::TextureSetHolder> h) {
    using namespace game::render;
    if (h->textures != 0u) {
        const uint32_t objects = h->count < 2 ? 1u : uint32_t(h->count);
        for (uint32_t i = 0; i < objects; ++i) {
            guest::GuestPtr<TextureObject> object(h->textures + i * kTextureObjectSize);
            guest::GuestPtr<TextureResource> resource(object->resource);
            if (!resource) continue;
            ReleaseTextureResourceData(resource);
            game::platform::OperatorDelete(resource.Address());
            object->resource = 0;
        }
    }
    ReleaseTextureSet(h);
}

}  // namespace fuzz
