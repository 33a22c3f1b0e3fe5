// Screen-scale adjustments: while the screen-scale flag of the renderer's
// screen-effect record is set, horizontal screen positions are scaled by the
// screen-scale factor (about the element's centre or about the screen
// anchor) and widths by the same factor; while it is clear they pass through.
#include <cstdint>

#include "game/framework/math_native.h"
#include "game/framework/math_routines.h"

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

}  // namespace

float ScaleScreenWidth(float value) {
    if (ScreenScaleFlag()) return value * ScreenScaleFactor();
    return value;
}
GUEST_ROUTINE_AT(0x82204C20, ScaleScreenWidth);

GuestPtr<Float4> ScaleScreenPosition(uint32_t flags, GuestPtr<Float4> out, GuestPtr<Float4> in, FloatPtr width) {
    bool scaling = ScreenScaleFlag();
    if (!width) {
        native::Store(*out, native::Load(*in));
        if (scaling && (flags & kScaleElement) && (flags & kScaleAboutAnchor)) out->x = AboutAnchor(in->x);
        return out;
    }
    float wd = *width;
    float mid = native::Fmadd(wd, 0.5f, in->x);
    if (scaling && (flags & kScaleElement)) {
        float scaled = ScreenScaleFactor() * wd;
        *width = scaled;
        native::Store(*out, native::Load(*in));
        // Keep the element's centre.
        out->x = native::Fnmsub(scaled, 0.5f, mid);
        // The anchor step reads x from the in record as it is now, so with
        // out and in the same record it starts from the centred x.
        if (flags & kScaleAboutAnchor) out->x = AboutAnchor(in->x);
    } else {
        native::Store(*out, native::Load(*in));
    }
    return out;
}
GUEST_ROUTINE(ScaleScreenPosition);

GuestPtr<Float4> ScaleScreenPositionXyz(uint32_t flags, GuestPtr<Float4> out, float x, float y, float z,
                                        FloatPtr width) {
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> in = frame.Alloc<Float4>();
    native::Store(*in, {x, y, z, 1.0f});
    return ScaleScreenPosition(flags, out, in, width);
}
GUEST_ROUTINE_AT(0x82204D68, ScaleScreenPositionXyz);

uint32_t IsScreenScaleOn() { return ScreenScaleFlag() ? 1u : 0u; }
GUEST_ROUTINE_AT(0x82204DA8, IsScreenScaleOn);

}  // namespace game::framework
