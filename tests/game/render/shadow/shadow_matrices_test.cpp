// The shadow-map matrices by mode, the light volume, the fits, the warps and
// the perspective distance, over a camera in the transform state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/render_math_native.h"
#include "game/render/shadow/shadow_matrices.h"
#include "game/render/shadow/shadow_matrices_native.h"
#include "standins/crt/heap.h"

namespace game::render::device_testing {
namespace {

using framework::native::Mat44;
using framework::native::Vec4;

class ShadowMatricesTest : public DeviceTest {
protected:
    ShadowMatricesTest() {
        // Distinct values for the constants the routines read.
        StoreFloat(kCornerAverageFactorAddress, 0.25f);
        StoreFloat(kBoxMinSeedAddress, 1.0e30f);
        StoreFloat(kBoxMaxSeedAddress, -1.0e30f);
        StoreFloat(kPointMergeDistanceAddress, 1.0e-3f);
        StoreFloat(kPerspectiveCosUpperAddress, 0.99f);
        StoreFloat(image::kPerspectiveCosLower, -0.98f);
        StoreFloat(kShadowTextureYScaleAddress, -0.5f);
        StoreFloat(image::kTrapezoidLeftSlopeSeed, -1.0e20f);
        StoreFloat(image::kTrapezoidRightSlopeSeed, 1.0e21f);
        StoreFloat(image::kElevationLimitUnit, static_cast<float>(M_PI / 180.0));
        StoreFloat(kVerticalLightAngleAddress, 10.0f);
        StoreFloat(kVerticalLightAngleUnitAddress, static_cast<float>(M_PI / 180.0));
        const uint8_t faces[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
        std::memcpy(HostPtr(image::kShadowFaceTable), faces, 24);
        setup_ = GuestPtr<ShadowMapSetup>(platform::OperatorNew(sizeof(ShadowMapSetup)));
        ConstructShadowMapSetup(setup_);
        w()->shadowSetup = setup_;
        ShadowMapSetup& s = *setup_;
        s.elevationLimit = 60.0f;
        s.lightIndex = -1;
        s.lightDirection[0] = 0.3f;
        s.lightDirection[1] = -0.9f;
        s.lightDirection[2] = 0.2f;
        s.nearDistance = 1.0f;
        for (int k = 0; k < 3; ++k) {
            s.boxMin[k] = -20.0f;
            s.boxMax[k] = 20.0f;
        }
        s.shadowDistance = 30.0f;
        s.focusFraction = 0.5f;
        s.depthNear = 1.0f;
        s.depthFar = 80.0f;
        s.keepSavedPoints = 1;
        s.snapToTexels = 0;
        // A camera at (0, 5, 20) looking at the origin, 1 .. 100.
        SetCamera({0, 5, 20, 1}, {0, 0, 0, 1});
    }
    ~ShadowMatricesTest() override { DestroyShadowMapSetup(setup_); }

    void SetCamera(Vec4 eye, Vec4 target) {
        Vec4 up{0, 1, 0, 0};
        Store(ts().slots[1], native::LookAt(eye, target, up, true));
        Store(ts().slots[2], native::PerspectiveFovRH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f));
        ts().changeWord = 0;
        for (int k = 0; k < 3; ++k) {
            ts().eye[k] = eye[k];
            ts().target[k] = target[k];
        }
        ts().nearZ = 1.0f;
    }
    static void Store(framework::Matrix44& r, const Mat44& m) { framework::native::Store(r, m); }
    static Mat44 M(const framework::Matrix44& r) { return framework::native::Load(r); }
    static bool AllFinite(const Mat44& m) {
        for (auto& row : m.m)
            for (float e : row)
                if (!std::isfinite(e)) return false;
        return true;
    }
    Vec4 Light() const { return {setup_->lightDirection[0], setup_->lightDirection[1], setup_->lightDirection[2], 0}; }

