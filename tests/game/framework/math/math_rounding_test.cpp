// Where each routine rounds to single precision and which of its steps are
// fused multiply-adds. Every case runs a routine over a spread of inputs and
// checks it against the rule written out step by step on host floats; the
// case also checks that the rule parts from the nearest other way of rounding
// (a separate product, or a step kept in double precision) on some of those
// inputs, so that a case cannot pass whichever way the routine rounds.
#include <cmath>
#include <functional>

#include "math_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_screen.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"

namespace game::framework::testing {
namespace {

constexpr int kInputs = 400;

// A spread of inputs in [lo, hi) that are not round numbers.
float Input(int k, float lo, float hi) {
    double u = std::fmod(0.6180339887498949 * (k + 1), 1.0);
    return static_cast<float>(lo + (hi - lo) * u);
}

float Sine(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

double Atan2(float y, float x) { return std::atan2(static_cast<double>(y), static_cast<double>(x)); }

class RoundingTest : public MathTest {
protected:
    struct Case {
        const char* name;
        std::function<float(int)> routine;
        std::function<float(int)> rule;
        std::function<float(int)> otherRounding;
    };

    void Check(const Case& c) {
        int differing = 0;
        for (int k = 0; k < kInputs; ++k) {
            float expected = c.rule(k);
            ASSERT_EQ(c.routine(k), expected) << c.name << ", input " << k;
            if (c.otherRounding(k) != expected) ++differing;
        }
        EXPECT_GT(differing, 0) << c.name << ": the inputs do not tell the two roundings apart";
    }

    // Screen scaling switched on, with the given factor and anchor.
    void SetUpScreenScale(float factor, float anchor) {
        GuestAddress record = Alloc(128);
        Store32(kScreenEffectPointerAddress, record);
        Store8(record + kScreenScaleFlagOffset, 1);
        StoreFloat(image::kScreenScaleFactor, factor);
        StoreFloat(kScreenAnchorXAddress, anchor);
    }
};

TEST_F(RoundingTest, AnglesRoundWhereTheGameRounds) {
    const float r = static_cast<float>(1.0 / (2.0 * std::numbers::pi));
    auto a = [](int k) { return Input(k, -2.0f, 2.0f); };
    auto y = [](int k) { return Input(k, -3.0f, 3.0f); };
    auto x = [](int k) { return Input(k + 1000, -3.0f, 3.0f); };
    const Case cases[] = {
        // The turn in radians, then a quarter turn added, each rounded.
        {"CosF", [&](int k) { return CosF(a(k)); }, [&](int k) { return Sine(a(k) + kHalfPi); },
         [&](int k) { return static_cast<float>(std::sin(static_cast<double>(a(k)) + kHalfPi)); }},
        // One fused step from turns to the shifted radians.
        {"AngleCos", [&](int k) { return AngleCos(a(k)); },
         [&](int k) { return Sine(std::fmaf(a(k), kAngleToRadians, kHalfPi)); },
         [&](int k) { return Sine(a(k) * kAngleToRadians + kHalfPi); }},
        // The cosine of the pair: converted and rounded, then shifted and rounded.
        {"AngleSinCos cosine",
         [&](int k) {
             FloatPtr s = PlaceFloat(0), c = PlaceFloat(0);
             AngleSinCos(a(k), s, c);
             return static_cast<float>(*c);
         },
         [&](int k) { return Sine(a(k) * kAngleToRadians + kHalfPi); },
         [&](int k) { return Sine(std::fmaf(a(k), kAngleToRadians, kHalfPi)); }},
        {"AngleSin", [&](int k) { return AngleSin(a(k)); }, [&](int k) { return Sine(a(k) * kAngleToRadians); },
         [&](int k) { return static_cast<float>(std::sin(static_cast<double>(a(k)) * kAngleToRadians)); }},
        // The arc tangent rounded to single before the change of unit.
        {"AngleAtan2", [&](int k) { return AngleAtan2(y(k), x(k)); },
         [&](int k) { return static_cast<float>(Atan2(y(k), x(k))) * r; },
         [&](int k) { return static_cast<float>(Atan2(y(k), x(k)) * static_cast<double>(r)); }},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(RoundingTest, VectorStepsFuseWhereTheGameFuses) {
    auto lane = [](int k) { return Input(k, -50.0f, 50.0f); };
    auto other = [](int k) { return Input(k + 500, -50.0f, 50.0f); };
    auto t = [](int k) { return Input(k + 2000, 0.0f, 1.0f); };
    const Case cases[] = {
        // a * (1 - t) rounded, then b * t fused into it.
        {"Vec4Lerp",
         [&](int k) {
             GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
             Vec4Lerp(out, PlaceVec(lane(k), 0, 0, 0), PlaceVec(other(k), 0, 0, 0), t(k));
             return static_cast<float>(out->x);
         },
         [&](int k) { return std::fmaf(other(k), t(k), lane(k) * (1.0f - t(k))); },
         [&](int k) { return lane(k) * (1.0f - t(k)) + other(k) * t(k); }},
        // One reciprocal of the length, then a product per lane.
        {"Vec3Normalize",
         [&](int k) {
             GuestPtr<Float4> v = PlaceVec(lane(k), other(k), 1.5f, 0);
             Vec3Normalize(v, v);
             return static_cast<float>(v->x);
         },
         [&](int k) {
             float length = std::sqrt(std::fmaf(1.5f, 1.5f, std::fmaf(other(k), other(k), lane(k) * lane(k))));
             return lane(k) * (1.0f / length);
         },
         [&](int k) {
             float length = std::sqrt(std::fmaf(1.5f, 1.5f, std::fmaf(other(k), other(k), lane(k) * lane(k))));
             return lane(k) / length;
         }},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(RoundingTest, ScalarColourAndScreenStepsFuseWhereTheGameFuses) {
    SetUpScreenScale(0.3f, 640.0f);
    auto wrapped = [](int k) { return Input(k, 3.0f, 500.0f); };
    auto range = [](int k) { return Input(k + 300, 0.1f, 3.0f); };
    auto channel = [](int k) { return Input(k, 0.05f, 0.45f); };
    auto top = [](int k) { return Input(k + 700, 0.5f, 0.95f); };
    auto hue = [](int k) { return Input(k, 0.0f, 6.0f); };
    auto x = [](int k) { return Input(k, 0.0f, 1280.0f); };
    const float* table = g_mathImageData.hueBrightness;
    const Case cases[] = {
        // x less the whole multiples of the range in one fused step.
        {"WrapFloat", [&](int k) { return WrapFloat(wrapped(k), range(k)); },
         [&](int k) {
             float n = static_cast<float>(static_cast<int32_t>(wrapped(k) / range(k)));
             return std::fmaf(-n, range(k), wrapped(k));
         },
         [&](int k) {
             float n = static_cast<float>(static_cast<int32_t>(wrapped(k) / range(k)));
             return wrapped(k) - n * range(k);
         }},
        // Saturation: 1 less the minimum times the reciprocal of the maximum, fused.
        {"RgbToHsv saturation",
         [&](int k) {
             GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
             RgbToHsv(out, top(k), channel(k), 0.5f * channel(k) + 0.02f, 1.0f);
             return static_cast<float>(out->y);
         },
         [&](int k) { return std::fmaf(-std::fmin(channel(k), 0.5f * channel(k) + 0.02f), 1.0f / top(k), 1.0f); },
         [&](int k) { return 1.0f - std::fmin(channel(k), 0.5f * channel(k) + 0.02f) * (1.0f / top(k)); }},
        // The table entry below the hue, weighted and rounded; the one above fused in.
        {"HsvBrightness", [&](int k) { return HsvBrightness(PlaceVec(hue(k), 1, 1).Cast<be<float>>()); },
         [&](int k) {
             int i = static_cast<int>(hue(k));
             float f = hue(k) - static_cast<float>(i);
             return std::fmaf(table[i + 1], f, table[i] * (1.0f - f));
         },
         [&](int k) {
             int i = static_cast<int>(hue(k));
             float f = hue(k) - static_cast<float>(i);
             return table[i] * (1.0f - f) + table[i + 1] * f;
         }},
        // About the anchor: the difference rounded, then scaled and shifted back in one step.
        {"ScaleScreenPosition about the anchor",
         [&](int k) {
             GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
             ScaleScreenPosition(0xC0, out, PlaceVec(x(k), 0, 0, 0), FloatPtr(0u));
             return static_cast<float>(out->x);
         },
         [&](int k) { return std::fmaf(x(k) - 640.0f, 0.3f, 640.0f); },
         [&](int k) { return (x(k) - 640.0f) * 0.3f + 640.0f; }},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(RoundingTest, MatrixProductsFuseEachLaterTermIntoTheRunningSum) {
    // out_ij = b_i0 a_0j rounded, then b_i1 a_1j, b_i2 a_2j and b_i3 a_3j
    // fused in that order (the rotation product stops after k = 2).
    int differing = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Mat a, b;
        for (int e = 0; e < 16; ++e) {
            a[e] = Input(trial * 32 + e, -4.0f, 4.0f);
            b[e] = Input(trial * 32 + 16 + e, -4.0f, 4.0f);
        }
        GuestPtr<Matrix44> pa = PlaceMat(a), pb = PlaceMat(b), full = PlaceMat(kIdentity), rotation = PlaceMat(a);
        Mat44Multiply(full, pa, pb);
        Mat44MultiplyRotation(rotation, pa, pb);
        Mat gotFull = Read(full), gotRotation = Read(rotation);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float sum = b[4 * i] * a[j];
                float separate = sum;
                for (int k = 1; k < 4; ++k) {
                    sum = std::fmaf(b[4 * i + k], a[4 * k + j], sum);
                    separate = separate + b[4 * i + k] * a[4 * k + j];
                    if (k == 2 && i < 3 && j < 3) {
                        ASSERT_EQ(gotRotation[4 * i + j], sum) << "rotation product, trial " << trial;
                    }
                }
                ASSERT_EQ(gotFull[4 * i + j], sum) << "full product, trial " << trial << " element " << i << j;
                if (separate != sum) ++differing;
            }
        }
    }
    EXPECT_GT(differing, 0);
}

}  // namespace
}  // namespace game::framework::testing
