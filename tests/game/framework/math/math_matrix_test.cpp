#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "math_fixture.h"

namespace game::framework::testing {
namespace {

class MatrixTest : public MathTest {
protected:
    // A matrix with every element set, so unwritten elements show.
    static Mat Filled(float base) {
        Mat m;
        for (int i = 0; i < 16; ++i) m[i] = base + static_cast<float>(i);
        return m;
    }
    Vec RowTimes(const Vec& v, GuestPtr<Matrix44> m) {
        GuestPtr<Float4> p = PlaceVec(v);
        TransformPoint(p, m, p);
        return Read(p);
    }
};

TEST_F(MatrixTest, BuildersAtZeroGiveIdentityRowsAndKeepTheTranslation) {
    GuestPtr<Quaternion> unit = PlaceVec(0, 0, 0, 1);
    struct Case {
        const char* name;
        std::function<void(GuestPtr<Matrix44>)> build;
    } cases[] = {
        {"ResetRotation", [](GuestPtr<Matrix44> m) { Mat44ResetRotation(m); }},
        {"RotationX", [](GuestPtr<Matrix44> m) { Mat44RotationX(m, 0.0f); }},
        {"RotationY", [](GuestPtr<Matrix44> m) { Mat44RotationY(m, 0.0f); }},
        {"RotationZ", [](GuestPtr<Matrix44> m) { Mat44RotationZ(m, 0.0f); }},
        {"FromEulerXYZ", [](GuestPtr<Matrix44> m) { Mat44FromEulerXYZ(m, 0.0f, 0.0f, 0.0f); }},
        {"QuatToMat44", [&](GuestPtr<Matrix44> m) { QuatToMat44(m, unit); }},
    };
    for (const Case& c : cases) {
        GuestPtr<Matrix44> m = PlaceMat(Filled(10.0f));
        c.build(m);
        Mat expected = kIdentity;
        expected[12] = 22.0f;
        expected[13] = 23.0f;
        expected[14] = 24.0f;
        EXPECT_EQ(Read(m), expected) << c.name;
    }
    GuestPtr<Matrix44> m = PlaceMat(Filled(10.0f));
    Mat44Identity(m);
    EXPECT_EQ(Read(m), kIdentity);
}

TEST_F(MatrixTest, QuarterTurnsTurnTheAxesTheRightWay) {
    struct Case {
        void (*build)(GuestPtr<Matrix44>, GameAngle);
        Vec in;
        Vec out;
    } cases[] = {
        {Mat44RotationZ, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {Mat44RotationX, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {Mat44RotationY, {0, 0, 1, 1}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        GuestPtr<Matrix44> m = PlaceMat(kIdentity);
        c.build(m, 0.25f);
        EXPECT_TRUE(Near(RowTimes(c.in, m), c.out));
    }
}

TEST_F(MatrixTest, EulerRowsMatchTheClosedForm) {
    const float ax = 0.1f, ay = -0.07f, az = 0.3f;
    GuestPtr<Matrix44> m = PlaceMat(Filled(0.0f));
    Mat44FromEulerXYZ(m, ax, ay, az);
    auto s = [](float a) { return std::sin(2 * std::numbers::pi * a); };
    auto c = [](float a) { return std::cos(2 * std::numbers::pi * a); };
    double sa = s(ax), ca = c(ax), sb = s(ay), cb = c(ay), sc = s(az), cc = c(az);
    Mat expected = {static_cast<float>(cb * cc),
                    static_cast<float>(cb * sc),
                    static_cast<float>(-sb),
                    0,
                    static_cast<float>(sa * sb * cc - ca * sc),
                    static_cast<float>(sa * sb * sc + ca * cc),
                    static_cast<float>(sa * cb),
                    0,
                    static_cast<float>(ca * sb * cc + sa * sc),
                    static_cast<float>(ca * sb * sc - sa * cc),
                    static_cast<float>(ca * cb),
                    0,
                    12,
                    13,
                    14,
                    1};
    EXPECT_TRUE(Near(Read(m), expected, 2e-6f));
}

TEST_F(MatrixTest, MultiplyAppliesTheSecondMatrixFirst) {
    GuestPtr<Matrix44> rotation = PlaceMat(kIdentity);
    Mat44RotationZ(rotation, 0.25f);
    GuestPtr<Matrix44> translation = PlaceMat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    GuestPtr<Matrix44> out = PlaceMat(Filled(0.0f));
    // Translate first, then turn: the translation row comes out turned.
    Mat44Multiply(out, rotation, translation);
    Mat r = Read(out);
    EXPECT_TRUE(Near(Vec{r[12], r[13], r[14], r[15]}, Vec{-6, 5, 7, 1}));
}

TEST_F(MatrixTest, MultiplyMatchesTheProductWhateverTheOutputAliases) {
    const Mat a = {1, 2, 3, 4, 5, 6, 7, 8, -1, 0.5f, 2, 0, 3, -2, 1, 1};
    const Mat b = {0.5f, 0, 1, 0, 2, 1, 0, 0, 0, -1, 1, 0, 4, 5, 6, 2};
    const Mat expected = Product(a, b);
    struct Case {
        const char* name;
        int out;  // 0 separate, 1 = a, 2 = b
    } cases[] = {{"separate", 0}, {"out is a", 1}, {"out is b", 2}};
    for (const Case& c : cases) {
        GuestPtr<Matrix44> pa = PlaceMat(a), pb = PlaceMat(b), pout = PlaceMat(Filled(0));
        GuestPtr<Matrix44> target = c.out == 1 ? pa : c.out == 2 ? pb : pout;
        Mat44Multiply(target, pa, pb);
        EXPECT_TRUE(Near(Read(target), expected, 1e-5f)) << c.name;
    }
    GuestPtr<Matrix44> square = PlaceMat(a);
    Mat44Multiply(square, square, square);
    EXPECT_TRUE(Near(Read(square), Product(a, a), 1e-5f));
    GuestPtr<Matrix44> pa = PlaceMat(a), id = PlaceMat(kIdentity), out = PlaceMat(Filled(0));
    Mat44Multiply(out, pa, id);
    EXPECT_EQ(Read(out), a);
}

#if defined(MATH_FUSED_INLINE)
// The product and the point transform keep their records in registers when
// start-up found the fused instruction, and go through host values on the
// library's path: both give the same bits, the result written over an input
// too.
TEST_F(MatrixTest, MultiplyAndTransformPointGiveTheSameBitsOnBothPaths) {
    if (!native::HostHasFusedMultiplyAdd()) GTEST_SKIP() << "this processor has no fused instructions";
    uint32_t seed = 977;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        const float mantissa = 1.0f + static_cast<float>(seed >> 9) * 0x1p-23f;
        const int exponent = static_cast<int>((seed >> 4) % 24) - 12;
        return std::ldexp((seed & 1) ? -mantissa : mantissa, exponent);
    };
    auto run = [&](bool fused, const Mat& a, const Mat& b, const Vec& v) {
        const bool saved = native::g_hostHasFusedMultiplyAdd;
        native::g_hostHasFusedMultiplyAdd = fused;
        GuestPtr<Matrix44> pa = PlaceMat(a), pb = PlaceMat(b), out = PlaceMat(Filled(0));
        Mat44Multiply(out, pa, pb);
        GuestPtr<Matrix44> alias = PlaceMat(b);
        Mat44Multiply(alias, pa, alias);
        GuestPtr<Float4> p = PlaceVec(v), q = PlaceVec(Vec{});
        TransformPoint(q, pa, p);
        TransformPoint(p, pa, p);
        native::g_hostHasFusedMultiplyAdd = saved;
        std::vector<uint32_t> bits;
        for (const Mat& m : {Read(out), Read(alias)})
            for (float f : m) bits.push_back(std::bit_cast<uint32_t>(f));
        for (const Vec& r : {Read(q), Read(p)})
            for (float f : r) bits.push_back(std::bit_cast<uint32_t>(f));
        return bits;
    };
    for (int round = 0; round < 50; ++round) {
        Mat a, b;
        Vec v;
        for (float& f : a) f = next();
        for (float& f : b) f = next();
        for (float& f : v) f = next();
        EXPECT_EQ(run(true, a, b, v), run(false, a, b, v)) << round;
    }
}
#endif

TEST_F(MatrixTest, MultiplyRotationIgnoresTheTranslationOfItsSecondMatrix) {
    const Mat a = {0, 1, 0, 0.5f, -1, 0, 0, 0.25f, 0, 0, 1, 0.125f, 9, 8, 7, 3};
    GuestPtr<Matrix44> b = PlaceMat(Filled(100.0f));
    Mat44RotationX(b, 0.25f);               // rows 0..2 a rotation; translation row left at 112..115
    Store32(b.Address() + 12, 0x7FC00000);  // a non-number in column 3 is never read
    GuestPtr<Matrix44> pa = PlaceMat(a);
    Mat44MultiplyRotation(pa, pa, b);
    Mat r = Read(pa);
    // Rotation: row i of b's 3 x 3 times a's 3 x 3.
    Mat rotationOnly = Read(b);
    rotationOnly[3] = rotationOnly[7] = rotationOnly[11] = 0;
    rotationOnly[12] = rotationOnly[13] = rotationOnly[14] = 0;
    rotationOnly[15] = 1;
    Mat full = Product(a, rotationOnly);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[4 * i + j], full[4 * i + j], 1e-6) << i << "," << j;
    EXPECT_EQ((std::array<float, 7>{r[3], r[7], r[11], r[12], r[13], r[14], r[15]}),
              (std::array<float, 7>{0.5f, 0.25f, 0.125f, 9, 8, 7, 3}));
}

TEST_F(MatrixTest, TransposeRotationSwapsInPlace) {
    Mat m = Filled(1.0f);
    GuestPtr<Matrix44> p = PlaceMat(m);
    Mat44TransposeRotation(p, p);
    Mat expected = m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) expected[4 * i + j] = m[4 * j + i];
    EXPECT_EQ(Read(p), expected);
}

TEST_F(MatrixTest, RigidInverseUndoesTheTransform) {
    GuestPtr<Matrix44> m = PlaceMat(kIdentity);
    Mat44FromEulerXYZ(m, 0.1f, 0.2f, -0.35f);
    m->m[3][0] = 3.0f;
    m->m[3][1] = -4.0f;
    m->m[3][2] = 12.5f;
    m->m[3][3] = 7.0f;  // not read: the inverse always has m33 = 1
    GuestPtr<Matrix44> inverse = PlaceMat(Filled(0));
    Mat44InverseRigid(inverse, m);
    EXPECT_EQ(static_cast<float>(inverse->m[3][3]), 1.0f);
    m->m[3][3] = 1.0f;
    GuestPtr<Matrix44> out = PlaceMat(Filled(0));
    Mat44Multiply(out, m, inverse);
    EXPECT_TRUE(Near(Read(out), kIdentity, 1e-5f));
    Mat44Multiply(out, inverse, m);
    EXPECT_TRUE(Near(Read(out), kIdentity, 1e-5f));
    // In place gives the same.
    Mat separate = Read(inverse);
    Mat44InverseRigid(m, m);
    EXPECT_EQ(Read(m), separate);
}

TEST_F(MatrixTest, RigidInverseOfATranslationNegatesIt) {
    GuestPtr<Matrix44> m = PlaceMat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, -3, 4, 1});
    Mat44InverseRigid(m, m);
    EXPECT_TRUE(Near(Read(m), Mat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 3, -4, 1}));
}

