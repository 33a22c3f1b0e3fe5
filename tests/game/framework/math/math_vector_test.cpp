#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "math_fixture.h"

namespace game::framework::testing {
namespace {

namespace native = framework::native;

class VectorTest : public MathTest {};

using Binary = void (*)(GuestPtr<Float4>, GuestPtr<Float4>, GuestPtr<Float4>);

TEST_F(VectorTest, LaneWiseArithmeticAndWhatEachDoesWithW) {
    const Vec a = {1, 2, 3, 4};
    const Vec b = {0.5f, -2, 8, 3};
    struct Case {
        const char* name;
        std::function<void(GuestPtr<Float4>, GuestPtr<Float4>, GuestPtr<Float4>)> run;
        Vec expected;  // out was (9, 9, 9, 9) before
    } cases[] = {
        {"Vec4Add", Vec4Add, {1.5f, 0, 11, 7}},
        {"Vec3Add", Vec3Add, {1.5f, 0, 11, 9}},
        {"Vec4Sub", Vec4Sub, {0.5f, 4, -5, 1}},
        {"Vec3Sub", Vec3Sub, {0.5f, 4, -5, 9}},
        {"Vec4Mul", Vec4Mul, {0.5f, -4, 24, 12}},
        {"Vec3Cross", Vec3Cross, {22, -6.5f, -3, 4}},
        {"Vec4Scale", [](auto out, auto x, auto) { Vec4Scale(out, 2.0f, x); }, {2, 4, 6, 8}},
        {"Vec3Scale", [](auto out, auto x, auto) { Vec3Scale(out, 2.0f, x); }, {2, 4, 6, 4}},
        {"Vec4Lerp", [](auto out, auto x, auto y) { Vec4Lerp(out, x, y, 0.5f); }, {0.75f, 0, 5.5f, 3.5f}},
        {"Vec3Lerp", [](auto out, auto x, auto y) { Vec3Lerp(out, x, y, 0.5f); }, {0.75f, 0, 5.5f, 4}},
    };
    for (const Case& c : cases) {
        GuestPtr<Float4> out = PlaceVec(9, 9, 9, 9);
        c.run(out, PlaceVec(a), PlaceVec(b));
        EXPECT_EQ(Read(out), c.expected) << c.name;
        // The output may be either input.
        GuestPtr<Float4> pa = PlaceVec(a), pb = PlaceVec(b);
        Vec before = {9, 9, 9, 9};
        Vec expectedInA = c.expected;
        if (c.expected[3] == 9) expectedInA[3] = a[3];
        c.run(pa, pa, pb);
        EXPECT_EQ(Read(pa), expectedInA) << c.name << " into a";
        GuestPtr<Float4> qa = PlaceVec(a), qb = PlaceVec(b);
        Vec expectedInB = c.expected;
        if (c.expected[3] == before[3]) expectedInB[3] = b[3];
        c.run(qb, qa, qb);
        EXPECT_EQ(Read(qb), expectedInB) << c.name << " into b";
    }
}

TEST_F(VectorTest, ScalarResults) {
    GuestPtr<Float4> a = PlaceVec(3, 12, 4, 100), b = PlaceVec(1, 1, 1, -7);
    struct Case {
        const char* name;
        float result;
        float expected;
    } cases[] = {
        {"Vec3Dot", Vec3Dot(a, b), 19},
        {"Vec3LengthSq", Vec3LengthSq(a), 169},
        {"Vec3Length", Vec3Length(a), 13},
        {"Vec3LengthXZ", Vec3LengthXZ(a), 5},
        {"Vec3DistanceSq", Vec3DistanceSq(a, b), 4 + 121 + 9},
        {"Vec3Distance", Vec3Distance(PlaceVec(4, 13, 5), b), 13},
        {"Vec3DistanceXZ", Vec3DistanceXZ(PlaceVec(4, -50, 5), b), 5},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.result, c.expected) << c.name;
}

TEST_F(VectorTest, HorizontalMeasuresIgnoreY) {
    for (float y : {0.0f, 5.0f, -1e6f}) {
        EXPECT_EQ(Vec3LengthXZ(PlaceVec(3, y, -4)), 5.0f) << y;
        EXPECT_EQ(Vec3DistanceXZ(PlaceVec(4, y, 0), PlaceVec(1, -y, 4)), 5.0f) << y;
    }
}

TEST_F(VectorTest, NormalizeKeepsWAndHasNoZeroGuard) {
    GuestPtr<Float4> v = PlaceVec(0, 3, -4, 42);
    Vec3Normalize(v, v);
    EXPECT_TRUE(Near(Read(v), Vec{0, 0.6f, -0.8f, 42}));
    GuestPtr<Float4> zero = PlaceVec(0, 0, 0, 5);
    Vec3Normalize(zero, zero);
    Vec r = Read(zero);
    EXPECT_TRUE(std::isnan(r[0]) && std::isnan(r[1]) && std::isnan(r[2]));
    EXPECT_EQ(r[3], 5.0f);
}

// The normalize keeps the record in one register and leaves for the whole
// host form when it cannot take its own way: bit for bit Normalize3 on the
// record, on both fused paths, for awkward lanes and any w.
TEST_F(VectorTest, NormalizeGivesNormalize3sBitsOnBothFusedPaths) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float most = std::numeric_limits<float>::max();
    const float signalling = std::bit_cast<float>(0x7F800001u);
    std::vector<Vec> inputs = {
        {0, 3, -4, 42},
        {0, 0, 0, 5},
        {-0.0f, 0, -0.0f, -0.0f},
        {tiny, tiny, 0, 1},
        {most, most, 1, 2},
        {inf, 1, 2, 3},
        {1, -inf, 2, 3},
        {nan, 1, 2, 3},
        {1, 2, nan, 3},
        {1, 2, 3, signalling},
        {1, 2, 3, nan},
        {1e-20f, -1e-20f, 1e-20f, 7},
        {1e19f, 3e19f, -2e19f, 0},
        {1.0f + 0x1p-23f, 1.0f - 0x1p-24f, 0x1p-12f, -1},
    };
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return std::bit_cast<float>((seed & 0x807FFFFFu) | ((100u + (seed >> 27) * 2) << 23));
    };
    for (int i = 0; i < 1000; ++i) inputs.push_back({next(), next(), next(), next()});
    auto check = [&](const char* path) {
        for (const Vec& in : inputs) {
            GuestPtr<Float4> v = PlaceVec(in);
            GuestPtr<Float4> want = PlaceVec(0, 0, 0, 0);
            native::Store(*want, native::Normalize3(native::Load(*v)));
            Vec3Normalize(v, v);
            EXPECT_EQ(std::memcmp(v.Get(), want.Get(), sizeof(Float4)), 0)
                << path << " (" << in[0] << ", " << in[1] << ", " << in[2] << ", " << in[3] << ")";
        }
    };
    check("as start-up found");
#if defined(MATH_FUSED_INLINE)
    // On a processor with the instruction, the library's path too.
    if (native::g_hostHasFusedMultiplyAdd) {
        native::g_hostHasFusedMultiplyAdd = false;
        check("the library's path");
        native::g_hostHasFusedMultiplyAdd = true;
    }
#endif
}

