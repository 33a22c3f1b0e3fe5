#include <cmath>

#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_vector.h"
#include "math_fixture.h"

namespace game::framework::testing {
namespace {

class QuatTest : public MathTest {
protected:
    Vec Rotate(const Vec& q, const Vec& v) {
        GuestPtr<Float4> out = PlaceVec(9, 9, 9, 9);
        QuatRotateVector(out, PlaceVec(q), PlaceVec(v));
        return Read(out);
    }
    static float Length4(const Vec& q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }
};

const float kHalf = std::sqrt(0.5f);

TEST_F(QuatTest, MultiplyIsTheHamiltonProductWhateverTheOutputAliases) {
    const Vec a = {1, 2, 3, 4}, b = {-0.5f, 0.25f, 2, 1};
    // x = aw bx + ax bw + ay bz - az by, and so on.
    const Vec expected = {-2 + 1 + 4 - 0.75f, 1 - 2 + 2 - 1.5f, 8 + 0.25f + 1 + 3, 4 + 0.5f - 0.5f - 6};
    GuestPtr<Quaternion> pa = PlaceVec(a), pb = PlaceVec(b), out = PlaceVec(0, 0, 0, 0);
    QuatMultiply(out, pa, pb);
    EXPECT_EQ(Read(out), expected);
    QuatMultiply(pa, pa, pb);
    EXPECT_EQ(Read(pa), expected);
    pa = PlaceVec(a);
    QuatMultiply(pb, pa, pb);
    EXPECT_EQ(Read(pb), expected);
}

TEST_F(QuatTest, ConjugateAndNormalize) {
    GuestPtr<Quaternion> q = PlaceVec(1, -2, 3, 4);
    QuatConjugate(q, q);
    EXPECT_EQ(Read(q), (Vec{-1, 2, -3, 4}));
    GuestPtr<Quaternion> n = PlaceVec(0, 3, 0, 4);
    QuatNormalize(n, n);
    EXPECT_TRUE(Near(Read(n), Vec{0, 0.6f, 0, 0.8f}));
}

TEST_F(QuatTest, AxisAngleNormalisesTheAxisOnlyWhenAskedTo) {
    struct Case {
        bool unit;
        Vec axis;
        Vec expected;
    } cases[] = {
        {false, {0, 0, 5, 9}, {0, 0, kHalf, kHalf}},
        {true, {0, 0, 1, 9}, {0, 0, kHalf, kHalf}},
        {true, {0, 0, 2, 9}, {0, 0, 2 * kHalf, kHalf}},
    };
    for (const Case& c : cases) {
        auto build = c.unit ? QuatFromUnitAxisAngle : QuatFromAxisAngle;
        GuestPtr<Float4> axis = PlaceVec(c.axis);
        GuestPtr<Quaternion> out = PlaceVec(7, 7, 7, 7);
        build(out, 0.25f, axis);
        EXPECT_TRUE(Near(Read(out), c.expected)) << c.unit;
        EXPECT_EQ(Read(axis), c.axis);
        build(axis, 0.25f, axis);
        EXPECT_EQ(Read(axis), Read(out));
    }
}

TEST_F(QuatTest, RotateVectorTurnsXyzAndKeepsW) {
    // A quarter turn about Y (axis-angle) takes +Z to +X.
    GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
    QuatFromUnitAxisAngle(q, 0.25f, PlaceVec(0, 1, 0));
    EXPECT_TRUE(Near(Rotate(Read(q), {0, 0, 1, 42}), Vec{1, 0, 0, 42}));
    // Same turn as the matrix built from the quaternion.
    GuestPtr<Matrix44> m = PlaceMat(kIdentity);
    QuatToMat44(m, q);
    GuestPtr<Float4> v = PlaceVec(0.3f, -2, 5, 1);
    TransformNormal(v, m, v);
    EXPECT_TRUE(Near(Rotate(Read(q), {0.3f, -2, 5, 1}), Read(v), 2e-6f));
    // A non-unit quaternion scales by its squared length.
    EXPECT_TRUE(Near(Rotate({0, 0, 0, 2}, {1, 2, 3, 0}), Vec{4, 8, 12, 0}));
}

TEST_F(QuatTest, MatrixToQuatTakesTheTraceBranchAtZeroTraceAndElseTheLargestDiagonal) {
    struct Case {
        const char* name;
        std::array<float, 3> diagonal;
        int positive;  // the lane the chosen branch makes positive (3 = w)
    } cases[] = {
        {"identity", {1, 1, 1}, 3},
        {"trace exactly 0", {0.5f, -0.25f, -0.25f}, 3},
        {"x largest", {-0.1f, -0.5f, -0.6f}, 0},
        {"x and y tie", {-0.2f, -0.2f, -0.9f}, 1},
        {"x and z tie", {-0.2f, -0.9f, -0.2f}, 2},
        {"all equal", {-0.5f, -0.5f, -0.5f}, 2},
        {"y largest", {-0.7f, -0.1f, -0.6f}, 1},
    };
    for (const Case& c : cases) {
        GuestPtr<Matrix44> m =
            PlaceMat({c.diagonal[0], 0, 0, 0, 0, c.diagonal[1], 0, 0, 0, 0, c.diagonal[2], 0, 5, 5, 5, 1});
        GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
        Mat44ToQuat(q, m);
        Vec r = Read(q);
        for (int lane = 0; lane < 4; ++lane) {
            if (lane == c.positive) EXPECT_GT(r[lane], 0.0f) << c.name;
            else EXPECT_EQ(r[lane], 0.0f) << c.name << " lane " << lane;
        }
    }
    GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
    Mat44ToQuat(q, PlaceMat(kIdentity));
    EXPECT_EQ(Read(q), (Vec{0, 0, 0, 1}));
}

TEST_F(QuatTest, MatrixRoundTripGivesThePositiveWSign) {
    const Vec quats[] = {{0.1f, 0.2f, 0.3f, 0.927362f},
                         {-0.5f, 0.5f, 0.5f, -0.5f},
                         {0.8f, 0, -0.6f, 0},
                         {0, 0.6f, 0, -0.8f},
                         {0.36f, -0.48f, 0.8f, 0}};
    for (const Vec& q : quats) {
        GuestPtr<Matrix44> m = PlaceMat(kIdentity);
        QuatToMat44(m, PlaceVec(q));
        GuestPtr<Quaternion> back = PlaceVec(9, 9, 9, 9);
        Mat44ToQuat(back, m);
        Vec r = Read(back);
        // Equal up to the sign, and the sign rule of the trace branch holds.
        float sign = (r[0] * q[0] + r[1] * q[1] + r[2] * q[2] + r[3] * q[3]) < 0 ? -1.0f : 1.0f;
        EXPECT_TRUE(Near(r, Vec{sign * q[0], sign * q[1], sign * q[2], sign * q[3]}, 2e-6f)) << q[3];
        // A non-negative trace (|w| at least a half) always comes back with w >= 0.
        if (std::fabs(q[3]) >= 0.5f) {
            EXPECT_GE(r[3], 0.0f) << q[3];
        }
    }
}

TEST_F(QuatTest, FromTwoVectors) {
    struct Case {
        Vec a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, kHalf, kHalf}},
        {{2, 0, 0}, {4, 0, 0}, {0, 0, 0, 1}},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
        QuatFromTwoVectors(q, PlaceVec(c.a), PlaceVec(c.b));
        EXPECT_TRUE(Near(Read(q), c.expected)) << c.a[0] << c.a[1] << c.a[2] << " to " << c.b[0] << c.b[1] << c.b[2];
    }
}

