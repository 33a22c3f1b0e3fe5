// Sine, cosine and arc tangent in radians and in turns, and the exponential
// and logarithm pair. The math library works in double precision; each
// routine rounds its result back to single precision. A cosine is always the
// sine of the argument shifted by a quarter turn, so there is one sine path.
#include "game/framework/math/math_angle.h"

#include <cmath>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"

namespace game::framework {

namespace {

float SineOf(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

}  // namespace

float SinF(float x) { return SineOf(x); }
GUEST_ROUTINE_AT(0x820E0000, SinF);

float AngleSin(GameAngle a) { return native::AngleSin(a); }
GUEST_ROUTINE_AT(0x820E0028, AngleSin);

float CosF(float x) {
    float t = x + kHalfPi;
    return SineOf(t);
}
GUEST_ROUTINE_AT(0x820E0058, CosF);

float AngleCos(GameAngle a) {
    // The conversion and the quarter turn in one fused step.
    float t = native::Fmadd(a, kAngleToRadians, kHalfPi);
    return SineOf(t);
}
GUEST_ROUTINE_AT(0x820E0088, AngleCos);

void AngleSinCos(GameAngle a, FloatPtr sinOut, FloatPtr cosOut) {
    float t = a * kAngleToRadians;
    *sinOut = SineOf(t);
    *cosOut = SineOf(t + kHalfPi);
}
GUEST_ROUTINE_AT(0x820E00C0, AngleSinCos);

GameAngle AngleAtan2(float y, float x) { return native::AngleAtan2(y, x, RadiansToAngle()); }
GUEST_ROUTINE_AT(0x820E0130, AngleAtan2);

float ExpF(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
GUEST_ROUTINE_AT(0x820E0160, ExpF);

float LogAbsF(float x) { return static_cast<float>(std::log(std::fabs(static_cast<double>(x)))); }
GUEST_ROUTINE_AT(0x820E0188, LogAbsF);

float AcosF(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
GUEST_ROUTINE(AcosF);

}  // namespace game::framework
