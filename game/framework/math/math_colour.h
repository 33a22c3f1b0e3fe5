// Colour routines: float colours packed into 32-bit words and back, HSV to
// RGBA and back, and the brightness of a colour.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

// Other names callers know these by: PackColour and Vec4TransformClamped are
// PackColourFloat4; PackColourScaled and Vec4TransformA are
// PackColourFloat4Scaled; Vec3Lerp3 is UnpackColour; InterpolateVectors and
// HsvToRgb are HsvToRgba; HsvaToRgba is HsvToRgbaOverbright;
// InterpolateVectorsAlt and RgbaToHsva are RgbToHsv. ColourScale is the
// channel full scale.
uint32_t PackColourFloat4(GuestPtr<Float4> colour);
uint32_t PackColourFloat4Scaled(GuestPtr<Float4> colour, float scale);
// Also called Vec3Lerp3.
void UnpackColour(GuestPtr<Float4> out, uint32_t packed);
void HsvToRgba(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha);
void HsvToRgbaOverbright(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha);
// Also called InterpolateVectorsAlt.
void RgbToHsv(GuestPtr<Float4> out, float red, float green, float blue, float alpha);
float HsvBrightness(FloatPtr hsv);
float ColourBrightness(GuestPtr<Float4> colour);

}  // namespace game::framework
