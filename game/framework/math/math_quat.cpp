// Rotation quaternions (x, y, z, w): products, conjugate, normalisation,
// construction from an axis and angle, from a rotation matrix, from two
// directions and from Euler angles, spherical interpolation and the rotation
// of a vector. The rotation of a (x) b applies b first, then a.
#include "game/framework/math/math_quat.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

namespace game::framework {

using native::Fmadd;
using native::Fnmsub;
using native::Mat44;
using native::Vec4;

namespace {

Vec4 Conjugate(const Vec4& q) { return {-q.x, -q.y, -q.z, q.w}; }

// (axis.xyz * sin(angle / 2), cos(angle / 2)).
Vec4 FromAxis(const Vec4& axis, GameAngle angle) {
    float sn, cs;
    native::AngleSinCos(angle * 0.5f, sn, cs);
    return {axis.x * sn, axis.y * sn, axis.z * sn, cs};
}

// A half turn about an axis perpendicular to v: the cross product of v with
// the coordinate axis it is least aligned with.
Vec4 HalfTurnPerpendicularTo(const Vec4& v) {
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Vec4 e{0.0f, 0.0f, 0.0f, 0.0f};
    if (ax <= ay && ax <= az) e.x = 1.0f;
    else if (ay <= az) e.y = 1.0f;
    else e.z = 1.0f;
    Vec4 axis = native::Normalize3(native::Cross3(v, e));
    return {axis.x, axis.y, axis.z, 0.0f};
}

}  // namespace

void QuatFromAxisAngle(GuestPtr<Quaternion> out, GameAngle angle, GuestPtr<Float4> axis) {
    native::Store(*out, FromAxis(native::Normalize3(native::Load(*axis)), angle));
}
GUEST_ROUTINE_AT(0x820E13B8, QuatFromAxisAngle);

void QuatFromTwoVectors(GuestPtr<Quaternion> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    Vec4 va = native::Load(*a);
    Vec4 vb = native::Load(*b);
    Vec4 n = native::Cross3(va, vb);
    float d = native::Dot3(va, vb);
    float epsilon = LengthSqEpsilon();
    Vec4 q;
    if (epsilon > native::LengthSq3(n)) {
        if (d > 0.0f) {
            q = {0.0f, 0.0f, 0.0f, 1.0f};
        } else if (!(native::LengthSq3(va) < epsilon) && !(native::LengthSq3(vb) < epsilon)) {
            // Departure: opposite directions: a half turn about any axis perpendicular
            // to them takes one to the other. The console always turned about
            // Z, which is right only for vectors perpendicular to Z.
            q = HalfTurnPerpendicularTo(va);
        } else {
            q = {0.0f, 0.0f, 1.0f, 0.0f};  // a zero vector has no direction to turn
        }
    } else {
        Vec4 ua = native::Normalize3(va);
        Vec4 ub = native::Normalize3(vb);
        n = native::Cross3(ua, ub);
        d = native::Dot3(ua, ub);
        float s = std::sqrt((1.0f + d) * 2.0f);
        float k = 1.0f / s;
        q = {n.x * k, n.y * k, n.z * k, 0.5f / k};
    }
    native::Store(*out, q);
}
GUEST_ROUTINE_AT(0x820E1730, QuatFromTwoVectors);

namespace {
MATH_HOT_ROUTINE void QuatMultiplyKernel(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b) {
    native::Store(*out, native::QuatMultiply(native::Load(*a), native::Load(*b)));
}
}  // namespace

void QuatMultiply(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b) {
    QuatMultiplyKernel(out, a, b);
}
GUEST_ROUTINE(QuatMultiply);

void QuatConjugate(GuestPtr<Quaternion> out, GuestPtr<Quaternion> q) {
    native::Store(*out, Conjugate(native::Load(*q)));
}
GUEST_ROUTINE(QuatConjugate);

void QuatNormalize(GuestPtr<Quaternion> out, GuestPtr<Quaternion> q) {
    native::Store(*out, native::Normalize4(native::Load(*q)));
}
GUEST_ROUTINE(QuatNormalize);

void QuatFromUnitAxisAngle(GuestPtr<Quaternion> out, GameAngle angle, GuestPtr<Float4> axis) {
    native::Store(*out, FromAxis(native::Load(*axis), angle));
}
GUEST_ROUTINE(QuatFromUnitAxisAngle);

void Mat44ToQuat(GuestPtr<Quaternion> out, GuestPtr<Matrix44> m) {
    native::Store(*out, native::QuatFromRotation(native::Load(*m)));
}
GUEST_ROUTINE(Mat44ToQuat);

void QuatFromEulerXYZ(GuestPtr<Quaternion> out, GameAngle ax, GameAngle ay, GameAngle az) {
    Mat44 rotation{};
    native::SetEulerXYZRotation(rotation, ax, ay, az);
    native::Store(*out, native::QuatFromRotation(rotation));
}
GUEST_ROUTINE(QuatFromEulerXYZ);

namespace {
MATH_HOT_ROUTINE void QuatSlerpKernel(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b,
                                      float t) {
    native::Store(*out, native::QuatSlerp(native::Load(*a), native::Load(*b), t, MathEpsilon(), RadiansToAngle()));
}
}  // namespace

void QuatSlerp(GuestPtr<Quaternion> out, GuestPtr<Quaternion> a, GuestPtr<Quaternion> b, float t) {
    QuatSlerpKernel(out, a, b, t);
}
GUEST_ROUTINE(QuatSlerp);

namespace {
MATH_HOT_ROUTINE void QuatRotateVectorKernel(GuestPtr<Float4> out, GuestPtr<Quaternion> q, GuestPtr<Float4> v) {
    Vec4 vq = native::Load(*q);
    Vec4 vv = native::Load(*v);
    Vec4 p{vv.x, vv.y, vv.z, 0.0f};
    Vec4 r = native::QuatMultiply(native::QuatMultiply(vq, p), Conjugate(vq));
    native::Store(*out, {r.x, r.y, r.z, vv.w});
}
}  // namespace

void QuatRotateVector(GuestPtr<Float4> out, GuestPtr<Quaternion> q, GuestPtr<Float4> v) {
    QuatRotateVectorKernel(out, q, v);
}
GUEST_ROUTINE(QuatRotateVector);

}  // namespace game::framework