TEST_F(MatrixTest, QuatToMat44DoesNotNormalise) {
    struct Case {
        Vec q;
        std::array<float, 3> diagonal;
    } cases[] = {{{0, 0, 0, 2}, {1, 1, 1}}, {{2, 0, 0, 0}, {1, -7, -7}}};
    for (const Case& c : cases) {
        GuestPtr<Matrix44> m = PlaceMat(Filled(0));
        QuatToMat44(m, PlaceVec(c.q));
        Mat expected = {c.diagonal[0], 0, 0, 0, 0, c.diagonal[1], 0, 0, 0, 0, c.diagonal[2], 0, 12, 13, 14, 1};
        EXPECT_EQ(Read(m), expected);
    }
}

TEST_F(MatrixTest, QuatToMat44TurnsLikeTheQuaternion) {
    // A quarter turn about Y: +Z goes to +X.
    float h = std::sqrt(0.5f);
    GuestPtr<Matrix44> m = PlaceMat(kIdentity);
    QuatToMat44(m, PlaceVec(0, h, 0, h));
    EXPECT_TRUE(Near(RowTimes({0, 0, 1, 1}, m), Vec{1, 0, 0, 1}));
}

TEST_F(MatrixTest, RegisteredUnderTheirGuestAddresses) {
    struct Case {
        GuestAddress registered;
        GuestAddress expected;
    } cases[] = {
        {GUEST_ADDRESS_OF(Mat44Identity), 0x820E01B0},          {GUEST_ADDRESS_OF(Mat44ResetRotation), 0x820E0208},
        {GUEST_ADDRESS_OF(Mat44TransposeRotation), 0x820E0250}, {GUEST_ADDRESS_OF(Mat44InverseRigid), 0x820E02D8},
        {GUEST_ADDRESS_OF(Mat44Multiply), 0x820E0368},          {GUEST_ADDRESS_OF(Mat44MultiplyRotation), 0x820E0590},
        {GUEST_ADDRESS_OF(Mat44RotationY), 0x820E0778},         {GUEST_ADDRESS_OF(QuatToMat44), 0x820E0AF8},
        {GUEST_ADDRESS_OF(Mat44ScaleAxes), 0x820E0D78},         {GUEST_ADDRESS_OF(Mat44GetAxisScales), 0x820E0E38},
        {GUEST_ADDRESS_OF(Mat44FromEulerXYZ), 0x820E0EC8},
    };
    for (const Case& c : cases) EXPECT_EQ(c.registered, c.expected);
    // A call by address with three float arguments after the matrix.
    GuestPtr<Matrix44> m = PlaceMat(Filled(0));
    CallGuest<void>(0x820E0D78, m, m, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(static_cast<float>(m->m[0][0]), 0.0f);
    EXPECT_EQ(static_cast<float>(m->m[1][1]), 15.0f);
    EXPECT_EQ(static_cast<float>(m->m[2][2]), 40.0f);
    EXPECT_EQ(static_cast<float>(m->m[3][0]), 12.0f);
}

// ---- Euler decomposition -----------------------------------------------------------

enum class Order { XYZ, ZYX, ZXY };

class EulerTest : public MatrixTest {
protected:
    // The matrix of the rotations in the given order, built from axis rotations.
    GuestPtr<Matrix44> Compose(Order order, float ax, float ay, float az) {
        GuestPtr<Matrix44> x = PlaceMat(kIdentity), y = PlaceMat(kIdentity), z = PlaceMat(kIdentity);
        Mat44RotationX(x, ax);
        Mat44RotationY(y, ay);
        Mat44RotationZ(z, az);
        GuestPtr<Matrix44> first = order == Order::XYZ ? x : z;
        GuestPtr<Matrix44> second = order == Order::ZXY ? x : y;
        GuestPtr<Matrix44> third = order == Order::XYZ ? z : order == Order::ZYX ? x : y;
        GuestPtr<Matrix44> out = PlaceMat(kIdentity);
        Mat44Multiply(out, second, first);  // first, then second
        Mat44Multiply(out, third, out);     // then third
        return out;
    }
    std::array<float, 3> Decompose(Order order, GuestPtr<Matrix44> m) {
        FloatPtr x = PlaceFloat(9), y = PlaceFloat(9), z = PlaceFloat(9);
        switch (order) {
            case Order::XYZ:
                Mat44ToEulerXYZ(m, x, y, z);
                break;
            case Order::ZYX:
                Mat44ToEulerZYX(m, x, y, z);
                break;
            case Order::ZXY:
                Mat44ToEulerZXY(m, x, y, z);
                break;
        }
        return {*x, *y, *z};
    }
};

TEST_F(EulerTest, ComposeMatchesTheEulerBuilder) {
    GuestPtr<Matrix44> built = PlaceMat(kIdentity);
    Mat44FromEulerXYZ(built, 0.1f, -0.2f, 0.3f);
    EXPECT_TRUE(Near(Read(Compose(Order::XYZ, 0.1f, -0.2f, 0.3f)), Read(built), 1e-6f));
}

TEST_F(EulerTest, AnglesRoundTripAwayFromGimbalLock) {
    const std::array<float, 3> angles[] = {
        {0.1f, 0.2f, 0.3f}, {-0.4f, 0.05f, 0.45f}, {0.3f, -0.2f, -0.1f}, {0.49f, 0.24f, -0.49f}, {0, 0, 0.25f},
    };
    for (Order order : {Order::XYZ, Order::ZYX, Order::ZXY}) {
        for (const auto& a : angles) {
            // The middle angle is ay for XYZ and ZYX, ax for ZXY; keep it inside a quarter turn.
            std::array<float, 3> built = a;
            if (order == Order::ZXY) std::swap(built[0], built[1]);
            GuestPtr<Matrix44> m = Compose(order, built[0], built[1], built[2]);
            EXPECT_TRUE(Near(Decompose(order, m), built, 2e-5f))
                << "order " << static_cast<int>(order) << " angles " << built[0] << " " << built[1] << " " << built[2];
        }
    }
}

TEST_F(EulerTest, IdentityGivesZeroAngles) {
    for (Order order : {Order::XYZ, Order::ZYX, Order::ZXY}) {
        auto angles = Decompose(order, PlaceMat(kIdentity));
        EXPECT_EQ(angles, (std::array<float, 3>{0, 0, 0})) << static_cast<int>(order);
    }
}

TEST_F(EulerTest, GimbalLockPutsTheWholeTurnIntoOneAngle) {
    struct Case {
        Order order;
        std::array<float, 3> built;     // ax, ay, az
        std::array<float, 3> expected;  // ax, ay, az
    } cases[] = {
        {Order::XYZ, {0.1f, 0.25f, 0.05f}, {0.05f, 0.25f, 0}},
        {Order::XYZ, {0.1f, -0.25f, 0.05f}, {0.15f, -0.25f, 0}},
        {Order::ZYX, {0.1f, 0.25f, 0.05f}, {0.15f, 0.25f, 0}},
        {Order::ZXY, {0.25f, 0.1f, 0.05f}, {0.25f, 0.05f, 0}},
    };
    for (const Case& c : cases) {
        GuestPtr<Matrix44> m = Compose(c.order, c.built[0], c.built[1], c.built[2]);
        // Make the locked elements exact zeros, as a rotation by exactly a
        // quarter turn has them.
        Mat r = Read(m);
        for (float& e : r)
            if (std::fabs(e) < 1e-7f) e = 0;
        Write(m, r);
        EXPECT_TRUE(Near(Decompose(c.order, m), c.expected, 2e-6f)) << static_cast<int>(c.order);
    }
}

TEST_F(EulerTest, GimbalTestIsStrictlyBelowTheThreshold) {
    g_mathImageData.mathEpsilon = 1.0f / 1024;
    // m02 = -1 with m00 and m01 tiny: the locked branch gives exactly a quarter turn.
    Mat m = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    m[0] = 1.0f / 2048;
    EXPECT_EQ(Decompose(Order::XYZ, PlaceMat(m))[1], 0.25f);
    // At exactly the threshold the normal branch runs and the angle falls short of it.
    m[0] = 1.0f / 1024;
    float ay = Decompose(Order::XYZ, PlaceMat(m))[1];
    EXPECT_LT(ay, 0.25f);
    EXPECT_GT(ay, 0.249f);
}

TEST_F(EulerTest, TranslationAndColumnThreeDoNotMatter) {
    for (Order order : {Order::XYZ, Order::ZYX, Order::ZXY}) {
        GuestPtr<Matrix44> m = Compose(order, 0.1f, 0.15f, -0.2f);
        auto plain = Decompose(order, m);
        m->m[3][0] = 50;
        m->m[3][1] = -3;
        m->m[0][3] = 9;
        m->m[2][3] = 4;
        EXPECT_EQ(Decompose(order, m), plain) << static_cast<int>(order);
    }
}

// ---- axis scaling, blending, projection --------------------------------------------

TEST_F(MatrixTest, ScaleAxesAndReadTheScalesBack) {
    Mat original = Filled(1.0f);
    GuestPtr<Matrix44> m = PlaceMat(original);
    Mat44ScaleAxes(m, m, 1, 1, 1);
    EXPECT_EQ(Read(m), original);

    GuestPtr<Matrix44> rotation = PlaceMat(kIdentity);
    Mat44FromEulerXYZ(rotation, 0.3f, -0.1f, 0.2f);
    GuestPtr<Matrix44> scaled = PlaceMat(Filled(0));
    Mat44ScaleAxes(scaled, rotation, 2, 3, 4);
    FloatPtr sx = PlaceFloat(0), sy = PlaceFloat(0), sz = PlaceFloat(0);
    Mat44GetAxisScales(scaled, sx, sy, sz);
    EXPECT_TRUE(Near(std::array<float, 3>{*sx, *sy, *sz}, {2, 3, 4}, 2e-6f));
    EXPECT_EQ(Read(scaled)[15], 1.0f);
}

TEST_F(MatrixTest, NormalizeAxesReplacesADegenerateAxis) {
    GuestPtr<Matrix44> m = PlaceMat({3, 0, 4, 7, 0, 0, 0, 7, 0, 2, 0, 7, 5, 6, 7, 9});
    Mat44NormalizeAxes(m, m);
    EXPECT_EQ(Read(m), (Mat{0.6f, 0, 0.8f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 5, 6, 7, 1}));
}

TEST_F(MatrixTest, BlendEndsReorthonormaliseTheirMatrix) {
    // a: x axis scaled and y axis not perpendicular to it.
    GuestPtr<Matrix44> a = PlaceMat({2, 0, 0, 5, 1, 3, 0, 5, 0, 0, 9, 5, 1, 2, 3, 5});
    GuestPtr<Matrix44> b = PlaceMat(kIdentity);
    Mat44RotationZ(b, 0.25f);
    b->m[3][0] = 11;
    GuestPtr<Matrix44> out = PlaceMat(Filled(0));
    Mat44Blend(out, a, b, 0.0f);
    EXPECT_EQ(Read(out), (Mat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    Mat44Blend(out, a, b, 1.0f);
    EXPECT_TRUE(Near(Read(out), Mat{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 11, 0, 0, 1}));
    // Output equal to an input.
    Mat44Blend(a, a, b, 1.0f);
    EXPECT_EQ(Read(a), Read(out));
}

TEST_F(MatrixTest, BlendOfOpposingXAxesCopiesTheNearerMatrix) {
    g_mathImageData.lengthSqEpsilon = 1e-4f;
    const Mat a = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    const Mat b = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    struct Case {
        float t;
        const Mat& source;
    } cases[] = {{0.5f, b}, {0.499f, a}};
    for (const Case& c : cases) {
        GuestPtr<Matrix44> out = PlaceMat(Filled(0));
        Mat44Blend(out, PlaceMat(a), PlaceMat(b), c.t);
        Mat r = Read(out);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(r[i], c.source[i]) << "t " << c.t << " element " << i;
        EXPECT_TRUE(Near(std::array<float, 4>{r[12], r[13], r[14], r[15]}, {10 * c.t, 20 * c.t, 30 * c.t, 1}, 1e-5f));
    }
}

TEST_F(MatrixTest, PerspectiveMapsNearAndFarPlanes) {
    const float scale = 2, scaleX = 1.5f, scaleY = 0.75f, offsetX = 640, offsetY = 360;
    const float nearZ = 0.5f, farZ = 1000, depthAtFar = 1, depthAtNear = 0;
    GuestPtr<Matrix44> m = PlaceMat(Filled(0));
    Mat44Perspective(m, scale, scaleX, scaleY, offsetX, offsetY, depthAtFar, depthAtNear, nearZ, farZ);
    Mat r = Read(m);
    EXPECT_EQ(r[0], -3.0f);
    EXPECT_EQ(r[5], -1.5f);
    EXPECT_EQ((std::array<float, 4>{r[8], r[9], r[11], r[15]}), (std::array<float, 4>{640, 360, 1, 0}));
    for (int i : {1, 2, 3, 4, 6, 7, 12, 13}) EXPECT_EQ(r[i], 0.0f) << i;

    struct Case {
        Vec point;
        float depth;
        float screenX;
        float screenY;
    } cases[] = {
        {{0, 0, nearZ, 1}, depthAtNear, offsetX, offsetY},
        {{0, 0, farZ, 1}, depthAtFar, offsetX, offsetY},
        {{10, -4, 20, 1}, 0, offsetX - scale * scaleX * 10 / 20, offsetY - scale * scaleY * -4 / 20},
    };
    for (const Case& c : cases) {
        GuestPtr<Float4> p = PlaceVec(c.point);
        Vec4Transform(p, m, p);
        Vec v = Read(p);
        EXPECT_EQ(v[3], c.point[2]);
        EXPECT_NEAR(v[0] / v[3], c.screenX, 1e-3);
        EXPECT_NEAR(v[1] / v[3], c.screenY, 1e-3);
        if (c.point[2] == nearZ || c.point[2] == farZ) {
            EXPECT_NEAR(v[2] / v[3], c.depth, 1e-6);
        }
    }
}

}  // namespace
}  // namespace game::framework::testing
