// Shared fixture of the math tests: the image constants the routines read,
// and helpers to place vectors and matrices in guest memory and read them back.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "support/guest_fixture.h"

namespace game::framework::testing {

using Vec = std::array<float, 4>;
using Mat = std::array<float, 16>;

inline constexpr Mat kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Places the image constants the math routines read, as the loaded game
// image holds them (the channel scales and the screen-scale factor and
// anchor are this suite's choices). Other test programs whose code reaches
// the math routines can call it on their fresh guest memory.
inline void PlaceMathImageConstants() {
    StoreFloat(image::kRadiansToAngle, static_cast<float>(1.0 / (2.0 * std::numbers::pi)));
    StoreFloat(kColourFullScaleAddress, 255.0f);
    StoreFloat(kColourUnitAddress, 1.0f / 255.0f);
    StoreFloat(image::kScreenScaleFactor, 0.75f);
    StoreFloat(kScreenAnchorXAddress, 640.0f);
    g_mathImageData = MathImageData{};
}

class MathTest : public guest::testing::GuestTest {
protected:
    MathTest() { PlaceMathImageConstants(); }
    ~MathTest() override { g_mathImageData = MathImageData{}; }

    GuestPtr<Float4> PlaceVec(const Vec& v) {
        GuestPtr<Float4> p(Alloc(sizeof(Float4)));
        Write(p, v);
        return p;
    }
    GuestPtr<Float4> PlaceVec(float x, float y, float z, float w = 0.0f) { return PlaceVec(Vec{x, y, z, w}); }
    GuestPtr<Matrix44> PlaceMat(const Mat& m) {
        GuestPtr<Matrix44> p(Alloc(sizeof(Matrix44)));
        Write(p, m);
        return p;
    }
    FloatPtr PlaceFloat(float value) {
        FloatPtr p(Alloc(4));
        *p = value;
        return p;
    }

    static void Write(GuestPtr<Float4> p, const Vec& v) {
        p->x = v[0];
        p->y = v[1];
        p->z = v[2];
        p->w = v[3];
    }
    static void Write(GuestPtr<Matrix44> p, const Mat& m) {
        for (int i = 0; i < 16; ++i) p->m[i / 4][i % 4] = m[i];
    }
    static Vec Read(GuestPtr<Float4> p) { return {p->x, p->y, p->z, p->w}; }
    static Mat Read(GuestPtr<Matrix44> p) {
        Mat m;
        for (int i = 0; i < 16; ++i) m[i] = p->m[i / 4][i % 4];
        return m;
    }
};

// Element-wise comparison within a tolerance, naming the first element that differs.
template <size_t N>
::testing::AssertionResult Near(const std::array<float, N>& actual, const std::array<float, N>& expected,
                                float tolerance = 1e-6f) {
    for (size_t i = 0; i < N; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual[i] << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Row-major product b x a on host floats, the plain way, as a reference.
inline Mat Product(const Mat& a, const Mat& b) {
    Mat out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(b[4 * i + k]) * a[4 * k + j];
            out[4 * i + j] = static_cast<float>(sum);
        }
    return out;
}

}  // namespace game::framework::testing