TEST_F(VectorTest, LerpEndsAreExact) {
    GuestPtr<Float4> a = PlaceVec(1e8f, -3, 0.1f, 7), b = PlaceVec(1, 0.3f, 1e-20f, -2);
    GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
    Vec4Lerp(out, a, b, 1.0f);
    EXPECT_EQ(Read(out), Read(b));
    Vec4Lerp(out, a, b, 0.0f);
    EXPECT_EQ(Read(out), Read(a));
    Vec4Lerp(out, PlaceVec(0, 0, 0, 0), PlaceVec(1, 2, 3, 4), 2.0f);  // t is not clamped
    EXPECT_EQ(Read(out), (Vec{2, 4, 6, 8}));
}

TEST_F(VectorTest, TransformsByARowMajorMatrix) {
    GuestPtr<Matrix44> m = PlaceMat({0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 1, 4, 10, 20, 30, 5});
    struct Case {
        const char* name;
        void (*run)(GuestPtr<Float4>, GuestPtr<Matrix44>, GuestPtr<Float4>);
        Vec in;
        Vec expected;
    } cases[] = {
        {"Vec4Transform", Vec4Transform, {1, 2, 3, 2}, {18, 41, 63, 30}},
        {"TransformPoint w 1", TransformPoint, {1, 2, 3, 1}, {8, 21, 33, 25}},
        {"TransformPoint w 7", TransformPoint, {1, 2, 3, 7}, {8, 21, 33, 25}},
        {"TransformPoint w 0", TransformPoint, {1, 2, 3, 0}, {8, 21, 33, 25}},
        {"TransformNormal", TransformNormal, {1, 2, 3, 6}, {-2, 1, 3, 6}},
    };
    for (const Case& c : cases) {
        GuestPtr<Float4> out = PlaceVec(9, 9, 9, 9);
        c.run(out, m, PlaceVec(c.in));
        EXPECT_EQ(Read(out), c.expected) << c.name;
        GuestPtr<Float4> same = PlaceVec(c.in);
        c.run(same, m, same);
        EXPECT_EQ(Read(same), c.expected) << c.name << " in place";
    }
}