    GuestPtr<ShadowMapSetup> setup_;
};

// Every mode: +320 = +256 x the texture bias, and +416 keeps its direction.
TEST_F(ShadowMatricesTest, EveryModeGivesTheTextureMatrixOfItsViewProjection) {
    for (uint32_t mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        setup_->shadowMode = mode;
        for (int i = 0; i < 16; ++i) setup_->lightViewProjection.m[i / 4][i % 4] = static_cast<float>(i + 1);
        ComputeShadowMatrices(setup_);
        Mat44 vp = M(setup_->lightViewProjection);
        Mat44 expected = native::ShadowTextureMatrix(vp);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(M(setup_->shadowTextureMatrix).m[i / 4][i % 4], expected.m[i / 4][i % 4]);
        EXPECT_EQ(Light().x, 0.3f);
        EXPECT_EQ(Light().y, -0.9f);
        if (mode >= 5) {
            EXPECT_EQ(vp.m[0][0], 1.0f);  // kept
        } else {
            EXPECT_TRUE(AllFinite(vp));
            // The world origin, inside the covered region, lands in the map.
            Vec4 o = native::TransformVec4(Vec4{0, 0, 0, 1}, vp);
            EXPECT_LE(std::fabs(o.x / o.w), 1.0001f);
            EXPECT_LE(std::fabs(o.y / o.w), 1.0001f);
        }
    }
}

TEST_F(ShadowMatricesTest, ModeTwoWithItsTestPointVisibleIsModeThree) {
    // A light straight from the camera's side: the test point in front of it
    // is in view.
    setup_->lightDirection[0] = 0.0f;
    setup_->lightDirection[1] = -0.2f;
    setup_->lightDirection[2] = -0.98f;
    setup_->elevationLimit = 89.0f;
    setup_->shadowMode = 3;
    ComputeShadowMatrices(setup_);
    Mat44 three = M(setup_->lightViewProjection);
    setup_->shadowMode = 2;
    ComputeShadowMatrices(setup_);
    Mat44 two = M(setup_->lightViewProjection);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(two.m[i / 4][i % 4], three.m[i / 4][i % 4]) << i;
}

TEST_F(ShadowMatricesTest, TheElevationLimitAtAndPastTheta) {
    struct Case {
        float angle;  // from straight down, degrees
        bool turned;
    } cases[] = {{30.0f, false}, {59.0f, false}, {75.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        float a = c.angle * static_cast<float>(M_PI / 180.0);
        Vec4 l{std::sin(a) * 0.6f, -std::cos(a), std::sin(a) * 0.8f, 0};
        setup_->lightDirection[0] = l.x;
        setup_->lightDirection[1] = l.y;
        setup_->lightDirection[2] = l.z;
        setup_->shadowMode = 0;
        ComputeShadowMatrices(setup_);
        // Mode 0's light view looks along the limited direction: its z column.
        Mat44 v = M(setup_->lightView);
        Vec4 along{v.m[0][2], v.m[1][2], v.m[2][2], 0};
        if (c.turned) {
            EXPECT_NEAR(-along.y, std::cos(60.0f * static_cast<float>(M_PI / 180.0)), 1e-5f);
            EXPECT_NEAR(along.x / along.z, 0.75f, 1e-4f);  // same compass direction
        } else {
            EXPECT_NEAR(along.y, l.y, 1e-5f);
        }
        EXPECT_EQ(Light().y, l.y);  // +416 back as chosen
    }
}

TEST_F(ShadowMatricesTest, TheLightIndexSelectsALightOrKeepsTheRecordsDirection) {
    GuestPtr<DeviceLight> light = GetSlotRecord(w(), 1);
    light->direction[0] = 0.0f;
    light->direction[1] = -1.0f;
    light->direction[2] = 0.0f;
    setup_->lightIndex = 1;
    setup_->shadowMode = 7;
    ComputeShadowMatrices(setup_);
    EXPECT_EQ(Light().y, -1.0f);
    EXPECT_EQ(Light().x, 0.0f);
    setup_->lightIndex = -1;
    setup_->lightDirection[0] = 0.5f;
    ComputeShadowMatrices(setup_);
    EXPECT_EQ(Light().x, 0.5f);
}

TEST_F(ShadowMatricesTest, TheDepthColumnOfTheFixedLightModesIsTheUnwarpedOne) {
    Mat44 vp[2];
    for (uint32_t mode : {2u, 3u}) {
        setup_->shadowMode = mode;
        ComputeShadowMatrices(setup_);
        vp[mode - 2] = M(setup_->lightViewProjection);
    }
    bool warped = false;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vp[0].m[i][2], vp[1].m[i][2]) << i;
        warped = warped || vp[0].m[i][0] != vp[1].m[i][0];
    }
    EXPECT_TRUE(warped);  // the test point was out of view: mode 2 warped
}

// The matrices are computed every frame of a match: a fresh record has room
// for every list they fill, so no mode takes from the heap, however many
// points the light volume covers.
TEST_F(ShadowMatricesTest, EveryModeComputesWithoutTakingFromTheHeap) {
    const uint64_t before = crt::HeapAllocationCount();
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 1u}) {
        setup_->shadowMode = mode;
        for (const Vec4& eye : {Vec4{0, 5, 20, 1}, Vec4{3, 40, 2, 1}, Vec4{-15, 1, -15, 1}}) {
            SetCamera(eye, {0, 0, 0, 1});
            ComputeShadowMatrices(setup_);
        }
    }
    EXPECT_GT(ShadowPointCount(GuestAddressOf(&setup_->savedPoints)), 0u);
    EXPECT_EQ(crt::HeapAllocationCount(), before);
}

