#include <cmath>
#include <limits>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/platform/memory.h"
#include "math_fixture.h"

namespace game::framework::testing {

// Stand-in allocation hooks: record what the aligned allocation asks for.
inline uint32_t g_hookSize = 0;
inline uint32_t g_hookAlignment = 0;
inline GuestAddress g_hookFreed = 0;

GuestAddress RecordingAllocationHook(uint32_t size, uint32_t alignment) {
    g_hookSize = size;
    g_hookAlignment = alignment;
    return 0x20F00000;
}
GUEST_ROUTINE(RecordingAllocationHook);

void RecordingFreeHook(GuestAddress block) { g_hookFreed = block; }
GUEST_ROUTINE(RecordingFreeHook);

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ScalarTest : public MathTest {};

TEST_F(ScalarTest, ClampTestsTheLowerBoundFirst) {
    struct Case {
        float x, lo, hi, expected;
    } cases[] = {
        {0.5f, 0, 1, 0.5f}, {-2, 0, 1, 0}, {3, 0, 1, 1}, {0.5f, 1, 0, 1}, {5, 3, 1, 1}, {-5, 3, 1, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampFloat(c.x, c.lo, c.hi), c.expected) << c.x << " " << c.lo << " " << c.hi;
    EXPECT_TRUE(std::isnan(ClampFloat(kNaN, 0, 1)));
}

TEST_F(ScalarTest, WrapBringsValuesIntoTheRange) {
    struct Case {
        float x, range, expected;
    } cases[] = {
        {2.5f, 2, 0.5f},
        {-0.5f, 2, 1.5f},
        {-2.5f, 2, 1.5f},
        {-7.25f, 3, 1.75f},
        {1.25f, 2, 1.25f},
        {7.5f, 2, 1.5f},
        {-1, 2, 1},
        {0, 2, 0},
        // Negative whole multiples land on 0, not on range itself.
        {-4, 2, 0},
        {-2, 2, 0},
        {-3, 1, 0},
        // A negative value too small to show beside the range.
        {-1e-9f, 1, 0},
        // A range of 0 gives the input back.
        {-3, 0, -3},
        {3, 0, 3},
    };
    for (const Case& c : cases) {
        float r = WrapFloat(c.x, c.range);
        EXPECT_EQ(r, c.expected) << c.x << " in " << c.range;
        if (c.range > 0) {
            EXPECT_GE(r, 0.0f) << c.x;
            EXPECT_LT(r, c.range) << c.x;
        }
    }
    // A positive whole multiple gives a negative zero; a negative zero stays.
    EXPECT_TRUE(std::signbit(WrapFloat(4, 2)));
    EXPECT_EQ(WrapFloat(4, 2), 0.0f);
    EXPECT_TRUE(std::signbit(WrapFloat(-0.0f, 2)));
    // A quotient beyond the 32-bit range is taken off as the saturated
    // quotient only, so such values stay far outside the range.
    EXPECT_EQ(WrapFloat(1e10f, 1), 1e10f - 2147483648.0f);
    EXPECT_EQ(WrapFloat(-1e10f, 1), 1 - (1e10f - 2147483648.0f));
    EXPECT_TRUE(std::isnan(WrapFloat(kNaN, 2)));
    EXPECT_TRUE(std::isnan(WrapFloat(-1, kNaN)));
}

TEST_F(ScalarTest, WrapRangeAcceptsEitherBoundOrder) {
    struct Case {
        float x, lo, hi, expected;
    } cases[] = {
        {1.5f, 1, -1, -0.5f}, {180, -180, 180, -180}, {540, 0, 360, 180},     {190, -180, 180, -170},
        {3, -1, 1, -1},       {-3, -1, 1, -1},        {-190, -180, 180, 170}, {0.25f, 0, 1, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapFloatRange(c.x, c.lo, c.hi), c.expected) << c.x << " " << c.lo << " " << c.hi;
}

TEST_F(ScalarTest, PositiveAtan2AddsATurnBelowTheXAxis) {
    struct Case {
        float y, x, expected;
    } cases[] = {{0, 1, 0}, {1, 0, 0.25f}, {0, -1, 0.5f}, {-1, 0, 0.75f}, {-1, 1, 0.875f}};
    for (const Case& c : cases) EXPECT_EQ(AngleAtan2Positive(c.y, c.x), c.expected) << c.y << " " << c.x;
    EXPECT_EQ(AngleAtan2Positive(-0.3f, 0.8f), 1.0f + AngleAtan2(-0.3f, 0.8f));
    EXPECT_EQ(GUEST_ADDRESS_OF(AngleAtan2Positive), 0x82204DC0u);
    EXPECT_EQ(CallGuest<float>(0x82204B00, 2.5f, 2.0f), 0.5f);
    EXPECT_EQ(CallGuest<float>(0x82204AE0, 5.0f, 0.0f, 1.0f), 1.0f);
}

TEST_F(ScalarTest, AlignedBlocksComeFromTheAllocatorWithAlignment16) {
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(RecordingAllocationHook));
    Store32(platform::kFreeHook, GUEST_ADDRESS_OF(RecordingFreeHook));
    EXPECT_EQ(CallGuest<GuestAddress>(0x82202EA0, 5120u), 0x20F00000u);
    EXPECT_EQ(g_hookSize, 5120u);
    EXPECT_EQ(g_hookAlignment, 16u);
    AlignedFree16(0x20F00000);
    EXPECT_EQ(g_hookFreed, 0x20F00000u);
}

TEST_F(ScalarTest, MemoryFillReturnsTheDestination) {
    GuestAddress block = Alloc(16);
    Store8(block + 10, 0x55);
    EXPECT_EQ(MemoryFill(block, 0x1AB, 10), block);  // the low byte of the value
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(Load8(block + i), 0xAB) << i;
    EXPECT_EQ(Load8(block + 10), 0x55);
}

TEST_F(ScalarTest, FractionTruncatesTowardZeroAndSaturates) {
    struct Case {
        float x, expect;
    } cases[] = {
        {0.0f, 0.0f},
        {0.75f, 0.75f},
        {-2.75f, -0.75f},
        {5.0f, 0.0f},
        {123.5f, 0.5f},
        {3.0e9f, 852516352.0f},    // saturates at 2147483647, which is 2147483648.0 as a float
        {-3.0e9f, -852516352.0f},  // saturates at -2147483648
        {2147483648.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) EXPECT_EQ(FracF(c.x), c.expect) << c.x;
    EXPECT_TRUE(std::isnan(FracF(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
}  // namespace game::framework::testing