// The hot kernels reach a record above 0xE0000000 (whose host view lies past
// the gap) the long way round, with the results they give below it.
TEST_F(VectorTest, HotKernelsGiveTheSameAboveTheTopRange) {
    const Mat matrix = {0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 1, 4, 10, 20, 30, 5};
    const Vec point = {1, 2, 3, 1}, direction = {3, -4, 12, 7};
    constexpr GuestAddress kHigh = 0xE0000000u;
    const GuestPtr<Matrix44> highA(kHigh), highB(kHigh + 0x40), highProduct(kHigh + 0x80);
    const GuestPtr<Float4> highIn(kHigh + 0xC0), highOut(kHigh + 0xD0);
    const GuestPtr<Matrix44> lowA = PlaceMat(matrix), lowB = PlaceMat(matrix), lowProduct = PlaceMat(matrix);
    *highA = *lowA;
    *highB = *lowB;
    const GuestPtr<Float4> lowOut = PlaceVec(9, 9, 9, 9);
    struct Case {
        const char* name;
        std::function<void(bool high)> run;
        std::function<Vec(bool high)> result;
    } cases[] = {
        {"TransformPoint",
         [&](bool high) {
             *(high ? highIn : lowOut) = *PlaceVec(point);
             TransformPoint(high ? highOut : lowOut, high ? highA : lowA, high ? highIn : lowOut);
         },
         [&](bool high) { return Read(high ? highOut : lowOut); }},
        {"Vec3Normalize",
         [&](bool high) {
             *(high ? highIn : lowOut) = *PlaceVec(direction);
             Vec3Normalize(high ? highOut : lowOut, high ? highIn : lowOut);
         },
         [&](bool high) { return Read(high ? highOut : lowOut); }},
        {"Mat44Multiply",
         [&](bool high) { Mat44Multiply(high ? highProduct : lowProduct, high ? highA : lowA, high ? highB : lowB); },
         [&](bool high) {
             const Mat m = Read(high ? highProduct : lowProduct);
             return Vec{m[0] + m[5], m[10] + m[15], m[12], m[3]};
         }},
    };
    for (const Case& c : cases) {
        c.run(false);
        const Vec below = c.result(false);
        c.run(true);
        // Read back at the guest addresses: a kernel that wrote into the gap leaves them as they were.
        EXPECT_EQ(c.result(true), below) << c.name;
    }
}

TEST_F(VectorTest, DirectionsFromTwoAngles) {
    struct Case {
        void (*run)(GuestPtr<Float4>, GameAngle, GameAngle);
        float a, b;
        Vec expected;
    } cases[] = {
        {DirectionFromAnglesYZ, 0, 0, {1, 0, 0, 1}},
        {DirectionFromAnglesZY, 0, 0, {1, 0, 0, 1}},
        {DirectionFromAnglesYZ, 0.25f, 0, {0, 0, -1, 1}},  // about Y: +X toward -Z
        {DirectionFromAnglesZY, 0, 0.25f, {0, 1, 0, 1}},   // about Z: +X toward +Y
        {DirectionFromAnglesYZ, 0.125f, 0.25f, {0, std::sqrt(0.5f), -std::sqrt(0.5f), 1}},
        {DirectionFromAnglesZY, 0.25f, 0.125f, {0, std::sqrt(0.5f), -std::sqrt(0.5f), 1}},
    };
    for (const Case& c : cases) {
        GuestPtr<Float4> out = PlaceVec(9, 9, 9, 9);
        c.run(out, c.a, c.b);
        EXPECT_TRUE(Near(Read(out), c.expected)) << c.a << " " << c.b;
    }
}

