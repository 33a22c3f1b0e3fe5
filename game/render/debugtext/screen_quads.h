// What the kind-16, 17 and 18 handlers share: screen-space matrices on the
// immediate-draw batches and four vertices per quad.
#pragma once

#include <cstdint>

#include "game/render/debugtext/debug_text.h"
#include "game/render/frame/render_pass.h"
#include "game/render/view_records.h"

namespace game::render {

inline constexpr int32_t kScreenQuadPrimitive = 1;  // primitive object of the batches
inline constexpr uint32_t kQuadListType = 13;
inline constexpr uint32_t kTextureObjectStride = 144;

// Matrix slot 1 the identity, slot 2 the current view's screen matrix.
inline void UseScreenMatrices() {
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    render::SetInstanceMatrixSlot1(globals, GuestPtr<framework::Matrix44>());
    render::SetInstanceMatrixSlot2(globals, render::CurrentViewRecord()->pixelToClip);
}

// Four vertices (x0, y0), (x1, y0), (x1, y1), (x0, y1) with the texture
// corners in the same order; colour bytes in memory order times the colour
// unit.
inline void WriteScreenQuad(GuestPtr<DebugTextVertex> v, float x0, float y0, float x1, float y1, float z, float u0,
                            float v0, float u1, float v1, uint32_t colour) {
    const float unit = g_debugTextImageData.colourUnit;
    const float red = static_cast<float>(colour >> 24) * unit, green = static_cast<float>((colour >> 16) & 0xFF) * unit;
    const float blue = static_cast<float>((colour >> 8) & 0xFF) * unit,
                alpha = static_cast<float>(colour & 0xFF) * unit;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        DebugTextVertex& out = v[i];
        out.x = xs[i];
        out.y = ys[i];
        out.z = z;
        out.w = 1.0f;
        out.red = red;
        out.green = green;
        out.blue = blue;
        out.alpha = alpha;
        out.u = us[i];
        out.v = vs[i];
    }
}

// Element `index` of a texture set's objects; 0 when there is no set or the
// set has no such element. A set of count 0 or 1 holds one object.
inline GuestAddress TextureOfSet(GuestAddress holder, uint32_t index) {
    if (holder == 0) return 0;
    GuestAddress objects = Load32(holder);
    uint32_t count = Load32(holder + 4);
    if (objects == 0 || index >= (count < 1 ? 1u : count)) return 0;
    return objects + kTextureObjectStride * index;
}

}  // namespace game::render
