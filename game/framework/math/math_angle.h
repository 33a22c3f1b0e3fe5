// Sine, cosine and arc tangent in radians and in turns, and the exponential
// and logarithm pair, rounded to single precision.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

float SinF(float x);
float AngleSin(GameAngle a);
float CosF(float x);
float AngleCos(GameAngle a);
void AngleSinCos(GameAngle a, FloatPtr sinOut, FloatPtr cosOut);
GameAngle AngleAtan2(float y, float x);
float ExpF(float x);
float LogAbsF(float x);
// The math library's arc cosine in double, rounded to single.
float AcosF(float x);

}  // namespace game::framework
