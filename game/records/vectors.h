// The game's vector records: four-float vectors, quaternions and row-major
// 4 x 4 matrices, as every area keeps them in guest memory. The routines that
// work on them are the framework's (game/framework/math/math_routines.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

// Four floats: a vector, a point or direction with a spare w, a colour
// (red, green, blue, alpha) or a quaternion. Y is up.
struct Float4 {
    be<float> x;  // +0x00
    be<float> y;  // +0x04
    be<float> z;  // +0x08
    be<float> w;  // +0x0C
};
static_assert(offsetof(Float4, x) == 0 && offsetof(Float4, y) == 4);
static_assert(offsetof(Float4, z) == 8 && offsetof(Float4, w) == 0x0C);
static_assert(sizeof(Float4) == 0x10);

// A rotation quaternion (x, y, z vector part, w scalar part); the same layout
// as Float4, so the two are one record type.
using Quaternion = Float4;

// Sixteen floats, row-major: element m[r][c] at byte offset 16r + 4c. Rows 0
// to 2 are the images of the unit axes, row 3 the translation.
struct Matrix44 {
    be<float> m[4][4];  // +0x00
};
static_assert(offsetof(Matrix44, m[1][0]) == 0x10 && offsetof(Matrix44, m[3][0]) == 0x30);
static_assert(offsetof(Matrix44, m[3][3]) == 0x3C);
static_assert(sizeof(Matrix44) == 0x40);

// An angle in turns: 1.0 is a full turn, 0.25 a right angle.
using GameAngle = float;

using FloatPtr = GuestPtr<be<float>>;

}  // namespace game::framework
