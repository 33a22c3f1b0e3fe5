#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/render_math.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/render_math_native.h"

namespace game::render {

using framework::native::Fmadd;
using framework::native::Mat44;
using framework::native::Vec4;

namespace native {

Vec4 NormalizeGuardedAbove(const Vec4& v, float threshold) {
    float l = std::sqrt(Fmadd(v.z, v.z, Fmadd(v.x, v.x, v.y * v.y)));
    float s = l > threshold ? 1.0f / l : 0.0f;
    return {v.x * s, v.y * s, v.z * s, v.w};
}

Vec4 NormalizeGuarded(const Vec4& v) { return NormalizeGuardedAbove(v, LoadFloat(image::kNormalizeThreshold)); }

Mat44 Inverse(const Mat44& a) {
    const float* m = &a.m[0][0];
    float inv[16];
    // Cofactors from the 2 x 2 sub-determinants of rows 0-1 and rows 2-3.
    float s0 = m[0] * m[5] - m[4] * m[1];
    float s1 = m[0] * m[6] - m[4] * m[2];
    float s2 = m[0] * m[7] - m[4] * m[3];
    float s3 = m[1] * m[6] - m[5] * m[2];
    float s4 = m[1] * m[7] - m[5] * m[3];
    float s5 = m[2] * m[7] - m[6] * m[3];
    float c5 = m[10] * m[15] - m[14] * m[11];
    float c4 = m[9] * m[15] - m[13] * m[11];
    float c3 = m[9] * m[14] - m[13] * m[10];
    float c2 = m[8] * m[15] - m[12] * m[11];
    float c1 = m[8] * m[14] - m[12] * m[10];
    float c0 = m[8] * m[13] - m[12] * m[9];
    inv[0] = m[5] * c5 - m[6] * c4 + m[7] * c3;
    inv[1] = -m[1] * c5 + m[2] * c4 - m[3] * c3;
    inv[2] = m[13] * s5 - m[14] * s4 + m[15] * s3;
    inv[3] = -m[9] * s5 + m[10] * s4 - m[11] * s3;
    inv[4] = -m[4] * c5 + m[6] * c2 - m[7] * c1;
    inv[5] = m[0] * c5 - m[2] * c2 + m[3] * c1;
    inv[6] = -m[12] * s5 + m[14] * s2 - m[15] * s1;
    inv[7] = m[8] * s5 - m[10] * s2 + m[11] * s1;
    inv[8] = m[4] * c4 - m[5] * c2 + m[7] * c0;
    inv[9] = -m[0] * c4 + m[1] * c2 - m[3] * c0;
    inv[10] = m[12] * s4 - m[13] * s2 + m[15] * s0;
    inv[11] = -m[8] * s4 + m[9] * s2 - m[11] * s0;
    inv[12] = -m[4] * c3 + m[5] * c1 - m[6] * c0;
    inv[13] = m[0] * c3 - m[1] * c1 + m[2] * c0;
    inv[14] = -m[12] * s3 + m[13] * s1 - m[14] * s0;
    inv[15] = m[8] * s3 - m[9] * s1 + m[10] * s0;
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    float q = static_cast<float>(1.0 / static_cast<double>(det));
    Mat44 r;
    for (int k = 0; k < 16; ++k) (&r.m[0][0])[k] = inv[k] * q;
    return r;
}

MATH_HOT_ROUTINE Mat44 MultiplyFused(const Mat44& a, const Mat44& b) {
    Mat44 out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float t = a.m[i][3] * b.m[3][j];
            t = Fmadd(a.m[i][2], b.m[2][j], t);
            t = Fmadd(a.m[i][1], b.m[1][j], t);
            out.m[i][j] = Fmadd(a.m[i][0], b.m[0][j], t);
        }
    }
    return out;
}

MATH_HOT_ROUTINE Vec4 TransformPoint3(const Vec4& v, const Mat44& m) {
    Vec4 r = v;
    for (int j = 0; j < 3; ++j) {
        float t = v.x * m.m[0][j];
        t = Fmadd(v.y, m.m[1][j], t);
        t = Fmadd(v.z, m.m[2][j], t);
        r[j] = t + m.m[3][j];
    }
    return r;
}

