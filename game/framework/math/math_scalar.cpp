// Small shared routines: clamping, wrapping into a range, the arc tangent as
// a positive angle in turns, 16-byte aligned blocks and a byte fill.
#include "game/framework/math/math_scalar.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/platform/memory.h"

namespace game::framework {

namespace {

// x brought into [0, range) by whole multiples of range, in single
// precision. Quotients beyond the 32-bit range are reduced by the saturated
// quotient only; a range of 0 gives x back.
float Wrap(float x, float range) {
    if (0.0f > x) {
        float a = -x;
        float remainder = a;
        if (!(a < range)) {
            int32_t n = ConvertToS32Saturating(a / range);
            remainder = native::Fnmsub(static_cast<float>(n), range, a);
        }
        float result = range - remainder;
        // Departure: a negative whole multiple of range (or a remainder too small to
        // show beside range) would land on range itself, outside the range,
        // as it did on the console; it gives 0 here.
        if (result == range) return 0.0f;
        return result;
    }
    if (x < range) return x;
    int32_t n = ConvertToS32Saturating(x / range);
    return native::Fnmsub(static_cast<float>(n), range, x);
}

}  // namespace

// The allocator raises its failure itself; a null block never comes back.
GuestAddress AlignedAlloc16(uint32_t size) { return platform::OperatorNewAligned(size, 16); }
GUEST_ROUTINE_AT(0x82202EA0, AlignedAlloc16);

float ClampFloat(float x, float lo, float hi) {
    if (lo > x) return lo;
    if (hi < x) return hi;
    return x;
}
GUEST_ROUTINE_AT(0x82204AE0, ClampFloat);

float WrapFloat(float x, float range) { return Wrap(x, range); }
GUEST_ROUTINE_AT(0x82204B00, WrapFloat);

GameAngle AngleAtan2Positive(float y, float x) {
    float a = native::AngleAtan2(y, x, RadiansToAngle());
    if (0.0f > a) a = a + 1.0f;
    return a;
}
GUEST_ROUTINE_AT(0x82204DC0, AngleAtan2Positive);

float WrapFloatRange(float x, float lo, float hi) {
    if (hi < lo) {
        float swap = lo;
        lo = hi;
        hi = swap;
    }
    return lo + Wrap(x - lo, hi - lo);
}
GUEST_ROUTINE(WrapFloatRange);

void AlignedFree16(GuestAddress block) { platform::OperatorDelete(block); }
GUEST_ROUTINE(AlignedFree16);

GuestAddress MemoryFill(GuestAddress destination, int32_t value, uint32_t count) {
    std::memset(HostPtr(destination), value, count);
    return destination;
}
GUEST_ROUTINE(MemoryFill);

float FracF(float x) {
    // Truncation toward zero that saturates, not-a-number giving the lowest
    // integer, as the console's conversion does.
    int32_t i;
    if (std::isnan(x)) {
        i = INT32_MIN;
    } else if (x >= 2147483647.0f) {
        i = INT32_MAX;
    } else if (x < -2147483648.0f) {
        i = INT32_MIN;
    } else {
        i = static_cast<int32_t>(x);
    }
    return x - static_cast<float>(i);
}
GUEST_ROUTINE(FracF);

}  // namespace game::framework
