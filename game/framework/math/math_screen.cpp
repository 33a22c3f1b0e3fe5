// Screen-scale adjustments: while the screen-scale flag of the renderer's
// screen-effect record is set, horizontal screen positions are scaled by the
// screen-scale factor (about the element's centre or about the screen
// anchor) and widths by the same factor; while it is clear they pass through.
#include "game/framework/math/math_screen.h"

#include <cstdint>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

namespace game::framework {

namespace {

bool ScreenScaleFlag() {
    GuestAddress record = Load32(kScreenEffectPointerAddress);
    return Load8(record + kScreenScaleFlagOffset) != 0;
}

constexpr uint32_t kScaleElement = 0x40;
constexpr uint32_t kScaleAboutAnchor = 0x80;

// x scaled by the factor about the anchor.
float AboutAnchor(float x) {
    float anchor = ScreenAnchorX();
    return native::Fmadd(x - anchor, ScreenScaleFactor(), anchor);
}

// out = in with x (and the width) adjusted. `in` may be the same record as
// `out`: the anchor step reads x from it after the centring step wrote it.
void ScalePosition(uint32_t flags, Float4& out, const Float4& in, FloatPtr width) {
    bool scaling = ScreenScaleFlag();
    if (!width) {
        out = in;
        if (scaling && (flags & kScaleElement) && (flags & kScaleAboutAnchor)) out.x = AboutAnchor(in.x);
        return;
    }
    float wd = *width;
    float mid = native::Fmadd(wd, 0.5f, in.x);
    if (scaling && (flags & kScaleElement)) {
        float scaled = ScreenScaleFactor() * wd;
        *width = scaled;
        out = in;
        out.x = native::Fnmsub(scaled, 0.5f, mid);  // keeps the element's centre
        if (flags & kScaleAboutAnchor) out.x = AboutAnchor(in.x);
    } else {
        out = in;
    }
}

}  // namespace

float ScaleScreenWidth(float value) {
    if (ScreenScaleFlag()) return value * ScreenScaleFactor();
    return value;
}
GUEST_ROUTINE_AT(0x82204C20, ScaleScreenWidth);

GuestPtr<Float4> ScaleScreenPosition(uint32_t flags, GuestPtr<Float4> out, GuestPtr<Float4> in, FloatPtr width) {
    ScalePosition(flags, *out, *in, width);
    return out;
}
GUEST_ROUTINE(ScaleScreenPosition);

GuestPtr<Float4> ScaleScreenPositionXyz(uint32_t flags, GuestPtr<Float4> out, float x, float y, float z,
                                        FloatPtr width) {
    Float4 in{x, y, z, 1.0f};
    ScalePosition(flags, *out, in, width);
    return out;
}
GUEST_ROUTINE_AT(0x82204D68, ScaleScreenPositionXyz);

uint32_t IsScreenScaleOn() { return ScreenScaleFlag() ? 1u : 0u; }
GUEST_ROUTINE_AT(0x82204DA8, IsScreenScaleOn);

}  // namespace game::framework