Mat44 LookAt(const Vec4& eye, const Vec4& target, const Vec4& up, bool rightHanded) {
    Vec4 d = rightHanded ? Vec4{eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f}
                         : Vec4{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    Vec4 z = NormalizeGuarded(d);
    Vec4 x = NormalizeGuarded(framework::native::Cross3(up, z));
    Vec4 y = framework::native::Cross3(z, x);
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    Mat44 m;
    m.m[0][0] = x.x, m.m[0][1] = y.x, m.m[0][2] = z.x, m.m[0][3] = zero;
    m.m[1][0] = x.y, m.m[1][1] = y.y, m.m[1][2] = z.y, m.m[1][3] = zero;
    m.m[2][0] = x.z, m.m[2][1] = y.z, m.m[2][2] = z.z, m.m[2][3] = zero;
    m.m[3][0] = -framework::native::Dot3(x, eye);
    m.m[3][1] = -framework::native::Dot3(y, eye);
    m.m[3][2] = -framework::native::Dot3(z, eye);
    m.m[3][3] = one;
    return m;
}

Mat44 PerspectiveFovRH(float fov, float aspect, float nearZ, float farZ) {
    float zero = LoadFloat(kZeroAddress);
    Mat44 m;
    for (auto& row : m.m)
        for (float& e : row) e = zero;
    float t = static_cast<float>(std::tan(static_cast<double>(fov * LoadFloat(image::kFovToHalfAngle))));
    float h = t * nearZ;
    float scaled = nearZ * LoadFloat(image::kTwo);
    float ha = h * aspect;
    m.m[0][0] = scaled / (ha - (-ha));
    m.m[1][1] = scaled / (h + h);
    float d = farZ / (farZ - nearZ);
    m.m[2][2] = -d;
    m.m[3][2] = -(nearZ * d);
    m.m[2][3] = LoadFloat(image::kMinusOne);
    return m;
}

Mat44 OrthoOffCenter2D(float left, float right, float bottom, float top) {
    float zero = LoadFloat(kZeroAddress);
    float k2 = LoadFloat(image::kTwo);
    Mat44 m;
    for (auto& row : m.m)
        for (float& e : row) e = zero;
    m.m[0][0] = k2 / (right - left);
    m.m[1][1] = k2 / (top - bottom);
    m.m[2][2] = LoadFloat(image::kMinusOne);
    m.m[3][0] = -(left + right) / (right - left);
    m.m[3][1] = -(top + bottom) / (top - bottom);
    m.m[3][3] = LoadFloat(kOneAddress);
    return m;
}

Mat44 OrthoOffCenter(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat44 m = OrthoOffCenter2D(left, right, bottom, top);
    m.m[2][2] = LoadFloat(image::kOrthoDepthScale) / (farZ - nearZ);
    m.m[3][2] = -(nearZ + farZ) / (farZ - nearZ);
    return m;
}

Mat44 Transpose(const Mat44& in) {
    Mat44 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = in.m[j][i];
    return out;
}

Mat44 RotationX(float angle) {
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    return Mat44{{{one, zero, zero, zero}, {zero, c, s, zero}, {zero, -s, c, zero}, {zero, zero, zero, one}}};
}

Mat44 RotationY(float angle) {
    float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    return Mat44{{{c, zero, -s, zero}, {zero, one, zero, zero}, {s, zero, c, zero}, {zero, zero, zero, one}}};
}

namespace {

using framework::native::FmaddLanes;
using framework::native::Lanes;
using framework::native::Splat;

// (x, y, z, w) x m with all four columns side by side: per column y's
// product first, then x, z and w fused into it, as TransformVec4 does.
// Row r of a guest matrix, byte order turned, as four lanes.
inline Lanes GuestRow(const Matrix44& m, int r) {
    framework::native::Bytes16 b;
    std::memcpy(&b, m.m[r], 16);
    b = framework::native::SwapLanes(b);
    Lanes v;
    std::memcpy(&v, &b, 16);
    return v;
}

inline Lanes TransformLanes(float x, float y, float z, float w, const Matrix44& m) {
    Lanes t = Splat(y) * GuestRow(m, 1);
    t = FmaddLanes(Splat(x), GuestRow(m, 0), t);
    t = FmaddLanes(Splat(z), GuestRow(m, 2), t);
    return FmaddLanes(Splat(w), GuestRow(m, 3), t);
}

// Whether -radius > a lane, for any of the four (a NaN never rejects).
inline bool AnyBelow(Lanes distances, float radius) {
    auto below = Splat(-radius) > distances;
    uint64_t halves[2];
    std::memcpy(halves, &below, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

}  // namespace

MATH_HOT_ROUTINE uint32_t SphereAgainstPlanes(const Matrix44& sides, const Matrix44& depth, GuestAddress sphere,
                                              GuestAddress depthOut, GuestAddress distanceOut) {
    Vec4 c = framework::native::Load(*GuestPtr<Float4>(sphere));
    float x = c.x, y = c.y, z = c.z;
    float radius = LoadFloat(sphere + 16);
    // The four side planes are tested together: any one rejects, and
    // nothing is written before all four have passed.
    Lanes s = TransformLanes(x, y, z, c.w, sides);
    if (AnyBelow(s, radius)) return 0;
    // The bottom, right and top distances, summed in that order.
    if (distanceOut != 0) StoreFloat(distanceOut, std::sqrt(Fmadd(s[0], s[0], Fmadd(s[2], s[2], s[1] * s[1]))));
    Lanes q = TransformLanes(x, y, z, 1.0f, depth);
    if (-radius > q[0] || -radius > q[1]) return 0;
    if (depthOut != 0) StoreFloat(depthOut, q[2]);
    return 1;
}

namespace {

// One lane of (p, 1) x M as the point test forms it: fused steps in double
// precision, each rounded to single.
float PointLane(const Vec4& p, const Mat44& m, int j) {
    float t = static_cast<float>(static_cast<double>(p.z) * m.m[2][j]);
    t = static_cast<float>(std::fma(static_cast<double>(p.x), m.m[0][j], t));
    return static_cast<float>(std::fma(static_cast<double>(p.y), m.m[1][j], t)) + m.m[3][j];
}

bool WithinXY(const Vec4& p, const Mat44& m) {
    float x = PointLane(p, m, 0), y = PointLane(p, m, 1), w = PointLane(p, m, 3);
    if (w > 0.0f) return std::fabs(x) < w && std::fabs(y) < w;
    return true;
}

}  // namespace

bool PointWithinViewXY(const Vec4& p, const Mat44& m) {
    return WithinXY(p, m) && WithinXY(Vec4{-p.x, -p.y, -p.z, 0.0f}, m);
}

Vec4 Load3(GuestAddress v) { return {LoadFloat(v), LoadFloat(v + 4), LoadFloat(v + 8), 0.0f}; }

void Store3(GuestAddress v, const Vec4& value) {
    StoreFloat(v, value.x);
    StoreFloat(v + 4, value.y);
    StoreFloat(v + 8, value.z);
}

}  // namespace native

using framework::native::Load;
using framework::native::Store;

// ---- copies and normalisation ----------------------------------------------------------

void Mat44Copy(GuestPtr<Matrix44> destination, GuestPtr<Matrix44> source) {
    std::memmove(HostPtr(destination.Address()), HostPtr(source.Address()), sizeof(Matrix44));
}
GUEST_ROUTINE_AT(0x821F3F40, Mat44Copy);

void Vec3NormalizeGuarded(GuestPtr<Float4> destination, GuestPtr<Float4> source) {
    native::Store3(destination.Address(), native::NormalizeGuardedAbove(native::Load3(source.Address()),
                                                                        LoadFloat(image::kNormalizeGuardThreshold)));
}
GUEST_ROUTINE_AT(0x821F4C50, Vec3NormalizeGuarded);

void Vec3NormalizeGuardedB(Vec3Ptr destination, Vec3Ptr source) {
    native::Store3(destination.Address(), native::NormalizeGuarded(native::Load3(source.Address())));
}
GUEST_ROUTINE_AT(0x821F6BF0, Vec3NormalizeGuardedB);

// ---- products --------------------------------------------------------------------------

void Mat44MultiplyVector(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    Store(*out, native::MultiplyFused(Load(*a), Load(*b)));
}
GUEST_ROUTINE_AT(0x8229F270, Mat44MultiplyVector);

void MatrixTransformVec4(GuestPtr<Float4> v, GuestPtr<Matrix44> m) {
    Store(*v, native::TransformVec4(Load(*v), Load(*m)));
}
GUEST_ROUTINE_AT(0x822A5AC8, MatrixTransformVec4);

void Mat44PostTranslate(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in, Vec3Ptr v) {
    Vec4 t = native::Load3(v.Address());
    Mat44 m = Load(*in);
    for (auto& row : m.m) {
        row[0] = Fmadd(t.x, row[3], row[0]);
        row[1] = Fmadd(t.y, row[3], row[1]);
        row[2] = Fmadd(t.z, row[3], row[2]);
    }
    Store(*out, m);
}
GUEST_ROUTINE_AT(0x822A9900, Mat44PostTranslate);

float AngleFromRatio(float a, float b) {
    float q = a / b;
    float r = static_cast<float>(std::atan(static_cast<double>(q * LoadFloat(kAngleRatioScaleAddress))));
    return r * LoadFloat(kAngleFromRatioUnitAddress);
}
GUEST_ROUTINE_AT(0x822AA020, AngleFromRatio);

void Mat44TransposeRotationNegateTranslation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) {
    Matrix44& o = *out;
    const Matrix44& i = *in;
    o.m[0][0] = i.m[0][0];
    o.m[1][1] = i.m[1][1];
    o.m[2][2] = i.m[2][2];
    o.m[0][1] = i.m[1][0];
    o.m[0][2] = i.m[2][0];
    o.m[1][0] = i.m[0][1];
    o.m[1][2] = i.m[2][1];
    o.m[2][0] = i.m[0][2];
    o.m[2][1] = i.m[1][2];
    o.m[3][0] = -static_cast<float>(i.m[3][0]);
    o.m[3][1] = -static_cast<float>(i.m[3][1]);
    o.m[3][2] = -static_cast<float>(i.m[3][2]);
}
GUEST_ROUTINE_AT(0x822CA188, Mat44TransposeRotationNegateTranslation);

void TransformPointInPlace(Vec3Ptr v, GuestPtr<Matrix44> m) {
    native::Store3(v.Address(), native::TransformPoint3(native::Load3(v.Address()), Load(*m)));
}
GUEST_ROUTINE(TransformPointInPlace);

Vec3Ptr CopyNormalizeVec3(Vec3Ptr out, Vec3Ptr in) {
    std::memmove(HostPtr(out.Address()), HostPtr(in.Address()), 12);
    Vec3NormalizeGuardedB(out, out);
    return out;
}
GUEST_ROUTINE(CopyNormalizeVec3);

// ---- builders --------------------------------------------------------------------------

// Both look-at builders read all of their inputs before writing, so out may
// overlap them.
void BuildLookAtRH(GuestPtr<Matrix44> out, Vec3Ptr eye, Vec3Ptr target, Vec3Ptr up) {
    Store(*out, native::LookAt(native::Load3(eye.Address()), native::Load3(target.Address()),
                               native::Load3(up.Address()), true));
}
GUEST_ROUTINE(BuildLookAtRH);

void BuildLookAtLH(GuestPtr<Matrix44> out, Vec3Ptr eye, Vec3Ptr target, Vec3Ptr up) {
    Store(*out, native::LookAt(native::Load3(eye.Address()), native::Load3(target.Address()),
                               native::Load3(up.Address()), false));
}
GUEST_ROUTINE(BuildLookAtLH);

void BuildPerspectiveFovRH(GuestPtr<Matrix44> out, float fov, float aspect, float nearZ, float farZ) {
    Store(*out, native::PerspectiveFovRH(fov, aspect, nearZ, farZ));
}
GUEST_ROUTINE(BuildPerspectiveFovRH);

void BuildOrthoOffCenter(GuestPtr<Matrix44> out, float left, float right, float bottom, float top, float nearZ,
                         float farZ) {
    Store(*out, native::OrthoOffCenter(left, right, bottom, top, nearZ, farZ));
}
GUEST_ROUTINE(BuildOrthoOffCenter);

void BuildOrthoOffCenter2D(GuestPtr<Matrix44> out, float left, float right, float bottom, float top) {
    Store(*out, native::OrthoOffCenter2D(left, right, bottom, top));
}
GUEST_ROUTINE(BuildOrthoOffCenter2D);

void Mat44Inverse(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) { Store(*out, native::Inverse(Load(*in))); }
GUEST_ROUTINE_AT(0x822CA328, Mat44Inverse);

// ---- the shadow passes' small routines -------------------------------------------------

void Vec3Max(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b) {
    Vec4 va = native::Load3(a.Address()), vb = native::Load3(b.Address());
    native::Store3(out.Address(), {va.x > vb.x ? va.x : vb.x, va.y > vb.y ? va.y : vb.y, va.z > vb.z ? va.z : vb.z, 0});
}
GUEST_ROUTINE(Vec3Max);

void Vec3Min(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b) {
    Vec4 va = native::Load3(a.Address()), vb = native::Load3(b.Address());
    native::Store3(out.Address(), {va.x < vb.x ? va.x : vb.x, va.y < vb.y ? va.y : vb.y, va.z < vb.z ? va.z : vb.z, 0});
}
GUEST_ROUTINE(Vec3Min);

void Mat44Transpose(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in) { Store(*out, native::Transpose(Load(*in))); }
GUEST_ROUTINE(Mat44Transpose);

void Mat44SetRotationX(GuestPtr<Matrix44> out, float angle) { Store(*out, native::RotationX(angle)); }
GUEST_ROUTINE(Mat44SetRotationX);

void Mat44SetRotationY(GuestPtr<Matrix44> out, float angle) { Store(*out, native::RotationY(angle)); }
GUEST_ROUTINE(Mat44SetRotationY);

uint32_t IsPointWithinViewXY(GuestAddress, GuestPtr<Matrix44> m, Vec3Ptr point) {
    return native::PointWithinViewXY(native::Load3(point.Address()), Load(*m)) ? 1 : 0;
}
GUEST_ROUTINE(IsPointWithinViewXY);

void BuildSceneBoxShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection,
                                 GuestPtr<Matrix44> view) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    Vec4 p = native::Load3(GuestAddressOf(wrapper->transform.target));
    Vec4 l = native::Load3(GuestAddressOf(setup->lightDirection));
    Vec4 eye{p.x - l.x, p.y - l.y, p.z - l.z, 0.0f};
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    Store(*view, native::LookAt(eye, p, Vec4{zero, one, zero, 0.0f}, false));

    float two = LoadFloat(image::kTwo);
    float neg = LoadFloat(image::kMinusOne);
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = setup->boxMin[k];
        hi[k] = setup->boxMax[k];
    }
    Mat44 m;
    for (auto& row : m.m)
        for (float& e : row) e = zero;
    for (int k = 0; k < 3; ++k) {
        float width = hi[k] - lo[k];
        m.m[k][k] = two / width;
        m.m[3][k] = neg * (hi[k] + lo[k]) / width;
    }
    m.m[3][3] = one;
    Store(*projection, m);
}
GUEST_ROUTINE(BuildSceneBoxShadowMatrices);

