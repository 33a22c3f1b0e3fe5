// Matrix44 builders, products, decomposition into Euler angles, axis
// scaling, blending and the perspective projection.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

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

}  // namespace game::framework
