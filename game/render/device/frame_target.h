// The graphics layer's frame target: one word naming the object whose two
// device surfaces the layer binds, and the release of those surfaces so the
// layer binds them afresh (after someone else drew into the device).
#pragma once

#include <cstdint>

#include "game/render/frame/frame_render_data.h"
#include "guest/kit.h"

namespace game::render {

struct FrameTarget {
    be<uint32_t> surfaces[2];  // +0x00  device surfaces; 0 when none
};
static_assert(sizeof(FrameTarget) == 8);

// The word holding the frame target object's address.
inline constexpr GuestAddress kFrameTargetWord = kFrameRenderDataPage + 0x80;
inline GuestPtr<FrameTarget> FrameTargetObject() { return GuestPtr<FrameTarget>(Load32(kFrameTargetWord)); }

// Releases each surface the target holds and clears its word.
void ReleaseTargetSurfaces(GuestPtr<FrameTarget> target);

}  // namespace game::render