TEST_F(VectorTest, RegisteredUnderTheirGuestAddresses) {
    struct Case {
        GuestAddress registered;
        GuestAddress expected;
    } cases[] = {
        {GUEST_ADDRESS_OF(Vec4Add), 0x820E1B28},         {GUEST_ADDRESS_OF(Vec3Add), 0x820E1B70},
        {GUEST_ADDRESS_OF(Vec4Sub), 0x820E1BA8},         {GUEST_ADDRESS_OF(Vec3Sub), 0x820E1BF0},
        {GUEST_ADDRESS_OF(Vec3Dot), 0x820E1C28},         {GUEST_ADDRESS_OF(Vec3Cross), 0x820E1C50},
        {GUEST_ADDRESS_OF(Vec4Scale), 0x820E1CC0},       {GUEST_ADDRESS_OF(Vec3Scale), 0x820E1CF8},
        {GUEST_ADDRESS_OF(Vec4Transform), 0x820E1D28},   {GUEST_ADDRESS_OF(TransformPoint), 0x820E1DF8},
        {GUEST_ADDRESS_OF(TransformNormal), 0x820E1EC0}, {GUEST_ADDRESS_OF(Vec4Mul), 0x820E1F50},
        {GUEST_ADDRESS_OF(Vec4Lerp), 0x820E2028},        {GUEST_ADDRESS_OF(Vec3Lerp), 0x820E20B0},
        {GUEST_ADDRESS_OF(Vec3LengthSq), 0x820E2128},    {GUEST_ADDRESS_OF(Vec3DistanceSq), 0x820E2148},
        {GUEST_ADDRESS_OF(Vec3Normalize), 0x820E2290},   {GUEST_ADDRESS_OF(Vec3Length), 0x820E22E8},
        {GUEST_ADDRESS_OF(Vec3LengthXZ), 0x820E2308},    {GUEST_ADDRESS_OF(Vec3Distance), 0x820E2320},
        {GUEST_ADDRESS_OF(Vec3DistanceXZ), 0x820E2358},
    };
    for (const Case& c : cases) EXPECT_EQ(c.registered, c.expected);
    // The scale comes before the vector: f1 takes the second slot, the vector the third.
    GuestPtr<Float4> v = PlaceVec(1, 2, 3, 4);
    CallGuest<void>(0x820E1CF8, v, 3.0f, v);
    EXPECT_EQ(Read(v), (Vec{3, 6, 9, 4}));
    EXPECT_EQ(CallGuest<float>(0x820E22E8, PlaceVec(0, 3, 4)), 5.0f);
}

}  // namespace
}  // namespace game::framework::testing

namespace game::framework::testing {
namespace {

// x * x = 1 + 2^-11 + 2^-24 exactly, which a separate rounding takes to
// 1 + 2^-11: a sum that cancels the rounded part keeps 2^-24 only when the
// product is fused into it.
constexpr float kX = 1.0f + 0x1p-12f;
constexpr float kRounded = 1.0f + 0x1p-11f;

class FusedTest : public MathTest {};

TEST_F(FusedTest, LaterTermsAreFusedIntoTheRunningSum) {
    GuestPtr<Matrix44> m = PlaceMat({-kRounded, 0, 0, 0, kX, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    GuestPtr<Float4> point = PlaceVec(1, kX, 0, 1);
    GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
    TransformPoint(out, m, point);
    GuestPtr<Matrix44> left = PlaceMat({1, kX, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    GuestPtr<Matrix44> product = PlaceMat(kIdentity);
    Mat44Multiply(product, m, left);  // row 0 of left times m
    struct Case {
        const char* name;
        float result;
    } cases[] = {
        {"Vec3Dot", Vec3Dot(PlaceVec(1, kX, 0), PlaceVec(-kRounded, kX, 0))},
        {"TransformPoint", Read(out)[0]},
        {"Mat44Multiply", Read(product)[0]},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, 0x1p-24f) << c.name;
}

}  // namespace
}  // namespace game::framework::testing
