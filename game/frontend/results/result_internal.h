// What the result screens' sources share: the icon of a character (character
// 0's when it has none), the slanted backing of a caption line, and the
// four-corner polygon it and the chart bars are drawn with.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/render/draw/immediate_draw.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::frontend::result_detail {

inline int32_t IconOf(int32_t id, int32_t variant) {
    const int32_t icon = CallRegistered<&GetIdListEntry>(id, variant);
    return icon == -1 ? CallRegistered<&GetIdListEntry>(int32_t{0}, int32_t{0}) : icon;
}

// Corners top-left, top-right, bottom-left, bottom-right (w = 1.0); the top
// two in one colour, the bottom two in another.
inline void DrawQuad(const float (&x)[4], float yTop, float yBottom, float z, uint32_t top, uint32_t bottom) {
    guest::GuestStackFrame frame(96);
    const GuestPtr<framework::Float4> v(frame.Take(64, 16));
    for (int i = 0; i < 4; ++i) v[i] = framework::Float4{x[i], i < 2 ? yTop : yBottom, z, 1.0f};
    const GuestPtr<be<uint32_t>> colours(frame.Take(16, 4));
    colours[0] = top;
    colours[1] = top;
    colours[2] = bottom;
    colours[3] = bottom;
    CallRegistered<&render::DrawPolygonPackedColours>(int32_t{4}, v, colours, 1u, 1.0f);
}

// A caption line's backing: dark at the top, red below, its sides slanting.
inline void DrawCaptionBacking(const float (&x)[4], float yTop, float yBottom, float z) {
    DrawQuad(x, yTop, yBottom, z, 0x00000080u, 0xC00000FFu);
}

}  // namespace game::frontend::result_detail
