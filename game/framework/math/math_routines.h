// The game's vector and matrix math: four-float vectors, row-major 4 x 4
// matrices applied to row vectors (p' = p x M, translation in row 3),
// quaternions, angles in turns, scalar helpers, colours and the screen-scale
// adjustments. Every routine works on big-endian records in guest memory and
// is registered under its guest address so translated code can call it.
//
// Conventions shared by all routines: the output comes first (out, a, b); a
// scale comes before the vector it scales (out, s, v); a matrix before the
// vector it transforms (out, m, v). Every routine gives the same result when
// its output is also one of its inputs. Arithmetic is single precision with
// fused multiply-adds; normalisation has no zero-length guard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/vectors.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {

// ---- constants of the game image ----------------------------------------------

// Read-only data of the game image with known guest addresses.
inline constexpr GuestAddress kColourFullScaleAddress = image::kAt820007EC;  // channel byte full scale
inline constexpr GuestAddress kColourUnitAddress = image::kAt8200CD0C;       // channel byte to 0..1
inline constexpr GuestAddress kScreenAnchorXAddress = image::kAt82006FF8;
// Word holding the address of the renderer's screen-effect record.
inline constexpr GuestAddress kScreenEffectPointerAddress = 0x825A1EA0;
// Offset of the screen-scale flag byte in the screen-effect record.
inline constexpr uint32_t kScreenScaleFlagOffset = 76;

// RadiansToAngleConstant is this constant.
inline float RadiansToAngle() { return LoadFloat(image::kRadiansToAngle); }
inline float ColourFullScale() { return LoadFloat(kColourFullScaleAddress); }
inline float ColourUnit() { return LoadFloat(kColourUnitAddress); }
inline float ScreenScaleFactor() { return LoadFloat(image::kScreenScaleFactor); }
inline float ScreenAnchorX() { return LoadFloat(kScreenAnchorXAddress); }

// Constants whose values are fixed: the single-precision floats nearest to
// the numbers they stand for.
inline constexpr float kAngleToRadians = 6.28318530717958647692f;  // 2 pi
inline constexpr float kHalfPi = 1.57079632679489661923f;
inline constexpr float kQuarterTurn = 0.25f;
inline constexpr float kNegQuarterTurn = -0.25f;
inline constexpr float kHueRange = 6.0f;          // six hue sectors
inline constexpr float kBlueSectorOffset = 4.0f;  // the hue of blue

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Read-only data of the game image whose addresses in the image are not
// known. The values live in this one named place, which the image loader or
// a test may overwrite; the defaults below are this build's values.
struct MathImageData {
    // Threshold of the gimbal test of the Euler decompositions and of the
    // slerp (t counting as 0, rotations counting as equal).
    float mathEpsilon = 1.0e-5f;
    // Squared length below which an axis or a cross product is degenerate.
    float lengthSqEpsilon = 1.0e-6f;
    // The colour HSV conversion blends toward as saturation falls (grey).
    float desaturation[3] = {1.0f, 1.0f, 1.0f};
    // Brightness at the hue sector boundaries 0 (red) to 6 (red again): the
    // perceived luminance of the pure sector colours.
    float hueBrightness[7] = {0.299f, 0.886f, 0.587f, 0.701f, 0.114f, 0.413f, 0.299f};
};
inline MathImageData g_mathImageData;

inline float MathEpsilon() { return g_mathImageData.mathEpsilon; }
inline float LengthSqEpsilon() { return g_mathImageData.lengthSqEpsilon; }

}  // namespace game::framework
