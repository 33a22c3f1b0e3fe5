// Matrix44 builders, products, decomposition into Euler angles, axis
// scaling, blending and the perspective projection. Matrices are row-major
// and applied to row vectors; every routine loads what it needs of its inputs
// before it writes, so the output may be any of the inputs.
#include <cmath>

#include "game/framework/math_native.h"
#include "game/framework/math_routines.h"

namespace game::framework {

using native::Axis;
using native::Fmadd;
using native::Fnmsub;
using native::Mat44;
using native::SetAxisRotation;
using native::SetIdentityRotation;
using native::Vec4;

namespace {

// Writes the rotation rows 0 to 2 and m33 of a matrix record; the
// translation row of the record is not touched.
void StoreRotationRows(Matrix44& r, const Mat44& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[i][j];
    r.m[3][3] = m.m[3][3];
}

void RotateAboutAxis(GuestPtr<Matrix44> m, Axis axis, GameAngle angle) {
    Mat44 rotation;
    SetAxisRotation(rotation, axis, angle);
    StoreRotationRows(*m, rotation);
}

Mat44 Transposed(const Mat44& in) {
    Mat44 out = in;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = in.m[j][i];
    return out;
}

Vec4 Row(const Mat44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

void SetRow(Mat44& m, int r, const Vec4& v, float column3) {
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = column3;
}

float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

void StoreAngles(FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut, float ax, float ay, float az) {
    *axOut = ax;
    *ayOut = ay;
    *azOut = az;
}

}  // namespace

void Mat44Identity(GuestPtr<Matrix44> m) {
    Mat44 identity;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) identity.m[i][j] = i == j ? 1.0f : 0.0f;
    native::Store(*m, identity);
}
GUEST_ROUTINE_AT(0x820E01B0, Mat44Identity);

void Mat44ResetRotation(GuestPtr<Matrix44> m) {
    Mat44 rows;
    SetIdentityRotation(rows);
    StoreRotationRows(*m, rows);
}
GUEST_ROUTINE_AT(0x820E0208, Mat44ResetRotation);

void Mat44TransposeRotation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) {
    native::Store(*out, Transposed(native::Load(*in)));
}
GUEST_ROUTINE_AT(0x820E0250, Mat44TransposeRotation);

namespace {
MATH_HOT_ROUTINE void Mat44InverseRigidKernel(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) {
    Mat44 source = native::Load(*in);
    Vec4 t{source.m[3][0], source.m[3][1], source.m[3][2], 1.0f};
    Mat44 result = Transposed(source);
    Vec4 turned = native::TransformNormal(result, t);
    result.m[3][0] = -turned.x;
    result.m[3][1] = -turned.y;
    result.m[3][2] = -turned.z;
    result.m[3][3] = 1.0f;
    native::Store(*out, result);
}
}  // namespace

void Mat44InverseRigid(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) { Mat44InverseRigidKernel(out, in); }
GUEST_ROUTINE_AT(0x820E02D8, Mat44InverseRigid);

namespace {
MATH_HOT_ROUTINE void Mat44MultiplyKernel(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    native::Store(*out, native::Multiply(native::Load(*a), native::Load(*b)));
}
}  // namespace

void Mat44Multiply(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    Mat44MultiplyKernel(out, a, b);
}
GUEST_ROUTINE_AT(0x820E0368, Mat44Multiply);

namespace {
MATH_HOT_ROUTINE void Mat44MultiplyRotationKernel(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    native::Store(*out, native::MultiplyRotation(native::Load(*a), native::Load(*b)));
}
}  // namespace

void Mat44MultiplyRotation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    Mat44MultiplyRotationKernel(out, a, b);
}
GUEST_ROUTINE_AT(0x820E0590, Mat44MultiplyRotation);

void Mat44RotationX(GuestPtr<Matrix44> m, GameAngle angle) { RotateAboutAxis(m, Axis::X, angle); }
GUEST_ROUTINE(Mat44RotationX);

void Mat44RotationY(GuestPtr<Matrix44> m, GameAngle angle) { RotateAboutAxis(m, Axis::Y, angle); }
GUEST_ROUTINE_AT(0x820E0778, Mat44RotationY);

void Mat44RotationZ(GuestPtr<Matrix44> m, GameAngle angle) { RotateAboutAxis(m, Axis::Z, angle); }
GUEST_ROUTINE(Mat44RotationZ);

