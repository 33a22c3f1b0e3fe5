#include <cmath>
#include <limits>

#include "math_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/records/image_constants.h"

namespace game::framework::testing {
namespace {

class AngleTest : public MathTest {};

TEST_F(AngleTest, ExactValuesAtRightAngles) {
    struct Case {
        const char* what;
        float result;
        float expected;
    } cases[] = {
        {"SinF(0)", SinF(0.0f), 0.0f},
        {"CosF(0)", CosF(0.0f), 1.0f},
        {"AngleSin(0.25)", AngleSin(0.25f), 1.0f},
        {"AngleCos(0)", AngleCos(0.0f), 1.0f},
        {"AngleCos(0.5)", AngleCos(0.5f), -1.0f},
        {"AngleAtan2(0, 1)", AngleAtan2(0.0f, 1.0f), 0.0f},
        {"AngleAtan2(1, 0)", AngleAtan2(1.0f, 0.0f), 0.25f},
        {"AngleAtan2(0, -1)", AngleAtan2(0.0f, -1.0f), 0.5f},
        {"AngleAtan2(-1, 0)", AngleAtan2(-1.0f, 0.0f), -0.25f},
        {"ExpF(0)", ExpF(0.0f), 1.0f},
        {"LogAbsF(1)", LogAbsF(1.0f), 0.0f},
        {"LogAbsF(-1)", LogAbsF(-1.0f), 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(AngleTest, SineAndCosineFollowTheAngleInTurns) {
    for (float a : {-0.75f, -0.3f, 0.0f, 0.1f, 0.125f, 0.4f, 0.9f, 3.2f}) {
        double radians = static_cast<double>(a) * 2.0 * std::numbers::pi;
        EXPECT_NEAR(AngleSin(a), std::sin(radians), 2e-6) << a;
        EXPECT_NEAR(AngleCos(a), std::cos(radians), 2e-6) << a;
        FloatPtr s = PlaceFloat(9.0f), c = PlaceFloat(9.0f);
        AngleSinCos(a, s, c);
        EXPECT_EQ(static_cast<float>(*s), AngleSin(a)) << a;
        EXPECT_NEAR(*c, std::cos(radians), 2e-6) << a;
    }
}

TEST_F(AngleTest, SinCosIntoOneFloatLeavesTheCosine) {
    FloatPtr both = PlaceFloat(0.0f);
    AngleSinCos(0.0f, both, both);
    EXPECT_EQ(static_cast<float>(*both), 1.0f);
}

TEST_F(AngleTest, SinCosTakesTheAngleFirstAndThePointersAfterIt) {
    // Through the guest calling convention: the angle in f1 uses up r3, so
    // the two pointers arrive in r4 and r5.
    FloatPtr s = PlaceFloat(0.0f), c = PlaceFloat(0.0f);
    CallGuest<void>(0x820E00C0, 0.25f, s, c);
    EXPECT_EQ(static_cast<float>(*s), 1.0f);
    EXPECT_NEAR(*c, 0.0f, 1e-7);
    EXPECT_EQ(CallGuest<float>(0x820E0130, 1.0f, 0.0f), 0.25f);
}

TEST_F(AngleTest, Atan2AngleRoundTripsThroughSineAndCosine) {
    const float directions[][2] = {{1, 0}, {0.6f, 0.8f}, {-0.28f, 0.96f}, {-1, -1}, {3, -4}, {0, -2}};
    for (const auto& d : directions) {
        float a = AngleAtan2(d[1], d[0]);
        EXPECT_GE(a, -0.5f);
        EXPECT_LE(a, 0.5f);
        float length = std::hypot(d[0], d[1]);
        EXPECT_NEAR(AngleCos(a), d[0] / length, 1e-6) << d[0] << "," << d[1];
        EXPECT_NEAR(AngleSin(a), d[1] / length, 1e-6) << d[0] << "," << d[1];
    }
}

TEST_F(AngleTest, Atan2ScalesByTheImageConstant) {
    StoreFloat(image::kRadiansToAngle, 1.0f);  // a caller-visible unit of radians
    EXPECT_FLOAT_EQ(AngleAtan2(1.0f, 0.0f), static_cast<float>(std::numbers::pi / 2));
}

TEST_F(AngleTest, LogAbsIsEvenAndRaisesPowersWithExp) {
    for (float x : {0.001f, 0.5f, 2.0f, 7.25f, 1e6f}) {
        EXPECT_EQ(LogAbsF(-x), LogAbsF(x)) << x;
        EXPECT_NEAR(ExpF(1.5f * LogAbsF(-x)), std::pow(x, 1.5), std::pow(x, 1.5) * 1e-6) << x;
    }
    EXPECT_EQ(LogAbsF(0.0f), -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace game::framework::testing
