// Colour routines: float colours packed into 32-bit words (red in the top
// byte, so the bytes in guest memory read red, green, blue, alpha) and back,
// HSV (hue in sectors 0 to 6) to RGBA and back, and the brightness of a
// colour through the per-hue brightness table.
#include "game/framework/math/math_colour.h"

#include <cmath>
#include <cstdint>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"

namespace game::framework {

using native::Fmadd;
using native::Vec4;

namespace {

// Clamps a scaled channel to [0, full scale] and keeps the low byte of its
// value truncated toward zero (a non-number comes out as 0).
uint32_t ChannelByte(float value, float fullScale) {
    float clamped = ClampFloat(value, 0.0f, fullScale);
    return static_cast<uint32_t>(ConvertToS64Saturating(clamped)) & 0xFFu;
}

uint32_t PackChannels(const Vec4& c, float fullScale) {
    return ChannelByte(c.x, fullScale) << 24 | ChannelByte(c.y, fullScale) << 16 | ChannelByte(c.z, fullScale) << 8 |
           ChannelByte(c.w, fullScale);
}

Vec4 Scaled(const Vec4& c, float s) { return {c.x * s, c.y * s, c.z * s, c.w * s}; }

// The sector colour of a hue, desaturated toward the desaturation colour,
// scaled by the value; the channels are left for the caller to clamp.
Vec4 HsvChannels(float h, float s, float v, float a) {
    int32_t i = ConvertToS32Saturating(h);
    if (static_cast<uint32_t>(i) >= 6) {
        h = WrapFloat(h, kHueRange);
        i = ConvertToS32Saturating(h);
    }
    float f = h - static_cast<float>(i);
    Vec4 c{0.0f, 0.0f, 0.0f, a};
    switch (i) {
        case 0:
            c.x = 1.0f;
            c.y = f;
            c.z = 0.0f;
            break;
        case 1:
            c.x = 1.0f - f;
            c.y = 1.0f;
            c.z = 0.0f;
            break;
        case 2:
            c.x = 0.0f;
            c.y = 1.0f;
            c.z = f;
            break;
        case 3:
            c.x = 0.0f;
            c.y = 1.0f - f;
            c.z = 1.0f;
            break;
        case 4:
            c.x = f;
            c.y = 0.0f;
            c.z = 1.0f;
            break;
        case 5:
            c.x = 1.0f;
            c.y = 0.0f;
            c.z = 1.0f - f;
            break;
        default:
            // Departure: a hue with no sector even after the wrap (not a number, or
            // beyond the integer range): pure red, where the console wrote no
            // sector colour and kept whatever the output record held.
            c.x = 1.0f;
            c.y = 0.0f;
            c.z = 0.0f;
            break;
    }
    const MathImageData& data = g_mathImageData;
    float saturation = ClampFloat(s, 0.0f, 1.0f);
    float t = 1.0f - saturation;
    float u = 1.0f - t;
    c.x = native::LerpLane(c.x, data.desaturation[0], u, t);
    c.y = native::LerpLane(c.y, data.desaturation[1], u, t);
    c.z = native::LerpLane(c.z, data.desaturation[2], u, t);
    float value = 0.0f > v ? 0.0f : v;
    c.x *= value;
    c.y *= value;
    c.z *= value;
    return c;
}

void StoreHsvResult(GuestPtr<Float4> out, const Vec4& c, float alpha) {
    native::Store(*out, {c.x, c.y, c.z, ClampFloat(alpha, 0.0f, 2.0f)});
}

float PositivePart(float channel) { return channel > 0.0f ? channel : 0.0f; }

// Brightness of an HSV colour: the table interpolated at the hue, blended
// toward 1 as saturation falls, scaled by the value.
float BrightnessOf(float h, float s, float v) {
    const MathImageData& data = g_mathImageData;
    int32_t i = ConvertToS32Saturating(h);
    if (static_cast<uint32_t>(i) > 5) {
        // Departure: hues in (-1, 0) extrapolate from the first two entries; hues
        // further out, which the console looked up outside the table, are
        // brought round the hue circle first, so that the table is never read
        // outside its seven entries.
        h = WrapFloat(h, kHueRange);
        i = ConvertToS32Saturating(h);
        if (static_cast<uint32_t>(i) > 5) i = 0;
    }
    float f = h - static_cast<float>(i);
    float t = Fmadd(data.hueBrightness[i + 1], f, data.hueBrightness[i] * (1.0f - f));
    return (Fmadd(t, s, 1.0f - s)) * v;
}

Vec4 ToHsv(float r, float g, float b, float a) {
    Vec4 out{0.0f, 0.0f, 0.0f, ClampFloat(a, 0.0f, 2.0f)};
    enum { Blue, Red, Green } maxChannel = Blue;
    float m = b;
    if (r > m) {
        m = r;
        maxChannel = Red;
    }
    if (g > m) {
        m = g;
        maxChannel = Green;
    }
    if (m == 0.0f) return out;
    out.z = m;
    float q = 1.0f / m;
    float mn = b;
    if (r < mn) mn = r;
    if (g < mn) mn = g;
    out.y = native::Fnmsub(mn, q, 1.0f);
    float delta = m - mn;
    float k = delta != 0.0f ? 1.0f / delta : 1.0f;
    float hue;
    switch (maxChannel) {
        case Blue:
            hue = Fmadd(r - g, k, kBlueSectorOffset);
            break;
        case Green:
            hue = Fmadd(b - r, k, 2.0f);
            break;
        case Red:
        default:
            hue = (g - b) * k;
            if (0.0f > hue) hue = hue + kHueRange;
            break;
    }
    out.x = hue;
    return out;
}

}  // namespace

void UnpackColour(GuestPtr<Float4> out, uint32_t packed) {
    float unit = ColourUnit();
    native::Store(*out, {static_cast<float>(packed >> 24) * unit, static_cast<float>((packed >> 16) & 0xFFu) * unit,
                         static_cast<float>((packed >> 8) & 0xFFu) * unit, static_cast<float>(packed & 0xFFu) * unit});
}
GUEST_ROUTINE_AT(0x82202838, UnpackColour);

void RgbToHsv(GuestPtr<Float4> out, float red, float green, float blue, float alpha) {
    native::Store(*out, ToHsv(red, green, blue, alpha));
}
GUEST_ROUTINE_AT(0x82202C38, RgbToHsv);

uint32_t PackColourFloat4(GuestPtr<Float4> colour) {
    float fullScale = ColourFullScale();
    return PackChannels(Scaled(native::Load(*colour), fullScale), fullScale);
}
GUEST_ROUTINE(PackColourFloat4);

uint32_t PackColourFloat4Scaled(GuestPtr<Float4> colour, float scale) {
    Vec4 c = native::Load(*colour);
    if (1.0f < c.w) {
        // Over-bright: fold the excess alpha into the colour.
        c = {c.x * c.w, c.y * c.w, c.z * c.w, 1.0f};
    }
    return PackChannels(Scaled(c, scale), ColourFullScale());
}
GUEST_ROUTINE(PackColourFloat4Scaled);

void HsvToRgba(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha) {
    Vec4 c = HsvChannels(hue, saturation, value, alpha);
    c.x = ClampFloat(c.x, 0.0f, 1.0f);
    c.y = ClampFloat(c.y, 0.0f, 1.0f);
    c.z = ClampFloat(c.z, 0.0f, 1.0f);
    StoreHsvResult(out, c, alpha);
}
GUEST_ROUTINE(HsvToRgba);

void HsvToRgbaOverbright(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha) {
    Vec4 c = HsvChannels(hue, saturation, value, alpha);
    c.x = PositivePart(c.x);
    c.y = PositivePart(c.y);
    c.z = PositivePart(c.z);
    StoreHsvResult(out, c, alpha);
}
GUEST_ROUTINE(HsvToRgbaOverbright);

float HsvBrightness(FloatPtr hsv) { return BrightnessOf(hsv[0], hsv[1], hsv[2]); }
GUEST_ROUTINE(HsvBrightness);

float ColourBrightness(GuestPtr<Float4> colour) {
    Vec4 c = native::Load(*colour);
    Vec4 hsv = ToHsv(c.x, c.y, c.z, c.w);
    return BrightnessOf(hsv.x, hsv.y, hsv.z);
}
GUEST_ROUTINE(ColourBrightness);

}  // namespace game::framework
