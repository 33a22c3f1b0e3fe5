// Four-float and three-float vector routines on Float4 records: arithmetic,
// products, lengths, distances, normalisation, interpolation, transforms by a
// row-major matrix and directions from two angles. The float3 routines
// compute x, y and z; each treats w in its own fixed way (not written, copied
// from the first input, or computed), which callers rely on.
#include "game/framework/math/math_vector.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

namespace game::framework {

using native::Fmadd;
using native::Vec4;

namespace {

float VectorLength3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

Vec4 Difference(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

float LengthXZ(float dx, float dz) { return std::sqrt(Fmadd(dz, dz, dx * dx)); }

}  // namespace

void Vec4Add(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    Vec4 va = native::Load(*a);
    Vec4 vb = native::Load(*b);
    native::Store(*out, {va.x + vb.x, va.y + vb.y, va.z + vb.z, va.w + vb.w});
}
GUEST_ROUTINE_AT(0x820E1B28, Vec4Add);

void Vec3Add(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    Vec4 va = native::Load(*a);
    Vec4 vb = native::Load(*b);
    native::Store3(*out, {va.x + vb.x, va.y + vb.y, va.z + vb.z, 0.0f});
}
GUEST_ROUTINE_AT(0x820E1B70, Vec3Add);

void Vec4Sub(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    native::Store(*out, Difference(native::Load(*a), native::Load(*b)));
}
GUEST_ROUTINE_AT(0x820E1BA8, Vec4Sub);

void Vec3Sub(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    native::Store3(*out, Difference(native::Load(*a), native::Load(*b)));
}
GUEST_ROUTINE_AT(0x820E1BF0, Vec3Sub);

namespace {
MATH_HOT_ROUTINE float Vec3DotKernel(GuestPtr<Float4> a, GuestPtr<Float4> b) {
    return native::Dot3(native::Load(*a), native::Load(*b));
}
}  // namespace

float Vec3Dot(GuestPtr<Float4> a, GuestPtr<Float4> b) { return Vec3DotKernel(a, b); }
GUEST_ROUTINE_AT(0x820E1C28, Vec3Dot);

namespace {
MATH_HOT_ROUTINE void Vec3CrossKernel(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    native::Store(*out, native::Cross3(native::Load(*a), native::Load(*b)));
}
}  // namespace

void Vec3Cross(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) { Vec3CrossKernel(out, a, b); }
GUEST_ROUTINE_AT(0x820E1C50, Vec3Cross);

void Vec4Scale(GuestPtr<Float4> out, float s, GuestPtr<Float4> in) {
    Vec4 v = native::Load(*in);
    native::Store(*out, {v.x * s, v.y * s, v.z * s, v.w * s});
}
GUEST_ROUTINE_AT(0x820E1CC0, Vec4Scale);

void Vec3Scale(GuestPtr<Float4> out, float s, GuestPtr<Float4> in) {
    Vec4 v = native::Load(*in);
    native::Store(*out, {v.x * s, v.y * s, v.z * s, v.w});
}
GUEST_ROUTINE_AT(0x820E1CF8, Vec3Scale);

namespace {
MATH_HOT_ROUTINE void Vec4TransformKernel(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) {
    native::Store(*out, native::Transform4(native::Load(*m), native::Load(*v)));
}
}  // namespace

void Vec4Transform(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) { Vec4TransformKernel(out, m, v); }
GUEST_ROUTINE_AT(0x820E1D28, Vec4Transform);

namespace {
[[gnu::noinline]] MATH_HOT_ROUTINE void TransformPointPortable(GuestPtr<Float4> out, GuestPtr<Matrix44> m,
                                                               GuestPtr<Float4> v) {
    native::Store(*out, native::TransformPoint(native::Load(*m), native::Load(*v)));
}

MATH_HOT_ROUTINE void TransformPointKernel(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) {
    using native::Lanes;
    using native::Splat;
    if (!native::HostHasFusedMultiplyAdd() || !native::AllBelowTopRange(out.Address(), m.Address(), v.Address()))
        [[unlikely]]
        return TransformPointPortable(out, m, v);
    // native::TransformPoint's sums from the records to the result's, the
    // fused instruction taken once (every input read before the store).
    const Matrix44& rm = native::LowRecord(m);
    const Lanes p = native::LoadLanes(&native::LowRecord(v).x);
    Lanes r = Splat(p[0]) * native::LoadLanes(rm.m[0]);
    r = native::FmaddLanesInstruction(Splat(p[1]), native::LoadLanes(rm.m[1]), r);
    r = native::FmaddLanesInstruction(Splat(p[2]), native::LoadLanes(rm.m[2]), r);
    native::StoreLanes(&native::LowRecord(out).x, r + native::LoadLanes(rm.m[3]));
}
}  // namespace

void TransformPoint(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) { TransformPointKernel(out, m, v); }
GUEST_ROUTINE_AT(0x820E1DF8, TransformPoint);

namespace {
MATH_HOT_ROUTINE void TransformNormalKernel(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) {
    native::Store(*out, native::TransformNormal(native::Load(*m), native::Load(*v)));
}
}  // namespace

void TransformNormal(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) {
    TransformNormalKernel(out, m, v);
}
GUEST_ROUTINE_AT(0x820E1EC0, TransformNormal);

void Vec4Mul(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b) {
    Vec4 va = native::Load(*a);
    Vec4 vb = native::Load(*b);
    native::Store(*out, {va.x * vb.x, va.y * vb.y, va.z * vb.z, va.w * vb.w});
}
GUEST_ROUTINE_AT(0x820E1F50, Vec4Mul);

namespace {
MATH_HOT_ROUTINE void Vec4LerpKernel(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t) {
    native::Store(*out, native::Lerp4(native::Load(*a), native::Load(*b), t));
}
}  // namespace

void Vec4Lerp(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t) { Vec4LerpKernel(out, a, b, t); }
GUEST_ROUTINE_AT(0x820E2028, Vec4Lerp);

namespace {
MATH_HOT_ROUTINE void Vec3LerpKernel(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t) {
    Vec4 va = native::Load(*a);
    Vec4 result = native::Lerp4(va, native::Load(*b), t);
    result.w = va.w;
    native::Store(*out, result);
}
}  // namespace

void Vec3Lerp(GuestPtr<Float4> out, GuestPtr<Float4> a, GuestPtr<Float4> b, float t) { Vec3LerpKernel(out, a, b, t); }
GUEST_ROUTINE_AT(0x820E20B0, Vec3Lerp);

namespace {
MATH_HOT_ROUTINE float Vec3LengthSqKernel(GuestPtr<Float4> v) { return native::LengthSq3(native::Load(*v)); }
}  // namespace

float Vec3LengthSq(GuestPtr<Float4> v) { return Vec3LengthSqKernel(v); }
GUEST_ROUTINE_AT(0x820E2128, Vec3LengthSq);

namespace {
MATH_HOT_ROUTINE float Vec3DistanceSqKernel(GuestPtr<Float4> a, GuestPtr<Float4> b) {
    return native::LengthSq3(Difference(native::Load(*a), native::Load(*b)));
}
}  // namespace

float Vec3DistanceSq(GuestPtr<Float4> a, GuestPtr<Float4> b) { return Vec3DistanceSqKernel(a, b); }
GUEST_ROUTINE_AT(0x820E2148, Vec3DistanceSq);

namespace {
// Normalize3 on the records as they stand, on whichever fused path start-up
// found: the kernel's way out when it cannot take its own.
[[gnu::noinline, gnu::cold]] void Vec3NormalizeAnyPath(GuestPtr<Float4> out, GuestPtr<Float4> in) {
    native::Store(*out, native::Normalize3(native::Load(*in)));
}

// The three lanes of `scaled` and the w of `v` into the record.
[[gnu::always_inline]] inline void StoreScaledKeepingW(GuestPtr<Float4> out, native::Lanes scaled, native::Lanes v) {
#if defined(__clang__)
    native::StoreLanes(&native::LowRecord(out).x, __builtin_shufflevector(scaled, v, 0, 1, 2, 7));
#else
    using Pick = int32_t __attribute__((vector_size(16)));
    native::StoreLanes(&native::LowRecord(out).x, __builtin_shuffle(scaled, v, Pick{0, 1, 2, 7}));
#endif
}

#if defined(MATH_FUSED_INLINE)
// Normalize3 with the record kept in one register, built for a processor
// with the fused instructions (run only once start-up has found them): the
// three-operand forms that come with them keep the record and its lanes in
// registers without copies. The three products by 1 / length are one
// lane-wise multiply (lane by lane the same roundings), and w goes back
// unchanged. The square root is the instruction std::sqrt takes for any sum
// not below zero, and a sum of three squares never is (each square is +0 or
// more, or NaN, and so is each fused sum of them), so there is no test for
// the library's case. A record above 0xE0000000 is Vec3NormalizeAnyPath's.
[[gnu::target("avx,fma")]] void Vec3NormalizeFused(GuestPtr<Float4> out, GuestPtr<Float4> in) {
    if (!native::AllBelowTopRange(out.Address(), in.Address())) [[unlikely]]
        return Vec3NormalizeAnyPath(out, in);
    const native::Lanes v = native::LoadLanes(&native::LowRecord(in).x);
    const float sum = native::FmaddInstruction(v[2], v[2], native::FmaddInstruction(v[1], v[1], v[0] * v[0]));
    float root;
    asm("vsqrtss %1, %1, %0" : "=x"(root) : "x"(sum));
    StoreScaledKeepingW(out, v * native::Splat(1.0f / root), v);
}
#else
// Normalize3 with the record kept in one register, as above, where the
// fused operations are the compiler's own. For a record above 0xE0000000, or
// for a sum the square root would have to hand to the library (below zero,
// which a sum of squares never is), the whole of it is Vec3NormalizeAnyPath:
// the kernel then keeps nothing across a call.
MATH_HOT_ROUTINE void Vec3NormalizeKernel(GuestPtr<Float4> out, GuestPtr<Float4> in) {
    if (!native::AllBelowTopRange(out.Address(), in.Address())) [[unlikely]]
        return Vec3NormalizeAnyPath(out, in);
    const native::Lanes v = native::LoadLanes(&native::LowRecord(in).x);
    const float sum = native::FmaddInstruction(v[2], v[2], native::FmaddInstruction(v[1], v[1], v[0] * v[0]));
    if (sum < 0.0f) return Vec3NormalizeAnyPath(out, in);
    StoreScaledKeepingW(out, v * native::Splat(1.0f / std::sqrt(sum)), v);
}
#endif
}  // namespace

void Vec3Normalize(GuestPtr<Float4> out, GuestPtr<Float4> in) {
#if defined(MATH_FUSED_INLINE)
    // Without the fused instruction, the whole of it is the path that
    // computes them in software.
    if (native::HostHasFusedMultiplyAdd()) [[likely]]
        return Vec3NormalizeFused(out, in);
    Vec3NormalizeAnyPath(out, in);
#else
    Vec3NormalizeKernel(out, in);
#endif
}
GUEST_ROUTINE_AT(0x820E2290, Vec3Normalize);

namespace {
MATH_HOT_ROUTINE float Vec3LengthKernel(GuestPtr<Float4> v) { return VectorLength3(native::Load(*v)); }
}  // namespace

float Vec3Length(GuestPtr<Float4> v) { return Vec3LengthKernel(v); }
GUEST_ROUTINE_AT(0x820E22E8, Vec3Length);

float Vec3LengthXZ(GuestPtr<Float4> v) { return LengthXZ(v->x, v->z); }
GUEST_ROUTINE_AT(0x820E2308, Vec3LengthXZ);

namespace {
MATH_HOT_ROUTINE float Vec3DistanceKernel(GuestPtr<Float4> a, GuestPtr<Float4> b) {
    return VectorLength3(Difference(native::Load(*a), native::Load(*b)));
}
}  // namespace

float Vec3Distance(GuestPtr<Float4> a, GuestPtr<Float4> b) { return Vec3DistanceKernel(a, b); }
GUEST_ROUTINE_AT(0x820E2320, Vec3Distance);

float Vec3DistanceXZ(GuestPtr<Float4> a, GuestPtr<Float4> b) { return LengthXZ(a->x - b->x, a->z - b->z); }
GUEST_ROUTINE_AT(0x820E2358, Vec3DistanceXZ);

// The unit x axis turned about Y by a, then about Z by b.
void DirectionFromAnglesYZ(GuestPtr<Float4> out, GameAngle a, GameAngle b) {
    float sa, ca, sb, cb;
    native::AngleSinCos(a, sa, ca);
    native::AngleSinCos(b, sb, cb);
    native::Store(*out, {ca * cb, ca * sb, -sa, 1.0f});
}
GUEST_ROUTINE(DirectionFromAnglesYZ);

// The unit x axis turned about Z by b, then about Y by a.
void DirectionFromAnglesZY(GuestPtr<Float4> out, GameAngle a, GameAngle b) {
    float sa, ca, sb, cb;
    native::AngleSinCos(a, sa, ca);
    native::AngleSinCos(b, sb, cb);
    native::Store(*out, {ca * cb, sb, -sa * cb, 1.0f});
}
GUEST_ROUTINE(DirectionFromAnglesZY);

}  // namespace game::framework
