// Resolving what is being drawn (the frame, or the render target whose pass
// is open) into a texture.
#pragma once

#include <cstdint>

#include "game/render/device/textures.h"
#include "guest/kit.h"

namespace game::render {

// Copies the rectangle into the resource; 1. Rectangles are clipped to the
// destination and to an open target; an empty one copies nothing.
uint32_t ResolveToTexture(GuestPtr<TextureResource> resource, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// 0 when the object is not valid or has no resource.
uint32_t ResolveIntoTextureObject(GuestAddress object, uint32_t x, uint32_t y, uint32_t width,
                                  uint32_t height);  // 0x8229E940
uint32_t CaptureViewportToTexture(GuestAddress object);

}  // namespace game::render