TEST_F(ShadowMatricesTest, TheLightVolumeCoversTheClippedFrustumAndExtendsIt) {
    setup_->shadowMode = 0;
    BuildLightVolumePoints(setup_);
    uint32_t covered = ShadowPointCount(GuestAddressOf(&setup_->points));
    uint32_t saved = ShadowPointCount(GuestAddressOf(&setup_->savedPoints));
    EXPECT_GT(saved, 0u);
    EXPECT_GT(covered, saved);  // extended toward the light
    for (uint32_t i = 0; i < saved; ++i) {
        GuestPtr<ShadowPoint> p = setup_->savedPoints.first + i;
        for (float v : {float(p->x), float(p->y), float(p->z)}) EXPECT_LE(std::fabs(v), 20.0001f);
        for (uint32_t j = 0; j < i; ++j) {
            GuestPtr<ShadowPoint> q = setup_->savedPoints.first + j;
            float d = std::hypot(p->x - q->x, p->y - q->y, p->z - q->z);
            EXPECT_GE(d, 1.0e-3f);
        }
    }
    // Modes 2 and 3 change only the corners.
    setup_->shadowMode = 3;
    float x0 = setup_->points.first->x;
    SetCamera({1, 6, 22, 1}, {0, 0, 0, 1});
    BuildLightVolumePoints(setup_);
    EXPECT_EQ(ShadowPointCount(GuestAddressOf(&setup_->points)), covered);
    EXPECT_EQ(float(setup_->points.first->x), x0);

    // A frustum that misses the box: its eight stored corners, not extended.
    setup_->shadowMode = 0;
    setup_->boxMin[0] = 5.0f;  // clips at x = -5 but the fallback uses 5
    for (int k = 0; k < 3; ++k) setup_->boxMax[k] = 1.0f;
    setup_->boxMin[1] = -1.0f;
    setup_->boxMin[2] = -1.0f;
    SetCamera({0, 50, 90, 1}, {0, 50, 200, 1});
    BuildLightVolumePoints(setup_);
    ASSERT_EQ(ShadowPointCount(GuestAddressOf(&setup_->points)), 8u);
    EXPECT_EQ(float(setup_->points.first->x), 5.0f);
}

// Before the first view is set up its transforms are zero: the corners stay
// finite (the two compilers' NaNs differ in sign, so the builds would part),
// and the volume is not fitted.
TEST_F(ShadowMatricesTest, ZeroTransformsLeaveTheCornersFinite) {
    setup_->shadowMode = 0;
    Store(ts().slots[1], Mat44{});
    Store(ts().slots[2], Mat44{});
    BuildLightVolumePoints(setup_);
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = framework::native::Load(setup_->frustumCorners[i]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], 0.0f) << i << "," << k;
    }
    ComputeShadowMatrices(setup_);
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = framework::native::Load(setup_->frustumCorners[i]);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(c[k])) << i << "," << k;
    }
}

TEST_F(ShadowMatricesTest, ClippingAndExtension) {
    Vec4 planes[6];
    float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    native::BoxPlanes(lo, hi, planes);
    // A square reaching past x = 1 is cut there; one wholly outside vanishes.
    Vec4 sq[10] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0.5f, 0, 0}, {0, 0.5f, 0, 0}};
    uint32_t n = 4;
    native::ClipPolygon(sq, n, 10, planes);
    ASSERT_EQ(n, 4u);
    float maxX = 0;
    for (uint32_t i = 0; i < n; ++i) maxX = std::max(maxX, sq[i].x);
    EXPECT_FLOAT_EQ(maxX, 1.0f);
    Vec4 out[10] = {{3, 0, 0, 0}, {4, 0, 0, 0}, {4, 1, 0, 0}};
    n = 3;
    native::ClipPolygon(out, n, 10, planes);
    EXPECT_EQ(n, 0u);
    // Rays: one leaves through y = 1; one on a plane facing the light gets
    // none; a direction parallel to faces skips them.
    Vec4 pts[4] = {{0, 0, 0, 0}, {0, 1, 0, 0}};
    EXPECT_EQ(native::ExtendTowardLight(pts, 2, 4, planes, Vec4{0, 1, 0, 0}), 3u);
    EXPECT_FLOAT_EQ(pts[2].y, 1.0f);
}

