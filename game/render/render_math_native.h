// The arithmetic of the graphics layer's matrix routines on host values, so
// the routines and the transform state that builds matrices in place round
// identically step for step.
#pragma once

#include "game/framework/math/math_native.h"
#include "guest/kit.h"

namespace game::render::native {

using framework::native::Mat44;
using framework::native::Vec4;

// x, y, z times 1 / length, or (0, 0, 0) when the length is not above the
// image's threshold; w kept.
Vec4 NormalizeGuarded(const Vec4& v);
// The same over a threshold of the caller's.
Vec4 NormalizeGuardedAbove(const Vec4& v, float threshold);
// The inverse by cofactors (no determinant test).
Mat44 Inverse(const Mat44& a);
// a x b: a applied first.
Mat44 MultiplyFused(const Mat44& a, const Mat44& b);
// v x m, all four lanes: per column, y's product first, then x, z and w
// fused into it.
inline Vec4 TransformVec4(const Vec4& v, const Mat44& m) {
    Vec4 r;
    for (int j = 0; j < 4; ++j) {
        float t = v.y * m.m[1][j];
        t = __builtin_fmaf(v.x, m.m[0][j], t);
        t = __builtin_fmaf(v.z, m.m[2][j], t);
        r[j] = __builtin_fmaf(v.w, m.m[3][j], t);
    }
    return r;
}
// (v.x, v.y, v.z, 1) x m into x, y, z; w kept.
Vec4 TransformPoint3(const Vec4& v, const Mat44& m);
Mat44 LookAt(const Vec4& eye, const Vec4& target, const Vec4& up, bool rightHanded);
Mat44 PerspectiveFovRH(float fov, float aspect, float nearZ, float farZ);
Mat44 OrthoOffCenter2D(float left, float right, float bottom, float top);
// The orthographic builder with depth (BuildOrthoOffCenter).
Mat44 OrthoOffCenter(float left, float right, float bottom, float top, float nearZ, float farZ);
Mat44 Transpose(const Mat44& in);
Mat44 RotationX(float angle);
Mat44 RotationY(float angle);
// Whether the point and its mirror through the origin both lie within m's x
// and y bounds (IsPointWithinViewXY).
bool PointWithinViewXY(const Vec4& p, const Mat44& m);
Vec4 Load3(GuestAddress v);
// The sphere (centre, w and radius at +0..+16) against the side and depth
// planes; the outputs as TestSphereVisible gives them.
uint32_t SphereAgainstPlanes(const framework::Matrix44& sides, const framework::Matrix44& depth, GuestAddress sphere,
                             GuestAddress depthOut, GuestAddress distanceOut);
void Store3(GuestAddress v, const Vec4& value);

}  // namespace game::render::native