TEST_F(QuatTest, FromTwoVectorsTurnsEachDirectionOntoTheOther) {
    // Opposite directions included: the result is a half turn about an axis
    // perpendicular to them, whichever axis they lie along.
    const Vec pairs[][2] = {
        {{0, 0, 1}, {0, 0, -1}},      {{0, 0, -3}, {0, 0, 2}},   {{0, 1, 0}, {0, -1, 0}},
        {{1, 0, 0}, {-2, 0, 0}},      {{1, 2, 3}, {-1, -2, -3}}, {{0.3f, -1, 0.2f}, {2, 0.5f, -1}},
        {{0, 1, 0}, {0.6f, 0, 0.8f}},
    };
    for (const auto& p : pairs) {
        GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
        QuatFromTwoVectors(q, PlaceVec(p[0]), PlaceVec(p[1]));
        Vec r = Read(q);
        EXPECT_NEAR(Length4(r), 1.0f, 1e-6);
        Vec turned = Rotate(r, p[0]);
        float la = std::sqrt(p[0][0] * p[0][0] + p[0][1] * p[0][1] + p[0][2] * p[0][2]);
        float lb = std::sqrt(p[1][0] * p[1][0] + p[1][1] * p[1][1] + p[1][2] * p[1][2]);
        EXPECT_TRUE(Near(Vec{turned[0] / la, turned[1] / la, turned[2] / la, 0},
                         Vec{p[1][0] / lb, p[1][1] / lb, p[1][2] / lb, 0}, 2e-6f))
            << p[0][0] << "," << p[0][1] << "," << p[0][2];
    }
}