// The light volume's two geometry routines and the two helpers of the
// projections, each reached by address on lists of the record's own kind.
class ShadowGeometryTest : public ShadowMatricesTest {
protected:
    GuestPtr<ShadowPointList> List(std::initializer_list<Vec4> points) {
        GuestPtr<ShadowPointList> list(Alloc(sizeof(ShadowPointList)));
        lists_.push_back(list);
        ShadowPointListReserve(list, 10);
        GuestPtr<ShadowPoint> p(Alloc(sizeof(ShadowPoint)));
        for (const Vec4& v : points) {
            p->x = v.x, p->y = v.y, p->z = v.z;
            ShadowPointListAppend(list, p);
        }
        return list;
    }
    std::vector<Vec4> Points(GuestPtr<ShadowPointList> list) {
        std::vector<Vec4> out;
        for (uint32_t i = 0; i < ShadowPointCount(list); ++i) {
            GuestPtr<ShadowPoint> p = list->first + i;
            out.push_back({p->x, p->y, p->z, 0});
        }
        return out;
    }
    // The box [-1, 1]^3: a point is inside a plane (nx, ny, nz, d) when n.p - d <= 0.
    GuestAddress UnitBoxPlanes() {
        const float planes[6][4] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                    {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
        const GuestAddress at = Alloc(96, 16);
        for (uint32_t i = 0; i < 24; ++i) StoreFloat(at + 4 * i, planes[i / 4][i % 4]);
        return at;
    }
    static void ExpectPoints(const std::vector<Vec4>& got, const std::vector<Vec4>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6f) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6f) << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-6f) << i;
        }
    }
    ~ShadowGeometryTest() override {
        for (GuestPtr<ShadowPointList> l : lists_) ShadowPointListRelease(l);
    }
    std::vector<GuestPtr<ShadowPointList>> lists_;
};

TEST_F(ShadowGeometryTest, PolygonsAreClippedToTheSixPlanesInPlace) {
    const GuestAddress planes = UnitBoxPlanes();
    struct Case {
        const char* name;
        std::vector<Vec4> in, out;
    } cases[] = {
        {"inside",
         {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0.5f, 0, 0}},
         {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0.5f, 0, 0}}},
        {"past x = 1",
         {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0.5f, 0, 0}, {0, 0.5f, 0, 0}},
         {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0.5f, 0, 0}, {0, 0.5f, 0, 0}}},
        {"wholly outside", {{3, 0, 0, 0}, {4, 0, 0, 0}, {4, 1, 0, 0}}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<ShadowPointList> polygon = List({});
        GuestPtr<ShadowPoint> p(Alloc(sizeof(ShadowPoint)));
        for (const Vec4& v : c.in) p->x = v.x, p->y = v.y, p->z = v.z, ShadowPointListAppend(polygon, p);
        CallGuest<void>(GUEST_ADDRESS_OF(ClipPolygonByPlanes), setup_, polygon, planes);
        ExpectPoints(Points(polygon), c.out);
    }
}

