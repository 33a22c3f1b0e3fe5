#include "game/platform/half_float.h"

#include <bit>

namespace game::platform {

namespace {

// The subnormal scale 2^-24, applied as two factors around the sign.
constexpr float kSubnormalScaleA = 1.0f / 16384.0f;  // 2^-14
constexpr float kSubnormalScaleB = 1.0f / 1024.0f;   // 2^-10

}  // namespace

float HalfFloatToFloat(uint32_t value) {
    uint32_t sign = (value >> 15) & 1;
    uint32_t exponent = (value >> 10) & 0x1F;
    uint32_t mantissa = value & 0x3FF;
    if (exponent == 0) {
        if (mantissa == 0) return std::bit_cast<float>(sign << 31);
        float signFactor = sign ? -1.0f : 1.0f;
        return static_cast<float>(mantissa) * kSubnormalScaleA * signFactor * kSubnormalScaleB;
    }
    if (exponent == 31) return std::bit_cast<float>((sign << 31) | (mantissa == 0 ? 0x7F800000u : 0x7F800001u));
    return std::bit_cast<float>((sign << 31) | ((exponent + 112) << 23) | (mantissa << 13));
}
GUEST_ROUTINE_AT(0x822CACB8, HalfFloatToFloat);

}  // namespace game::platform