void CopyVec3ToOffset16(GuestAddress record, Vec3Ptr vector) {
    std::memmove(HostPtr(record + 16), HostPtr(vector.Address()), 12);
}
GUEST_ROUTINE(CopyVec3ToOffset16);

// ---- render quaternion and sphere ------------------------------------------------------

void RenderQuatRotateVec3(Vec3Ptr out, Vec3Ptr v, GuestPtr<Float4> q) {
    Vec4 vv = native::Load3(v.Address());
    Vec4 qq = Load(*q);
    Vec4 u{qq.x, qq.y, qq.z, 0.0f};
    float two = LoadFloat(image::kTwo);
    Vec4 t = framework::native::Cross3(u, vv);
    Vec4 c = framework::native::Cross3(u, t);
    float tw = two * qq.w;
    Vec4 r;
    for (int k = 0; k < 3; ++k) r[k] = Fmadd(two, c[k], Fmadd(tw, t[k], vv[k]));
    native::Store3(out.Address(), r);
}
GUEST_ROUTINE(RenderQuatRotateVec3);

void RenderQuatFromAxisAngle(GuestPtr<Float4> out, Vec3Ptr axis, float angle) {
    Vec4 a = native::Load3(axis.Address());
    float len = std::sqrt(framework::native::Dot3(a, a));
    float inv = len > LoadFloat(image::kAxisEpsilon) ? 1.0f / len : 0.0f;
    float h = LoadFloat(kHalfAddress) * angle;
    float s = static_cast<float>(std::sin(static_cast<double>(h)));
    out->x = s * a.x * inv;
    out->y = s * inv * a.y;
    out->z = s * inv * a.z;
    out->w = static_cast<float>(std::cos(static_cast<double>(h)));
}
GUEST_ROUTINE(RenderQuatFromAxisAngle);

uint32_t SphereTouchesBox(GuestAddress holder, GuestAddress sphere) {
    Vec4 c = native::Load3(sphere);
    Vec4 lo = native::Load3(holder + 64), hi = native::Load3(holder + 80);
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float p = c[k] > lo[k] ? c[k] : lo[k];
        p = p < hi[k] ? p : hi[k];
        float d = c[k] - p;
        d2 = k == 0 ? d * d : Fmadd(d, d, d2);
    }
    float dist = std::sqrt(d2);
    return dist - LoadFloat(sphere + 16) < LoadFloat(image::kContactTolerance) ? 1 : 0;
}
GUEST_ROUTINE(SphereTouchesBox);

}  // namespace game::render