TEST_F(ShadowGeometryTest, PointsGainWhereTheirRayLeavesTheBox) {
    const GuestAddress planes = UnitBoxPlanes();
    GuestPtr<Float4> direction(Alloc(16));
    struct Case {
        const char* name;
        std::vector<Vec4> points;
        Vec4 direction;
        std::vector<Vec4> after;
    } cases[] = {
        {"straight up", {{0, 0, 0, 0}}, {0, 1, 0, 0}, {{0, 0, 0, 0}, {0, 1, 0, 0}}},
        {"the nearer face", {{0, 0, 0, 0}}, {0.6f, 0.8f, 0, 0}, {{0, 0, 0, 0}, {0.75f, 1, 0, 0}}},
        {"a point on the face it would leave by",
         {{0, 1, 0, 0}, {0, 0, 0.5f, 0}},
         {0, 1, 0, 0},
         {{0, 1, 0, 0}, {0, 0, 0.5f, 0}, {0, 1, 0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<ShadowPointList> points = List({});
        GuestPtr<ShadowPoint> p(Alloc(sizeof(ShadowPoint)));
        for (const Vec4& v : c.points) p->x = v.x, p->y = v.y, p->z = v.z, ShadowPointListAppend(points, p);
        StoreFloat(direction.Address(), c.direction.x);
        StoreFloat(direction.Address() + 4, c.direction.y);
        StoreFloat(direction.Address() + 8, c.direction.z);
        CallGuest<void>(GUEST_ADDRESS_OF(ExtendPointsTowardLight), setup_, points, planes, direction);
        ExpectPoints(Points(points), c.after);
    }
}

TEST_F(ShadowGeometryTest, TheAverageDirectionFromTheEyeIsNormalised) {
    setup_->cameraEye[0] = 1.0f, setup_->cameraEye[1] = 2.0f, setup_->cameraEye[2] = 3.0f;
    GuestAddress out = Alloc(16);
    GuestPtr<ShadowPointList> points = List({{4, 2, 3, 0}, {1, 6, 3, 0}});  // (3, 0, 0) + (0, 4, 0)
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(AverageDirectionToPoints), out, setup_, points), out);
    EXPECT_NEAR(LoadFloat(out), 0.6f, 1e-6f);
    EXPECT_NEAR(LoadFloat(out + 4), 0.8f, 1e-6f);
    EXPECT_NEAR(LoadFloat(out + 8), 0.0f, 1e-6f);
    // No points: the zero vector.
    CallGuest<GuestAddress>(GUEST_ADDRESS_OF(AverageDirectionToPoints), out, setup_, List({}));
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(LoadFloat(out + 4 * k), 0.0f) << k;
}

// The view direction carried into light space: (p + U) x M - p x M with y 0.0,
// whatever the matrix does to y, and w left as it was.
TEST_F(ShadowGeometryTest, TheViewDirectionInTheLightPlaneDropsItsHeight) {
    setup_->cameraDirection[0] = 1.0f, setup_->cameraDirection[1] = 2.0f, setup_->cameraDirection[2] = 3.0f;
    GuestPtr<ShadowPointList> saved(GuestAddressOf(&setup_->savedPoints));
    ShadowPointListClear(saved);
    GuestPtr<ShadowPoint> p(Alloc(sizeof(ShadowPoint)));
    p->x = 2, p->y = -1, p->z = 5;
    ShadowPointListAppend(saved, p);
    // (x, y, z) -> (z + 5, y + 6, 7 - x).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};
    GuestPtr<Matrix44> matrix(Alloc(64, 16));
    for (uint32_t i = 0; i < 16; ++i) StoreFloat(matrix.Address() + 4 * i, m[i]);
    const GuestAddress out = Alloc(16);
    StoreFloat(out + 12, 9.0f);
    EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(ViewDirectionInLightPlane), out, setup_, matrix), out);
    EXPECT_NEAR(LoadFloat(out), 3.0f, 1e-5f);
    EXPECT_EQ(LoadFloat(out + 4), 0.0f);
    EXPECT_NEAR(LoadFloat(out + 8), -1.0f, 1e-5f);
    EXPECT_EQ(LoadFloat(out + 12), 9.0f);
}

TEST_F(ShadowMatricesTest, PerspectiveFallsBackToUniformOutsideTheCosineLimits) {
    setup_->shadowMode = 1;
    BuildLightVolumePoints(setup_);
    ShadowMapSetup& s = *setup_;
    s.cameraDirection[0] = 0.0f;
    s.cameraDirection[1] = -1.0f;
    s.cameraDirection[2] = 0.0f;
    s.lightDirection[0] = 0.0f;
    s.lightDirection[1] = -1.0f;
    s.lightDirection[2] = 0.0f;
    GuestPtr<framework::Matrix44> p(Alloc(64)), v(Alloc(64)), up(Alloc(64)), uv(Alloc(64));
    GuestPtr<ShadowPointList> pts(GuestAddressOf(&s.points));
    s.cameraDirection[2] = 0.001f;
    BuildPerspectiveShadowMatrices(setup_, p, v, pts);
    BuildUniformShadowMatrices(setup_, up, uv, pts);
    EXPECT_EQ(Read(p), Read(up));
    EXPECT_EQ(Read(v), Read(uv));
}

