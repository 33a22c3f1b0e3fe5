// Four-float and three-float vector routines on Float4 records: arithmetic,
// products, lengths, normalisation, interpolation and transforms by a matrix.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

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

}  // namespace game::framework