TEST_F(QuatTest, FromEulerMatchesTheProductOfAxisTurns) {
    const float ax = 0.1f, ay = -0.15f, az = 0.3f;
    GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
    QuatFromEulerXYZ(q, ax, ay, az);
    GuestPtr<Quaternion> qx = PlaceVec(0, 0, 0, 0), qy = PlaceVec(0, 0, 0, 0), qz = PlaceVec(0, 0, 0, 0);
    QuatFromUnitAxisAngle(qx, ax, PlaceVec(1, 0, 0));
    QuatFromUnitAxisAngle(qy, ay, PlaceVec(0, 1, 0));
    QuatFromUnitAxisAngle(qz, az, PlaceVec(0, 0, 1));
    QuatMultiply(qy, qy, qx);
    QuatMultiply(qz, qz, qy);
    Vec expected = Read(qz);
    if (expected[3] < 0) expected = {-expected[0], -expected[1], -expected[2], -expected[3]};
    EXPECT_TRUE(Near(Read(q), expected, 2e-6f));
}

TEST_F(QuatTest, SlerpEndsAndTheShortWay) {
    const Vec a = {0, 0, 0, 2};
    const Vec b = {0, 3, 0, 0};
    struct Case {
        const char* name;
        Vec a, b;
        float t;
        Vec expected;
        float tolerance;
    } cases[] = {
        {"t below the threshold gives a, normalised", a, b, 0.0f, {0, 0, 0, 1}, 0},
        {"t at 1 gives b, normalised", a, b, 1.0f, {0, 1, 0, 0}, 0},
        {"t above 1 gives b", a, b, 1.5f, {0, 1, 0, 0}, 0},
        {"end points normalised", {2, 0, 0, 0}, {0, 0, 0, 3}, 0.0f, {1, 0, 0, 0}, 0},
        {"half way", {0, 0, 0, 1}, {0, 1, 0, 0}, 0.5f, {0, kHalf, 0, kHalf}, 1e-6f},
        {"negative dot: t 0.999 near -b", {0, 0, 0, 1}, {0, 0.6f, 0, -0.8f}, 0.999f, {0, -0.6f, 0, 0.8f}, 2e-3f},
        {"negative dot: t 1 is +b", {0, 0, 0, 1}, {0, 0.6f, 0, -0.8f}, 1.0f, {0, 0.6f, 0, -0.8f}, 0},
    };
    for (const Case& c : cases) {
        GuestPtr<Quaternion> out = PlaceVec(9, 9, 9, 9);
        QuatSlerp(out, PlaceVec(c.a), PlaceVec(c.b), c.t);
        EXPECT_TRUE(Near(Read(out), c.expected, c.tolerance)) << c.name;
    }
}

TEST_F(QuatTest, SlerpOfNearlyEqualRotationsBlendsLinearly) {
    g_mathImageData.mathEpsilon = 0.01f;
    const Vec a = {0, 0, 0.001f, 1}, b = {0, 0, -0.001f, 1};
    GuestPtr<Quaternion> out = PlaceVec(9, 9, 9, 9);
    QuatSlerp(out, PlaceVec(a), PlaceVec(b), 0.25f);
    Vec linear = {0, 0, 0.75f * 0.001f + 0.25f * -0.001f, 1};
    float n = Length4(linear);
    EXPECT_TRUE(Near(Read(out), Vec{0, 0, linear[2] / n, 1 / n}));
}

TEST_F(QuatTest, SlerpFollowsTheGreatArc) {
    // Between two turns about Y the slerp is the turn by the blended angle.
    GuestPtr<Quaternion> a = PlaceVec(0, 0, 0, 0), b = PlaceVec(0, 0, 0, 0), expected = PlaceVec(0, 0, 0, 0);
    QuatFromUnitAxisAngle(a, 0.05f, PlaceVec(0, 1, 0));
    QuatFromUnitAxisAngle(b, 0.3f, PlaceVec(0, 1, 0));
    QuatFromUnitAxisAngle(expected, 0.05f + 0.4f * 0.25f, PlaceVec(0, 1, 0));
    QuatSlerp(a, a, b, 0.4f);
    EXPECT_TRUE(Near(Read(a), Read(expected), 2e-6f));
}

TEST_F(QuatTest, RegisteredUnderTheirGuestAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(QuatFromAxisAngle), 0x820E13B8u);
    EXPECT_EQ(GUEST_ADDRESS_OF(QuatFromTwoVectors), 0x820E1730u);
    // The angle in f1 uses up the second slot: the axis arrives third.
    GuestPtr<Quaternion> q = PlaceVec(9, 9, 9, 9);
    CallGuest<void>(0x820E13B8, q, 0.5f, PlaceVec(3, 0, 0));
    EXPECT_TRUE(Near(Read(q), Vec{1, 0, 0, 0}));
}

}  // namespace
}  // namespace game::framework::testing