// The light volume clips and extends through the record's lists and mode 1
// asks the distance's helpers through the record: the same points, distance
// and matrices as the same work on host arrays, for cameras round the box.
TEST_F(ShadowMatricesTest, TheListsGiveWhatTheHostArraysGive) {
    ShadowMapSetup& s = *setup_;
    s.shadowMode = 1;
    for (const Vec4& eye : {Vec4{0, 5, 20, 1}, Vec4{12, 9, -6, 1}, Vec4{-3, 30, 4, 1}, Vec4{40, 2, 40, 1}}) {
        SCOPED_TRACE(eye.x);
        SetCamera(eye, {0, 0, 0, 1});
        Vec4 direction = native::NormalizeGuarded(Vec4{-eye.x, -eye.y, -eye.z, 0});
        for (int k = 0; k < 3; ++k) {
            s.cameraEye[k] = eye[k];
            s.cameraDirection[k] = direction[k];
        }
        s.perspectiveNear = 3.0f;

        native::LightVolumeInputs in;
        in.view = M(ts().slots[1]);
        in.projection = M(ts().slots[2]);
        in.mode = 1;
        in.shadowDistance = s.shadowDistance;
        for (int k = 0; k < 3; ++k) {
            in.boxMin[k] = s.boxMin[k];
            in.boxMax[k] = s.boxMax[k];
        }
        in.light = Vec4{s.lightDirection[0], s.lightDirection[1], s.lightDirection[2], 0};
        std::memcpy(in.faceTable, HostPtr(image::kShadowFaceTable), 24);
        native::LightVolume volume;
        native::BuildLightVolume(in, volume);
        native::ProjectionInputs p;
        p.eye = Vec4{eye.x, eye.y, eye.z, 0};
        p.viewDirection = direction;
        p.light = in.light;
        p.nearDistance = s.nearDistance;
        p.averageDirection = false;
        p.computedNear = true;
        p.cameraView = in.view;
        float near = s.perspectiveNear;
        Mat44 projection, view;
        native::PerspectiveMatrices(p, native::PointView{volume.points, nullptr, volume.count},
                                    native::PointView{volume.points, nullptr, volume.unextended}, projection, view,
                                    near);

        BuildLightVolumePoints(setup_);
        GuestPtr<ShadowPointList> points(GuestAddressOf(&s.points));
        ASSERT_EQ(ShadowPointCount(points), volume.count);
        ASSERT_EQ(ShadowPointCount(GuestAddressOf(&s.savedPoints)), volume.unextended);
        for (uint32_t i = 0; i < volume.count; ++i) {
            GuestPtr<ShadowPoint> q = s.points.first + i;
            EXPECT_EQ(float(q->x), volume.points[i].x) << i;
            EXPECT_EQ(float(q->y), volume.points[i].y) << i;
            EXPECT_EQ(float(q->z), volume.points[i].z) << i;
        }
        GuestPtr<framework::Matrix44> gp(Alloc(64)), gv(Alloc(64));
        BuildPerspectiveShadowMatrices(setup_, gp, gv, points);
        EXPECT_EQ(float(s.perspectiveNear), near);
        GuestPtr<framework::Matrix44> hp(Alloc(64)), hv(Alloc(64));
        Store(*hp, projection);
        Store(*hv, view);
        EXPECT_EQ(Read(gp), Read(hp));
        EXPECT_EQ(Read(gv), Read(hv));
    }
}

TEST_F(ShadowMatricesTest, PerspectiveKeepsEveryPointBetweenNearAndFar) {
    setup_->shadowMode = 1;
    ComputeShadowMatrices(setup_);
    EXPECT_TRUE(std::isfinite(setup_->perspectiveNear));
    Mat44 vp = M(setup_->lightViewProjection);
    EXPECT_TRUE(AllFinite(vp));
    for (uint32_t i = 0; i < ShadowPointCount(GuestAddressOf(&setup_->points)); ++i) {
        GuestPtr<ShadowPoint> q = setup_->points.first + i;
        Vec4 c = native::TransformVec4(Vec4{q->x, q->y, q->z, 1}, vp);
        EXPECT_LE(std::fabs(c.x / c.w), 1.001f);
        EXPECT_LE(std::fabs(c.y / c.w), 1.001f);
        EXPECT_GE(c.z / c.w, -0.001f);
        EXPECT_LE(c.z / c.w, 1.001f);
    }
}

