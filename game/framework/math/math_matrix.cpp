// Matrix44 builders, products, decomposition into Euler angles, axis
// scaling, blending and the perspective projection. Matrices are row-major
// and applied to row vectors; every routine loads what it needs of its inputs
// before it writes, so the output may be any of the inputs.
#include "game/framework/math/math_matrix.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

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
    native::Store(*out, native::TransposeRotation(native::Load(*in)));
}
GUEST_ROUTINE_AT(0x820E0250, Mat44TransposeRotation);

namespace {
MATH_HOT_ROUTINE void Mat44InverseRigidKernel(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) {
    native::Store(*out, native::InverseRigid(native::Load(*in)));
}
}  // namespace

void Mat44InverseRigid(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) { Mat44InverseRigidKernel(out, in); }
GUEST_ROUTINE_AT(0x820E02D8, Mat44InverseRigid);

namespace {
[[gnu::noinline]] MATH_HOT_ROUTINE void Mat44MultiplyPortable(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a,
                                                              GuestPtr<Matrix44> b) {
    native::Store(*out, native::Multiply(native::Load(*a), native::Load(*b)));
}

MATH_HOT_ROUTINE void Mat44MultiplyKernel(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    using native::Lanes;
    using native::Splat;
    if (!native::HostHasFusedMultiplyAdd() || !native::AllBelowTopRange(out.Address(), a.Address(), b.Address()))
        [[unlikely]]
        return Mat44MultiplyPortable(out, a, b);
    // native::Multiply's sums, with both matrices held in registers from
    // their records to the result's (all read before the first store, so out
    // may be a or b), the fused instruction taken once for the whole product.
    const Matrix44 &ra = native::LowRecord(a), &rb = native::LowRecord(b);
    const Lanes a0 = native::LoadLanes(ra.m[0]), a1 = native::LoadLanes(ra.m[1]);
    const Lanes a2 = native::LoadLanes(ra.m[2]), a3 = native::LoadLanes(ra.m[3]);
    Lanes r[4];
    for (int i = 0; i < 4; ++i) r[i] = native::LoadLanes(rb.m[i]);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const Lanes bi = r[i];
        Lanes row = Splat(bi[0]) * a0;
        row = native::FmaddLanesInstruction(Splat(bi[1]), a1, row);
        row = native::FmaddLanesInstruction(Splat(bi[2]), a2, row);
        r[i] = native::FmaddLanesInstruction(Splat(bi[3]), a3, row);
    }
    Matrix44& ro = native::LowRecord(out);
    for (int i = 0; i < 4; ++i) native::StoreLanes(ro.m[i], r[i]);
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
    StoreRotationRows(*m, native::QuatToRotation(native::Load(*q)));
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
    float ax, ay, az;
    native::ToEulerXYZ(native::Load(*m), MathEpsilon(), RadiansToAngle(), ax, ay, az);
    StoreAngles(axOut, ayOut, azOut, ax, ay, az);
}
GUEST_ROUTINE(Mat44ToEulerXYZ);

void Mat44ToEulerZYX(GuestPtr<Matrix44> m, FloatPtr axOut, FloatPtr ayOut, FloatPtr azOut) {
    float ax, ay, az;
    native::ToEulerZYX(native::Load(*m), MathEpsilon(), RadiansToAngle(), ax, ay, az);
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
    native::Store(*out, native::NormalizeAxes(native::Load(*in), LengthSqEpsilon()));
}
GUEST_ROUTINE(Mat44NormalizeAxes);

void Mat44Blend(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b, float t) {
    native::Store(*out, native::Blend(native::Load(*a), native::Load(*b), t, LengthSqEpsilon()));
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