void QuatToMat44(GuestPtr<Matrix44> m, GuestPtr<Quaternion> q) {
    Vec4 v = native::Load(*q);
    float x = v.x, y = v.y, z = v.z, w = v.w;
    Mat44 r;
    r.m[0][0] = Fnmsub(2.0f, Fmadd(z, z, y * y), 1.0f);
    r.m[0][1] = 2.0f * Fmadd(z, w, x * y);
    r.m[0][2] = 2.0f * Fnmsub(y, w, x * z);
    r.m[0][3] = 0.0f;
    r.m[1][0] = 2.0f * Fnmsub(z, w, x * y);
    r.m[1][1] = Fnmsub(2.0f, Fmadd(z, z, x * x), 1.0f);
    r.m[1][2] = 2.0f * Fmadd(x, w, y * z);
    r.m[1][3] = 0.0f;
    r.m[2][0] = 2.0f * Fmadd(y, w, x * z);
    r.m[2][1] = 2.0f * Fnmsub(x, w, y * z);
    r.m[2][2] = Fnmsub(2.0f, Fmadd(y, y, x * x), 1.0f);
    r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    StoreRotationRows(*m, r);
}
GUEST_ROUTINE_AT(0x820E0AF8, QuatToMat44);

void Mat44ScaleAxes(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in, float sx, float sy, float sz) {
    Mat44 m = native::Load(*in);
    const float scale[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] *= scale[i];
    native::Store(*out, m);
}
GUEST_ROUTINE_AT(0x820E0D78, Mat44ScaleAxes);

// Reads only the three axis rows: callers may pass just those 48 bytes.
void Mat44GetAxisScales(GuestPtr<Matrix44> m, FloatPtr sxOut, FloatPtr syOut, FloatPtr szOut) {
    GuestPtr<Float4> rows = m.Cast<Float4>();
    float sx = Length3(native::Load(rows[0]));
    float sy = Length3(native::Load(rows[1]));
    float sz = Length3(native::Load(rows[2]));
    *sxOut = sx;
    *syOut = sy;
    *szOut = sz;
}
GUEST_ROUTINE_AT(0x820E0E38, Mat44GetAxisScales);

void Mat44FromEulerXYZ(GuestPtr<Matrix44> m, GameAngle ax, GameAngle ay, GameAngle az) {
    Mat44 result{};
    native::SetEulerXYZRotation(result, ax, ay, az);
    StoreRotationRows(*m, result);
}
GUEST_ROUTINE_AT(0x820E0EC8, Mat44FromEulerXYZ);

// ---- decomposition into Euler angles ---------------------------------------------
//
// Two outer angles from arc tangents, the cosine of the middle angle by a
// division through whichever trigonometric factor of the Z angle is not near
// zero, the middle angle from a third arc tangent; near gimbal lock the Z
// angle is 0 and the remaining angle takes the whole turn about the shared
// axis.

void Mat44ToEulerXYZ(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut) {
    Mat44 r = native::Load(*m);
    float epsilon = MathEpsilon();
    float radiansToAngle = RadiansToAngle();
    float ax, ay, az;
    if (std::fabs(r.m[0][0]) < epsilon && std::fabs(r.m[0][1]) < epsilon) {
        az = 0.0f;
        ay = r.m[0][2] >= 0.0f ? kNegQuarterTurn : kQuarterTurn;
        ax = native::AngleAtan2(-r.m[2][1], r.m[1][1], radiansToAngle);
    } else {
        az = native::AngleAtan2(r.m[0][1], r.m[0][0], radiansToAngle);
        ax = native::AngleAtan2(r.m[1][2], r.m[2][2], radiansToAngle);
        float c = std::fabs(r.m[0][1]) < std::fabs(r.m[0][0]) ? r.m[0][0] / native::AngleCos(az)
                                                              : r.m[0][1] / native::AngleSin(az);
        ay = native::AngleAtan2(-r.m[0][2], c, radiansToAngle);
    }
    StoreAngles(axOut, ayOut, azOut, ax, ay, az);
}
GUEST_ROUTINE(Mat44ToEulerXYZ);

void Mat44ToEulerZYX(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut) {
    Mat44 r = native::Load(*m);
    float epsilon = MathEpsilon();
    float radiansToAngle = RadiansToAngle();
    float ax, ay, az;
    if (std::fabs(r.m[2][1]) < epsilon && std::fabs(r.m[2][2]) < epsilon) {
        az = 0.0f;
        ay = r.m[2][0] >= 0.0f ? kQuarterTurn : kNegQuarterTurn;
        ax = native::AngleAtan2(r.m[1][2], r.m[1][1], radiansToAngle);
    } else {
        az = native::AngleAtan2(-r.m[1][0], r.m[0][0], radiansToAngle);
        ax = native::AngleAtan2(-r.m[2][1], r.m[2][2], radiansToAngle);
        float c = std::fabs(r.m[1][0]) < std::fabs(r.m[0][0]) ? r.m[0][0] / native::AngleCos(az)
                                                              : -r.m[1][0] / native::AngleSin(az);
        ay = native::AngleAtan2(r.m[2][0], c, radiansToAngle);
    }
    StoreAngles(axOut, ayOut, azOut, ax, ay, az);
}
GUEST_ROUTINE(Mat44ToEulerZYX);

