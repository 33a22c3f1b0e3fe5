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
#include "game/platform/image_constants.h"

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

// ---- angles (turns) and the math library ---------------------------------------

float SinF(float x);
float AngleSin(GameAngle a);
float CosF(float x);
float AngleCos(GameAngle a);
void AngleSinCos(GameAngle a, FloatPtr sinOut, FloatPtr cosOut);
GameAngle AngleAtan2(float y, float x);
float ExpF(float x);
float LogAbsF(float x);
// The math library's arc cosine in double, rounded to single.
float AcosF(float x);

// ---- matrices -------------------------------------------------------------------

void Mat44Identity(GuestPtr<Matrix44> m);
void Mat44ResetRotation(GuestPtr<Matrix44> m);
void Mat44TransposeRotation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);
void Mat44InverseRigid(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);
void Mat44Multiply(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b);
void Mat44MultiplyRotation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b);
void Mat44RotationX(GuestPtr<Matrix44> m, GameAngle angle);
void Mat44RotationY(GuestPtr<Matrix44> m, GameAngle angle);
void Mat44RotationZ(GuestPtr<Matrix44> m, GameAngle angle);
void QuatToMat44(GuestPtr<Matrix44> m, GuestPtr<Quaternion> q);
void Mat44ScaleAxes(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in, float sx, float sy, float sz);
void Mat44GetAxisScales(GuestPtr<Matrix44> m, FloatPtr sxOut, FloatPtr syOut, FloatPtr szOut);
void Mat44FromEulerXYZ(GuestPtr<Matrix44> m, GameAngle ax, GameAngle ay, GameAngle az);
void Mat44ToEulerXYZ(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut);
void Mat44ToEulerZYX(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut);
void Mat44ToEulerZXY(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut);
void Mat44NormalizeAxes(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);
void Mat44Blend(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b, float t);
void Mat44Perspective(GuestPtr<Matrix44> out, float scale, float scaleX, float scaleY, float offsetX, float offsetY,
                      float depthAtFar, float depthAtNear, float nearZ, float farZ);

// Other names callers know these routines by: Mat44ToAnglesXYZ is
// Mat44ToEulerXYZ; BuildProjectionMatrix is Mat44Perspective.

// ---- quaternions ----------------------------------------------------------------

void QuatMultiply(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b);
void QuatConjugate(GuestPtr<Quaternion> out, GuestPtr<Quaternion> q);
void QuatNormalize(GuestPtr<Quaternion> out, GuestPtr<Quaternion> q);
void QuatFromAxisAngle(GuestPtr<Quaternion> out, GameAngle angle, GuestPtr<Float4> axis);
void QuatFromUnitAxisAngle(GuestPtr<Quaternion> out, GameAngle angle, GuestPtr<Float4> axis);
void Mat44ToQuat(GuestPtr<Quaternion> out, GuestPtr<Matrix44> m);
void QuatFromTwoVectors(GuestPtr<Quaternion> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void QuatFromEulerXYZ(GuestPtr<Quaternion> out, GameAngle ax, GameAngle ay, GameAngle az);
void QuatSlerp(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b, float t);
void QuatRotateVector(GuestPtr<Float4> out, GuestPtr<Quaternion> q, GuestPtr<Float4> v);

// ---- vectors --------------------------------------------------------------------

void Vec4Add(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec3Add(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec4Sub(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec3Sub(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
float Vec3Dot(GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec3Cross(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec4Scale(GuestPtr<Float4> out, float s, GuestPtr<Float4> in);
void Vec3Scale(GuestPtr<Float4> out, float s, GuestPtr<Float4> in);
void Vec4Transform(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v);
void TransformPoint(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v);
void TransformNormal(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v);
void Vec4Mul(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec4Lerp(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t);
void Vec3Lerp(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t);
float Vec3LengthSq(GuestPtr<Float4> v);
float Vec3DistanceSq(GuestPtr<Float4> a, GuestPtr<Float4> b);
void Vec3Normalize(GuestPtr<Float4> out, GuestPtr<Float4> in);
float Vec3Length(GuestPtr<Float4> v);
float Vec3LengthXZ(GuestPtr<Float4> v);
float Vec3Distance(GuestPtr<Float4> a, GuestPtr<Float4> b);
float Vec3DistanceXZ(GuestPtr<Float4> a, GuestPtr<Float4> b);
void DirectionFromAnglesYZ(GuestPtr<Float4> out, GameAngle a, GameAngle b);
void DirectionFromAnglesZY(GuestPtr<Float4> out, GameAngle a, GameAngle b);
// DirectionFromHeadingElevation is DirectionFromAnglesYZ; DirectionFromAngles,
// where callers pass (out, a, b), is DirectionFromAnglesZY. The routine
// DirectionFromAngles (out, length, a, b) of accessors.h is another one.

// ---- scalars and small utilities -------------------------------------------------

float ClampFloat(float x, float lo, float hi);
float WrapFloat(float x, float range);  // also known as ApproachFloat
float WrapFloatRange(float x, float lo, float hi);
GameAngle AngleAtan2Positive(float y, float x);  // also known as MathDispatch2
// The allocator raises its own failure: AlignedAlloc16 never returns 0.
GuestAddress AlignedAlloc16(uint32_t size);
void AlignedFree16(GuestAddress block);
GuestAddress MemoryFill(GuestAddress destination, int32_t value, uint32_t count);  // also FillMemory

// ---- colours -----------------------------------------------------------------------

// Other names callers know these by: PackColour and Vec4TransformClamped are
// PackColourFloat4; PackColourScaled and Vec4TransformA are
// PackColourFloat4Scaled; Vec3Lerp3 is UnpackColour; InterpolateVectors and
// HsvToRgb are HsvToRgba; HsvaToRgba is HsvToRgbaOverbright;
// InterpolateVectorsAlt and RgbaToHsva are RgbToHsv. ColourScale is the
// channel full scale.
uint32_t PackColourFloat4(GuestPtr<Float4> colour);
uint32_t PackColourFloat4Scaled(GuestPtr<Float4> colour, float scale);
void UnpackColour(GuestPtr<Float4> out, uint32_t packed);
void HsvToRgba(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha);
void HsvToRgbaOverbright(GuestPtr<Float4> out, float hue, float saturation, float value, float alpha);
void RgbToHsv(GuestPtr<Float4> out, float red, float green, float blue, float alpha);
float HsvBrightness(FloatPtr hsv);
float ColourBrightness(GuestPtr<Float4> colour);

// ---- screen-scale adjustments -----------------------------------------------------

// Other names callers know these by: IsFadeActive, where it names the
// routine at 0x82204DA8 (the flag byte at +76 of the screen-effect record),
// is IsScreenScaleOn; the fade's own IsFadeActive (fade.h) is another
// routine. ApplyAspectScale is ScaleScreenWidth; ScreenRectForLayout and EaseFloat are
// ScaleScreenPosition; AdjustBoxForWideDisplay and EaseFloatClamped are
// ScaleScreenPositionXyz.
uint32_t IsScreenScaleOn();
float ScaleScreenWidth(float value);
GuestPtr<Float4> ScaleScreenPosition(uint32_t flags, GuestPtr<Float4> out, GuestPtr<Float4> in, FloatPtr width);
GuestPtr<Float4> ScaleScreenPositionXyz(uint32_t flags, GuestPtr<Float4> out, float x, float y, float z,
                                        FloatPtr width);

}  // namespace game::framework
