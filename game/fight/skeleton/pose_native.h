// Host-side forms of the pose routines: the pose build and the skeleton
// update load a fighter's 32 bones once, compute on host floats and store
// them once; the guest routines wrap these.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

namespace game::fight::pose {

using framework::native::Mat44;
using framework::native::Vec4;

inline Mat44 LoadMatrix(GuestAddress address) { return framework::native::Load(*GuestPtr<Matrix44>(address)); }
inline void StoreMatrix(GuestAddress address, const Mat44& m) {
    framework::native::Store(*GuestPtr<Matrix44>(address), m);
}

void LoadBones(GuestAddress bones, Mat44* out, int count);
void StoreBones(GuestAddress bones, const Mat44* in, int count);
// The 32 entries of the pose state's parent table that the skeleton uses.
void LoadParents(GuestPtr<FighterPoseState> state, int32_t* parents);

inline Vec4 Translation(const Mat44& m) { return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }
inline void SetTranslation(Mat44& m, const Vec4& t) {
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
}

// ---- small vector helpers shared by the pose routines --------------------------------

inline Vec4 Sub4(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 Add4(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 Scale4(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

// Rows 0..2 of m (column 3 zero); the translation row kept.
inline void SetAxisRows(Mat44& m, const Vec4& r0, const Vec4& r1, const Vec4& r2) {
    framework::native::SetMatRow(m, 0, r0, 0.0f);
    framework::native::SetMatRow(m, 1, r1, 0.0f);
    framework::native::SetMatRow(m, 2, r2, 0.0f);
}

// (axis x sin(angle / 2), cos(angle / 2)); the axis is taken as it is.
inline Vec4 AxisAngle(const Vec4& axis, float angle) {
    float sn, cs;
    framework::native::AngleSinCos(angle * 0.5f, sn, cs);
    return {axis.x * sn, axis.y * sn, axis.z * sn, cs};
}

// q (x) (v, 0) (x) conj(q); v's w kept.
inline Vec4 Rotate(const Vec4& q, const Vec4& v) {
    const Vec4 p{v.x, v.y, v.z, 0.0f};
    const Vec4 c{-q.x, -q.y, -q.z, q.w};
    const Vec4 r = framework::native::QuatMultiply(framework::native::QuatMultiply(q, p), c);
    return {r.x, r.y, r.z, v.w};
}

// The math routines' slerp with their threshold and angle unit.
inline Vec4 Slerp(const Vec4& a, const Vec4& b, float t) {
    return framework::native::QuatSlerp(a, b, t, framework::MathEpsilon(), framework::RadiansToAngle());
}

// Local to world for bones start .. end - 1 of `count`; `scratch` receives the
// running parent matrix. A parent outside the array counts as none.
void Concatenate(Mat44* m, const int32_t* parents, int start, int end, int count, Mat44& scratch);
// World to local for bones lo .. hi.
void Decompose(Mat44* m, const int32_t* parents, int lo, int hi, int count);
// The two-bone limbs of the pose state on 32 host bones.
void SolveIk(GuestPtr<FighterPoseState> state, Mat44* bones);
// The fade toward a second pose and the slot scale on 32 host bones: the
// same arithmetic as BlendSkeletonPose, which works on the guest set through
// the matrix routines; the benchmark's plain reference.
void BlendPose(GuestPtr<FighterPoseState> state, Mat44* bones, GuestAddress second, GuestPtr<be<float>> weights,
               int32_t keepScale);
// Rows 0..2 from Rz(az) x Ry(ay) x Rx(ax); translation zero.
Mat44 FromEulerZYX(float ax, float ay, float az);

}  // namespace game::fight::pose
