// Host-side helpers of the controller routines: the bone array they receive
// (from matrix 2 on) read and written by controller bone number, and the
// row-vector product in reading order.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_native.h"

namespace game::fight::nodes {

using pose::Mat44;
using pose::Vec4;

inline constexpr Vec4 kIdentityQuat{0.0f, 0.0f, 0.0f, 1.0f};

inline Mat44 Identity() {
    Mat44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// A bone number outside the 254 matrices from matrix 2 on reads as the
// identity and is never written.
inline Mat44 Bone(GuestPtr<Matrix44> bones, int32_t k) {
    if (k < 0 || k > kLastControllerBone) return Identity();
    return framework::native::Load(bones[k]);
}

inline void StoreBone(GuestPtr<Matrix44> bones, int32_t k, const Mat44& m) {
    if (k < 0 || k > kLastControllerBone) return;
    framework::native::Store(bones[k], m);
}

// x applied first, then y (row vectors).
inline Mat44 Then(const Mat44& x, const Mat44& y) { return framework::native::Multiply(y, x); }

}  // namespace game::fight::nodes
