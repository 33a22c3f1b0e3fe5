// Rotation quaternions: products, conjugate, normalisation, construction,
// spherical interpolation and the rotation of a vector.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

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

}  // namespace game::framework
