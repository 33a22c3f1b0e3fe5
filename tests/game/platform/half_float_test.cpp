#include <bit>
#include <cmath>

#include "game/platform/half_float.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

class HalfFloatTest : public GuestTest {};

TEST_F(HalfFloatTest, KnownValues) {
    struct Case {
        uint32_t half;
        uint32_t bits;
    };
    const Case cases[] = {
        {0x3C00, std::bit_cast<uint32_t>(1.0f)},
        {0xC000, std::bit_cast<uint32_t>(-2.0f)},
        {0x7BFF, std::bit_cast<uint32_t>(65504.0f)},
        {0x0001, std::bit_cast<uint32_t>(5.9604645e-08f)},
        {0x8001, std::bit_cast<uint32_t>(-5.9604645e-08f)},
        {0x03FF, std::bit_cast<uint32_t>(1023.0f * 5.9604645e-08f)},
        {0x0000, 0x00000000},
        {0x8000, 0x80000000},
        {0x7C00, 0x7F800000},
        {0xFC00, 0xFF800000},
        {0x7E00, 0x7F800001},
        {0x7C01, 0x7F800001},
        {0xFE00, 0xFF800001},
        {0x13C00, std::bit_cast<uint32_t>(1.0f)},
        {0xFFFF3C00, std::bit_cast<uint32_t>(1.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<uint32_t>(HalfFloatToFloat(c.half)), c.bits) << std::hex << c.half;
        // The same through the guest address: the NaN pattern survives the float register.
        EXPECT_EQ(std::bit_cast<uint32_t>(CallGuest<float>(0x822CACB8, c.half)), c.bits) << std::hex << c.half;
    }
}

TEST_F(HalfFloatTest, EveryPattern) {
    for (uint32_t h = 0; h < 0x10000; ++h) {
        uint32_t sign = h >> 15, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
        uint32_t got = std::bit_cast<uint32_t>(HalfFloatToFloat(h));
        if (exponent == 31) {
            ASSERT_EQ(got, (sign << 31) | (mantissa ? 0x7F800001u : 0x7F800000u)) << std::hex << h;
            continue;
        }
        double magnitude = exponent == 0 ? std::ldexp(static_cast<double>(mantissa), -24)
                                         : std::ldexp(1.0 + mantissa / 1024.0, static_cast<int>(exponent) - 15);
        float want = static_cast<float>(sign ? -magnitude : magnitude);
        ASSERT_EQ(got, std::bit_cast<uint32_t>(want)) << std::hex << h;
    }
}
