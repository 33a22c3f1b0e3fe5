// The frame driver's render globals block, as far as the recorders read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::render {

inline constexpr GuestAddress kRenderGlobalsAddress = 0x825A82E0;

struct RenderGlobals {
    uint8_t pad_00[0x18];      // +0x00  the frame driver's
    be<uint16_t> frameWidth;   // +0x18  pixels
    be<uint16_t> frameHeight;  // +0x1A  pixels
};
static_assert(offsetof(RenderGlobals, frameWidth) == 0x18);
static_assert(offsetof(RenderGlobals, frameHeight) == 0x1A);
static_assert(sizeof(RenderGlobals) == 0x1C);

inline GuestPtr<RenderGlobals> RenderGlobalsBlock() { return GuestPtr<RenderGlobals>(kRenderGlobalsAddress); }

}  // namespace game::render