TEST_F(ShadowMatricesTest, ThePerspectiveDistanceKeepsItsValueWithoutABody) {
    setup_->perspectiveNear = 7.0f;
    ShadowPointListClear(GuestAddressOf(&setup_->savedPoints));
    Vec3Ptr r = ComputePerspectiveShadowDistance(setup_);
    EXPECT_EQ(r.Address(), setup_.Address() + 676);
    EXPECT_EQ(setup_->perspectiveNear, 7.0f);
    // With a body it computes a finite distance.
    setup_->shadowMode = 0;
    BuildLightVolumePoints(setup_);
    Vec4 d = native::NormalizeGuarded(Vec4{0, -5, -20, 0});
    for (int k = 0; k < 3; ++k) setup_->cameraDirection[k] = d[k];
    for (int k = 0; k < 3; ++k) setup_->cameraEye[k] = std::array<float, 3>{0, 5, 20}[k];
    ComputePerspectiveShadowDistance(setup_);
    EXPECT_TRUE(std::isfinite(setup_->perspectiveNear));
    EXPECT_NE(setup_->perspectiveNear, 7.0f);
    // The largest view-z point is the first when every point is in front.
    GuestPtr<framework::Float4> out = PlaceVec(9, 9, 9, 4);
    FindLargestViewZPoint(Vec3Ptr(out.Address()), setup_);
    EXPECT_EQ(out->w, 4.0f);
    EXPECT_EQ(out->x, setup_->savedPoints.first->x);
}

TEST_F(ShadowMatricesTest, TheOrthoFitWithACentredFarEdgeKeepsTheViewUnturned) {
    // Corners 6 and 7 at the far centre: no direction, the view is only moved.
    for (int i = 0; i < 8; ++i) setup_->frustumCorners[i] = framework::Float4{float(i % 2), float(i / 4), 1.0f, 1.0f};
    setup_->frustumCorners[6] = framework::Float4{0.5f, 1.0f, 1.0f, 1.0f};
    setup_->frustumCorners[7] = framework::Float4{0.5f, 1.0f, 1.0f, 1.0f};
    setup_->frustumCorners[4] = framework::Float4{0.5f, 1.0f, 1.0f, 1.0f};
    setup_->frustumCorners[5] = framework::Float4{0.5f, 1.0f, 1.0f, 1.0f};
    GuestPtr<framework::Matrix44> p = PlaceMat(kIdentity), v = PlaceMat(kIdentity);
    v->m[3][2] = 4.0f;
    FitShadowOrthoProjection(setup_, p, v);
    Mat m = Read(v);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[5], 1.0f);
    EXPECT_EQ(m[12], -0.5f);
    EXPECT_EQ(m[13], -1.0f);
    EXPECT_EQ(m[14], 4.0f);  // the translation's z stays
    EXPECT_TRUE(AllFinite(framework::native::Load(*p)));
}

TEST_F(ShadowMatricesTest, TheTrapezoidEndsAtOneAndKeepsTheDepthColumn) {
    setup_->shadowMode = 2;
    BuildLightVolumePoints(setup_);
    Vec4 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = framework::native::Load(setup_->frustumCorners[i]);
    Mat44 view = native::LookAt(Vec4{0, 0, 0, 0}, Vec4{0, -1, 0.01f, 0}, Vec4{0, 0, 1, 0}, false);
    Mat44 warped = view;
    Vec4 a;
    ASSERT_TRUE(native::TrapezoidWarp(corners, 30.0f, 0.5f, M(ts().slots[1]), 1.0f, warped, &a));
    EXPECT_NEAR(a.y / a.w, 1.0f, 1e-5f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(warped.m[i][2], view.m[i][2]);
    // The second argument is not touched; a degenerate frustum leaves the
    // view and answers 0.
    GuestAddress untouched = Alloc(64);
    std::memset(HostPtr(untouched), 0x5A, 64);
    GuestPtr<framework::Matrix44> lv = PlaceMat(kIdentity);
    for (auto& c : setup_->frustumCorners) c = framework::Float4{1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_EQ(BuildTrapezoidShadowWarp(setup_, untouched, lv), 0u);
    EXPECT_EQ(Read(lv), kIdentity);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load8(untouched + i), 0x5A);
}

}  // namespace
}  // namespace game::render::device_testing
