// What the texture harnesses share: guest memory, the texture resource class
// and manager in place, and the graphics categories kept quiet.
#pragma once

#include "fuzz/guest_world.h"
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"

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

}  // namespace fuzz
