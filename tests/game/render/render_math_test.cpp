#include "game/records/image_constants.h"
#include "game/render/render_math.h"

#include <cmath>
#include <numbers>

#include "game/render/shadow/shadow_setup.h"
#include "device/device_fixture.h"

namespace game::render::device_testing {
namespace {

class RenderMathTest : public DeviceTest {
protected:
    Mat Product(const Mat& a, const Mat& b) {
        GuestPtr<framework::Matrix44> out(Alloc(64));
        Mat44MultiplyVector(out, PlaceMat(a), PlaceMat(b));
        return Read(out);
    }
    GuestAddress V3(float x, float y, float z) { return PlaceVec(x, y, z, 99.0f).Address(); }
};

TEST_F(RenderMathTest, ProductAppliesTheLeftMatrixFirst) {
    Mat m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(Product(kIdentity, m), m);
    EXPECT_EQ(Product(m, kIdentity), m);
    Mat translate = kIdentity;
    translate[12] = 1, translate[13] = 2, translate[14] = 3;
    Mat scale = kIdentity;
    scale[0] = scale[5] = scale[10] = 2;
    Mat out = Product(translate, scale);
    EXPECT_EQ((std::array<float, 3>{out[12], out[13], out[14]}), (std::array<float, 3>{2, 4, 6}));
    // In place, on either side.
    GuestPtr<framework::Matrix44> a = PlaceMat(m), b = PlaceMat(translate);
    Mat separate = Product(m, translate);
    Mat44MultiplyVector(a, a, b);
    EXPECT_EQ(Read(a), separate);
    a = PlaceMat(m);
    Mat44MultiplyVector(b, a, b);
    EXPECT_EQ(Read(b), separate);
}

// x * x is 1 + 2^-11 + 2^-24; the fused step keeps the 2^-24 that a rounded
// product loses, so the fused order answers 2^-24 where a plain sum answers 0.
TEST_F(RenderMathTest, FusedOrderIsReproducedBitForBit) {
    const float x = 1.0f + std::ldexp(1.0f, -12);
    const float r = x * x;  // rounded
    ASSERT_EQ(x * x - r, 0.0f);
    Mat a{};
    a[0] = x, a[3] = -1.0f;
    Mat b{};
    b[0] = x, b[12] = r;
    EXPECT_EQ(Product(a, b)[0], std::ldexp(1.0f, -24));

    GuestPtr<framework::Float4> v = PlaceVec(x, -1.0f, 0.0f, 0.0f);
    Mat m{};
    m[0] = x, m[4] = r;
    MatrixTransformVec4(v, PlaceMat(m));
    EXPECT_EQ(static_cast<float>(v->x), std::ldexp(1.0f, -24));
}

TEST_F(RenderMathTest, TransformVec4AndPoint) {
    Mat t = kIdentity;
    t[12] = 1, t[13] = 2, t[14] = 3;
    GuestPtr<framework::Float4> v = PlaceVec(1, 1, 1, 2);
    MatrixTransformVec4(v, PlaceMat(t));
    EXPECT_EQ(ReadVec(v.Address()), (Vec{3, 5, 7, 2}));
    GuestPtr<framework::Float4> p = PlaceVec(1, 1, 1, 9);
    TransformPointInPlace(p.Address(), PlaceMat(t));
    EXPECT_EQ(ReadVec(p.Address()), (Vec{2, 3, 4, 9}));
}

TEST_F(RenderMathTest, GuardedNormalisationThreshold) {
    StoreFloat(image::kNormalizeThreshold, 0.5f);
    struct Case {
        Vec in, out;
    };
    const Case cases[] = {{{0, 0, 0, 0}, {0, 0, 0, 0}},
                          {{0.5f, 0, 0, 0}, {0, 0, 0, 0}},
                          {{0.5000001f, 0, 0, 0}, {1, 0, 0, 0}},
                          {{0, 3, 4, 0}, {0, 0.6f, 0.8f, 0}}};
    for (const Case& c : cases) {
        GuestAddress v = PlaceVec(c.in[0], c.in[1], c.in[2], 7.0f).Address();
        Vec3NormalizeGuardedB(v, v);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(LoadFloat(v + 4 * k), c.out[k]);
        EXPECT_EQ(LoadFloat(v + 12), 7.0f);
    }
}

TEST_F(RenderMathTest, LookAtRightAndLeftHanded) {
    GuestPtr<framework::Matrix44> rh(Alloc(64)), lh(Alloc(64));
    GuestAddress eye = V3(1, 2, 3), target = V3(4, -1, 0.5f), up = V3(0, 1, 0);
    BuildLookAtRH(rh, eye, target, up);
    BuildLookAtLH(lh, eye, target, up);
    Mat r = Read(rh), l = Read(lh);
    float len = std::sqrt(9.0f + 9.0f + 6.25f);
    EXPECT_NEAR(r[2], -3 / len, 1e-6f);
    EXPECT_NEAR(r[6], 3 / len, 1e-6f);
    // The eye maps to the origin.
    GuestPtr<framework::Float4> p = PlaceVec(1, 2, 3, 1);
    TransformPointInPlace(p.Address(), rh);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(LoadFloat(p.Address() + 4 * k), 0.0f, 1e-6f);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(l[4 * row + 0], -r[4 * row + 0]);
        EXPECT_EQ(l[4 * row + 1], r[4 * row + 1]);
        EXPECT_EQ(l[4 * row + 2], -r[4 * row + 2]);
    }
    // eye = target: only row 3's one is left.
    BuildLookAtRH(rh, eye, eye, up);
    EXPECT_EQ(Read(rh), (Mat{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // Up along the view direction: only the z column and row 3 carry values.
    BuildLookAtRH(rh, V3(0, 0, 5), V3(0, 0, 0), V3(0, 0, 1));
    EXPECT_EQ(Read(rh), (Mat{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}));
}

TEST_F(RenderMathTest, ProjectionBuilders) {
    GuestPtr<framework::Matrix44> m(Alloc(64));
    BuildOrthoOffCenter2D(m, 0, 1280, 720, 0);
    Mat o = Read(m);
    EXPECT_EQ(o[0], 2.0f / 1280);
    EXPECT_EQ(o[5], -2.0f / 720);
    EXPECT_EQ(o[12], -1.0f);
    EXPECT_EQ(o[13], 1.0f);
    EXPECT_EQ(o[10], -1.0f);
    EXPECT_EQ(o[15], 1.0f);
    EXPECT_EQ(o[14], 0.0f);

    BuildPerspectiveFovRH(m, 90.0f, 2.0f, 1.0f, 101.0f);
    Mat p = Read(m);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);  // cot(45 degrees)
    EXPECT_NEAR(p[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(p[10], -101.0f / 100.0f);
    EXPECT_FLOAT_EQ(p[14], -101.0f / 100.0f);
    EXPECT_EQ(p[11], -1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(p[i], 0.0f) << i;

    BuildOrthoOffCenter(m, -1, 1, -2, 2, 1, 3);
    Mat od = Read(m);
    EXPECT_EQ(od[10], 1.0f / 2);
    EXPECT_EQ(od[14], -2.0f);
}

TEST_F(RenderMathTest, InverseAndRotationTranspose) {
    Mat m = {2, 0, 0, 0, 0, 0, 3, 0, 0, -1, 0, 0, 5, 6, 7, 1};
    GuestPtr<framework::Matrix44> in = PlaceMat(m), out(Alloc(64));
    Mat44Inverse(out, in);
    Mat product = Product(m, Read(out));
    ExpectMatNear(product, kIdentity);
    Mat44Inverse(in, in);
    EXPECT_EQ(Read(in), Read(out));
    // Singular: no test of the determinant, elements not finite.
    GuestPtr<framework::Matrix44> singular = PlaceMat(Mat{});
    Mat44Inverse(out, singular);
    EXPECT_FALSE(std::isfinite(Read(out)[0]));

    Mat rot = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    GuestPtr<framework::Matrix44> dst = PlaceMat({9, 9, 9, 8, 9, 9, 9, 8, 9, 9, 9, 8, 9, 9, 9, 8});
    Mat44TransposeRotationNegateTranslation(dst, PlaceMat(rot));
    EXPECT_EQ(Read(dst), (Mat{0, -1, 0, 8, 1, 0, 0, 8, 0, 0, 1, 8, -4, -5, -6, 8}));

    GuestAddress v = V3(1, 2, 3);
    Mat s = kIdentity;
    s[3] = 2.0f;  // m03: scales the translation added to row 0
    GuestPtr<framework::Matrix44> t = PlaceMat(s);
    Mat44PostTranslate(t, t, v);
    EXPECT_EQ(Read(t), (Mat{3, 4, 6, 2, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
}

TEST_F(RenderMathTest, ShadowPassSmallRoutines) {
    GuestAddress out = Alloc(16);
    Vec3Max(out, V3(1, 5, 3), V3(2, 5, 1));
    EXPECT_EQ(ReadVec(out), (Vec{2, 5, 3, 0}));
    Vec3Min(out, V3(1, 5, 3), V3(2, 5, 1));
    EXPECT_EQ(ReadVec(out), (Vec{1, 5, 1, 0}));
    GuestAddress nan = V3(std::nanf(""), 0, 0);
    Vec3Max(out, nan, V3(4, 0, 0));
    EXPECT_EQ(LoadFloat(out), 4.0f);  // unordered: b's component

    GuestPtr<framework::Matrix44> m(Alloc(64));
    Mat44SetRotationX(m, 0.0f);
    EXPECT_EQ(Read(m), kIdentity);
    Mat44SetRotationX(m, std::numbers::pi_v<float> / 2);
    GuestPtr<framework::Float4> v = PlaceVec(0, 1, 0, 0);
    MatrixTransformVec4(v, m);
    EXPECT_NEAR(v->z, 1.0f, 1e-6f);
    Mat44SetRotationY(m, std::numbers::pi_v<float> / 2);
    v = PlaceVec(1, 0, 0, 0);
    MatrixTransformVec4(v, m);
    EXPECT_NEAR(v->z, -1.0f, 1e-6f);

    Mat mm = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    GuestPtr<framework::Matrix44> t = PlaceMat(mm);
    Mat44Transpose(t, t);
    EXPECT_EQ(Read(t)[1], 5.0f);

    GuestPtr<framework::Matrix44> id = PlaceMat(kIdentity);
    EXPECT_EQ(IsPointWithinViewXY(0, id, V3(0.5f, 0.5f, 0)), 1u);
    EXPECT_EQ(IsPointWithinViewXY(0, id, V3(2, 0, 0)), 0u);
    Mat noW = kIdentity;
    noW[15] = 0.0f;
    EXPECT_EQ(IsPointWithinViewXY(0, PlaceMat(noW), V3(100, 100, 0)), 1u);

    GuestAddress record = Alloc(32);
    Store32(record + 28, 0xABCD);
    CopyVec3ToOffset16(record, V3(1, 2, 3));
    EXPECT_EQ(LoadFloat(record + 20), 2.0f);
    EXPECT_EQ(Load32(record + 28), 0xABCDu);
}

TEST_F(RenderMathTest, SceneBoxShadowMatrices) {
    GuestPtr<ShadowMapSetup> s = w()->shadowSetup;
    for (int k = 0; k < 3; ++k) {
        s->boxMin[k] = -1.0f;
        s->boxMax[k] = 1.0f;
    }
    s->lightDirection[1] = -1.0f;
    ts().target[0] = 3.0f;
    GuestPtr<framework::Matrix44> proj(Alloc(64)), view(Alloc(64));
    BuildSceneBoxShadowMatrices(s, proj, view);
    Mat p = Read(proj);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[5], 1.0f);
    EXPECT_EQ(p[10], 1.0f);
    EXPECT_EQ(p[12], 0.0f);
    EXPECT_EQ(p[15], 1.0f);
    // The light sits one direction vector before the look-at point.
    GuestPtr<framework::Float4> eye = PlaceVec(3, 1, 0, 1);
    TransformPointInPlace(eye.Address(), view);
    EXPECT_NEAR(eye->x, 0.0f, 1e-6f);
    EXPECT_NEAR(eye->z, 0.0f, 1e-6f);
}

TEST_F(RenderMathTest, RenderQuaternion) {
    GuestAddress out = Alloc(16);
    Store32(out + 12, 0x1234);
    RenderQuatRotateVec3(out, V3(1, 2, 3), PlaceVec(0, 0, 0, 1));
    EXPECT_EQ(ReadVec(out)[2], 3.0f);
    EXPECT_EQ(Load32(out + 12), 0x1234u);
    RenderQuatRotateVec3(out, V3(1, 0, 0), PlaceVec(0, 1, 0, 0));  // half turn about y
    EXPECT_NEAR(LoadFloat(out), -1.0f, 1e-6f);

    GuestPtr<framework::Float4> q(Alloc(16));
    RenderQuatFromAxisAngle(q, V3(0, 0, 0), 1.0f);
    EXPECT_EQ(ReadVec(q.Address()), (Vec{0, 0, 0, static_cast<float>(std::cos(0.5))}));
    RenderQuatFromAxisAngle(q, V3(0, 5, 0), std::numbers::pi_v<float>);
    EXPECT_NEAR(q->y, 1.0f, 1e-6f);
    EXPECT_NEAR(q->w, 0.0f, 1e-6f);
}

TEST_F(RenderMathTest, SphereAgainstBox) {
    GuestAddress holder = Alloc(96);
    for (int k = 0; k < 3; ++k) {
        StoreFloat(holder + 64 + 4 * k, -1.0f);
        StoreFloat(holder + 80 + 4 * k, 1.0f);
    }
    auto sphere = [&](float x, float r) {
        GuestAddress s = Alloc(20);
        StoreFloat(s, x);
        StoreFloat(s + 16, r);
        return s;
    };
    EXPECT_EQ(SphereTouchesBox(holder, sphere(0, -kContactTolerance / 2)), 1u);
    EXPECT_EQ(SphereTouchesBox(holder, sphere(3, 1.0f)), 0u);
    EXPECT_EQ(SphereTouchesBox(holder, sphere(3, 2.0f)), 1u);
    EXPECT_EQ(SphereTouchesBox(holder, sphere(3, 2.0f - 2 * kContactTolerance)), 0u);
}

TEST_F(RenderMathTest, AngleFromRatioAndCopy) {
    EXPECT_NEAR(AngleFromRatio(1.0f, 1.0f), 45.0f, 1e-4f);
    GuestPtr<framework::Matrix44> a = PlaceMat(kIdentity), b(Alloc(64));
    Mat44Copy(b, a);
    EXPECT_EQ(Read(b), kIdentity);
    GuestAddress out = Alloc(16);
    EXPECT_EQ(CopyNormalizeVec3(out, V3(0, 0, 2)).Address(), out);
    EXPECT_EQ(LoadFloat(out + 8), 1.0f);
}

}  // namespace
}  // namespace game::render::device_testing