void Mat44ToEulerZXY(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut) {
    Mat44 r = native::Load(*m);
    float epsilon = MathEpsilon();
    float radiansToAngle = RadiansToAngle();
    float ax, ay, az;
    if (std::fabs(r.m[2][0]) < epsilon && std::fabs(r.m[2][2]) < epsilon) {
        az = 0.0f;
        ax = r.m[2][1] >= 0.0f ? kNegQuarterTurn : kQuarterTurn;
        ay = native::AngleAtan2(-r.m[0][2], r.m[0][0], radiansToAngle);
    } else {
        ay = native::AngleAtan2(r.m[2][0], r.m[2][2], radiansToAngle);
        az = native::AngleAtan2(r.m[0][1], r.m[1][1], radiansToAngle);
        float c = std::fabs(r.m[1][1]) < std::fabs(r.m[0][1]) ? r.m[0][1] / native::AngleSin(az)
                                                              : r.m[1][1] / native::AngleCos(az);
        ax = native::AngleAtan2(-r.m[2][1], c, radiansToAngle);
    }
    StoreAngles(axOut, ayOut, azOut, ax, ay, az);
}
GUEST_ROUTINE(Mat44ToEulerZXY);

// ---- axis scaling, blending and projection ---------------------------------------

void Mat44NormalizeAxes(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) {
    Mat44 source = native::Load(*in);
    float epsilon = LengthSqEpsilon();
    Mat44 result;
    for (int r = 0; r < 3; ++r) {
        Vec4 v = Row(source, r);
        if (native::LengthSq3(v) < epsilon) {
            v = {r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f, 0.0f};
        } else {
            v = native::Normalize3(v);
        }
        SetRow(result, r, v, 0.0f);
    }
    SetRow(result, 3, Row(source, 3), 1.0f);
    native::Store(*out, result);
}
GUEST_ROUTINE(Mat44NormalizeAxes);

void Mat44Blend(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b, float t) {
    Mat44 ma = native::Load(*a);
    Mat44 mb = native::Load(*b);
    Mat44 result;
    Vec4 x = native::Lerp4(Row(ma, 0), Row(mb, 0), t);
    if (native::LengthSq3(x) < LengthSqEpsilon()) {
        // The two x axes nearly cancel: take the nearer matrix's axes as they are.
        const Mat44& chosen = t < 0.5f ? ma : mb;
        for (int r = 0; r < 3; ++r) SetRow(result, r, Row(chosen, r), 0.0f);
    } else {
        x = native::Normalize3(x);
        Vec4 y = native::Lerp4(Row(ma, 1), Row(mb, 1), t);
        Vec4 z = native::Normalize3(native::Cross3(x, y));
        y = native::Cross3(z, x);
        SetRow(result, 0, x, 0.0f);
        SetRow(result, 1, y, 0.0f);
        SetRow(result, 2, z, 0.0f);
    }
    Vec4 ta{ma.m[3][0], ma.m[3][1], ma.m[3][2], 1.0f};
    Vec4 tb{mb.m[3][0], mb.m[3][1], mb.m[3][2], 1.0f};
    SetRow(result, 3, native::Lerp4(ta, tb, t), 1.0f);
    native::Store(*out, result);
}
GUEST_ROUTINE(Mat44Blend);

void Mat44Perspective(GuestPtr<Matrix44> out, float scale, float scaleX, float scaleY, float offsetX, float offsetY,
                      float depthAtFar, float depthAtNear, float nearZ, float farZ) {
    float range = farZ - nearZ;
    float d = Fnmsub(depthAtNear, nearZ, depthAtFar * farZ) / range;
    float j = (depthAtNear - depthAtFar) * nearZ * farZ / range;
    // The focal scale and the swap of z into w, applied first ...
    Mat44 focal{
        {{scale, 0.0f, 0.0f, 0.0f}, {0.0f, scale, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    // ... then the screen scale and shift and the depth mapping.
    Mat44 screen{
        {{-scaleX, 0.0f, 0.0f, 0.0f}, {0.0f, -scaleY, 0.0f, 0.0f}, {0.0f, 0.0f, j, 0.0f}, {offsetX, offsetY, d, 1.0f}}};
    native::Store(*out, native::Multiply(screen, focal));
}
GUEST_ROUTINE(Mat44Perspective);

}  // namespace game::framework
