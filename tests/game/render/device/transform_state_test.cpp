#include "game/render/device/transform_state.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "game/render/render_math.h"
#include "device_fixture.h"

namespace game::render::device_testing {
namespace {

class TransformStateTest : public DeviceTest {
protected:
    void SetCamera(Vec eye, Vec target, Vec up = {0, 1, 0, 0}) {
        for (int k = 0; k < 3; ++k) {
            ts().eye[k] = eye[k];
            ts().target[k] = target[k];
            ts().up[k] = up[k];
        }
    }
    void SetLens(float fov, float aspect, float nearZ, float farZ) {
        ts().fov = fov;
        ts().aspect = aspect;
        ts().nearZ = nearZ;
        ts().farZ = farZ;
    }
    Mat LookAtOfCamera() {
        GuestPtr<framework::Matrix44> m(Alloc(64));
        BuildLookAtRH(m, GuestAddressOf(ts().eye), GuestAddressOf(ts().target), GuestAddressOf(ts().up));
        return Read(m);
    }
    uint32_t cw() { return ts().changeWord; }
    void SetCw(uint32_t v) { ts().changeWord = v; }
    GuestAddress Sphere(float x, float y, float z, float r) {
        GuestAddress s = Alloc(20);
        StoreFloat(s, x);
        StoreFloat(s + 4, y);
        StoreFloat(s + 8, z);
        StoreFloat(s + 12, 1.0f);
        StoreFloat(s + 16, r);
        return s;
    }
};

TEST_F(TransformStateTest, FirstReadsBuildViewAndProjectionFromTheCamera) {
    SetCamera({1, 2, 3, 0}, {4, -1, 0.5f, 0});
    SetLens(60.0f, 1.5f, 0.5f, 100.0f);
    Mat view = LookAtOfCamera();
    EXPECT_EQ(Read(GetTransformMatrix(w(), 1)), view);
    GuestPtr<framework::Matrix44> proj(Alloc(64));
    BuildPerspectiveFovRH(proj, 60.0f, 1.5f, 0.5f, 100.0f);
    EXPECT_EQ(Read(GetTransformMatrix(w(), 2)), Read(proj));
    EXPECT_EQ(cw() & (kViewStale | kProjectionStale), 0u);
    EXPECT_EQ(sp()->viewChanged, 1);
    EXPECT_EQ(sp()->projectionChanged, 1);
    EXPECT_EQ(sp()->viewProjChanged, 1);
}

TEST_F(TransformStateTest, AViewChangeRebuildsOnceOnTheNextRead) {
    SetCw(0);
    SetViewEye(w(), PlaceVec(0, 0, 5));
    EXPECT_EQ(cw(), kViewStale | kFrustumStale | kCameraFacingStale);
    GetTransformMatrix(w(), 1);
    ts().slots[1].m[0][0] = 42.0f;  // a second read must not rebuild
    ClearChangeBytes();
    EXPECT_EQ(GetTransformMatrix(w(), 1)->m[0][0], 42.0f);
    EXPECT_EQ(sp()->viewChanged, 0);
    EXPECT_EQ(cw(), kFrustumStale | kCameraFacingStale);
}

TEST_F(TransformStateTest, ASetViewMatrixHoldsUntilTheCameraChanges) {
    SetCamera({0, 0, 5, 0}, {0, 0, 0, 0});
    SetViewEye(w(), PlaceVec(0, 0, 5));
    Mat m = kIdentity;
    m[12] = 9.0f;
    SetTransformMatrix(w(), 1, PlaceMat(m));
    EXPECT_EQ(cw() & (kViewStale | kFrustumStale | kCameraFacingStale), kFrustumStale | kCameraFacingStale);
    EXPECT_EQ(Read(GetTransformMatrix(w(), 1)), m);
    SetViewTarget(w(), PlaceVec(1, 0, 0));
    EXPECT_EQ(Read(GetTransformMatrix(w(), 1)), LookAtOfCamera());
}

TEST_F(TransformStateTest, IdentityPinsAndHandsBackTheProjection) {
    SetLens(60.0f, 1.5f, 0.5f, 100.0f);
    SetCw(0);
    SetTransformIdentity(w(), 2, 1);
    EXPECT_EQ(ts().identity[2], 1);
    EXPECT_EQ(Read(ts().slots[2]), kIdentity);
    EXPECT_EQ(cw() & kProjectionStale, 0u);
    SetProjectionFov(w(), 45.0f);
    EXPECT_EQ(cw() & (kProjectionStale | kFrustumStale), kProjectionStale | kFrustumStale);
    EXPECT_EQ(ts().identity[2], 1);  // still until the rebuild
    EXPECT_NE(Read(GetTransformMatrix(w(), 2)), kIdentity);
    EXPECT_EQ(ts().identity[2], 0);

    SetTransformIdentity(w(), 2, 1);
    SetProjectionNearFar(w(), (uint64_t{std::bit_cast<uint32_t>(1.0f)} << 32) | std::bit_cast<uint32_t>(50.0f));
    EXPECT_EQ(ts().identity[2], 0);  // cleared at once
    EXPECT_EQ(ts().nearZ, 1.0f);
    EXPECT_EQ(ts().farZ, 50.0f);
}

TEST_F(TransformStateTest, IdentityWithTheStoredFlagChangesNothing) {
    SetTransformIdentity(w(), 1, 1);
    Mat before = Read(ts().slots[1]);
    ClearChangeBytes();
    SetCw(0x1);
    SetTransformIdentity(w(), 1, 0x101);  // low byte 1, as stored
    EXPECT_EQ(cw(), 0x1u);
    EXPECT_EQ(sp()->viewChanged, 0);
    // A zero flag hands the slot back to the camera without touching it.
    ts().slots[1].m[3][0] = 7.0f;
    SetTransformIdentity(w(), 1, 0);
    EXPECT_EQ(ts().slots[1].m[3][0], 7.0f);
    EXPECT_EQ(cw() & kViewStale, kViewStale);
    EXPECT_EQ(sp()->viewChanged, 1);
    (void)before;
}

TEST_F(TransformStateTest, SlotsWithoutCameraSetNoMarksAndNeverRebuild) {
    struct Case {
        uint32_t slot;
        uint8_t screenChanged;
    };
    for (Case c : {Case{0, 0}, Case{3, 1}, Case{4, 0}, Case{5, 0}, Case{6, 0}}) {
        SCOPED_TRACE(c.slot);
        SetCw(0xFFFFFFFF);
        ClearChangeBytes();
        Mat m = kIdentity;
        m[5] = 3.0f;
        SetTransformMatrix(w(), c.slot, PlaceMat(m));
        EXPECT_EQ(cw(), 0xFFFFFFFFu);
        EXPECT_EQ(sp()->screenChanged, c.screenChanged);
        EXPECT_EQ(sp()->viewChanged + sp()->projectionChanged + sp()->viewProjChanged, 0);
        EXPECT_EQ(Read(GetTransformMatrix(w(), c.slot)), m);
        EXPECT_EQ(cw(), 0xFFFFFFFFu);
    }
    // The screen slot pinned to the identity marks the screen group.
    ClearChangeBytes();
    SetTransformIdentity(w(), 3, 1);
    EXPECT_EQ(sp()->screenChanged, 1);
    EXPECT_EQ(Read(ts().slots[3]), kIdentity);
    // A slot past the last is refused, the identity flags after the slots kept.
    SetTransformMatrix(w(), 7, PlaceMat(kIdentity));
    EXPECT_EQ(ts().identity[0], 0);
}

// ---- camera- and light-facing matrices --------------------------------------------------

TEST_F(TransformStateTest, CameraYawFollowsTheHorizontalDirection) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float x, z;
        uint32_t mode;
        bool identity;
        float angle;
    };
    const Case cases[] = {
        {1, 0, 0, false, -kFacingYawOffset},
        {1, 1, 0, false, -pi / 4 - kFacingYawOffset},
        {-1, 1, 0, false, kFacingYawOffset + pi / 4},
        {1, -2, 0, false, std::atan(2.0f) - kFacingYawOffset},
        {0, 1, 0, true, 0},
        {0, 0, 0, true, 0},
        // Mode 2 takes eye minus target: the opposite branch for the same camera.
        {1, 0, 2, false, kFacingYawOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.z << " mode " << c.mode);
        SetCamera({0, 0, 0, 0}, {c.x, 0.5f, c.z, 0}, {0, 1, 0, 0});
        w()->renderMode = c.mode;
        SetCw(kCameraFacingStale | kViewStale);
        Mat yaw = Read(GetCameraYawMatrix(w()));
        EXPECT_EQ(cw(), 0u);
        if (c.identity) {
            EXPECT_EQ(yaw, kIdentity);
        } else {
            EXPECT_NEAR(yaw[0], std::cos(c.angle), 1e-6f);
            EXPECT_NEAR(yaw[2], -std::sin(c.angle), 1e-6f);
            EXPECT_NEAR(yaw[8], std::sin(c.angle), 1e-6f);
            EXPECT_EQ(yaw[5], 1.0f);
        }
    }
}

TEST_F(TransformStateTest, CameraFacingIsTheInverseViewRotation) {
    SetCamera({3, 1, 4, 0}, {0, 0, 0, 0});
    SetCw(kCameraFacingStale | kViewStale);
    Mat facing = Read(GetCameraFacingMatrix(w()));
    Mat view = Read(ts().slots[1]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(facing[4 * i + j], view[4 * j + i]);
    EXPECT_EQ(facing[12], 0.0f);
    EXPECT_EQ(facing[15], 1.0f);
    // Mode 2 flips the view's y row before the transpose.
    w()->renderMode = 2;
    SetCw(kCameraFacingStale);
    Mat flipped = Read(GetCameraFacingMatrix(w()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flipped[4 * i + 1], -view[4 + i]);
    // No camera change: the pair stays as it is.
    ts().cameraFacing.m[0][0] = 5.0f;
    GetCameraYawMatrix(w());
    EXPECT_EQ(ts().cameraFacing.m[0][0], 5.0f);
}

TEST_F(TransformStateTest, LightFacingLooksAlongTheShadowLightAndMovesByTheOffset) {
    w()->shadowSetup->lightIndex = 1;
    GuestPtr<DeviceLight> light = GetSlotRecord(w(), 1);
    light->direction[2] = 1.0f;
    light->position[0] = 2.0f;
    ts().lightFacingOffset = 0.0f;
    SetCw(kLightFacingStale);
    Mat facing = Read(GetLightFacingMatrix(w()));
    EXPECT_EQ(cw(), 0u);
    EXPECT_EQ(facing[12], 0.0f);
    EXPECT_EQ(facing[14], 0.0f);
    ts().lightFacingOffset = 2.0f;
    SetCw(kLightFacingStale);
    facing = Read(GetLightFacingMatrix(w()));
    EXPECT_EQ(facing[12], 0.0f);
    EXPECT_EQ(facing[14], 2.0f);
    EXPECT_EQ(facing[15], 1.0f);
    // Direction (0, 0, 1): x = 0, the yaw is the identity.
    EXPECT_EQ(Read(*GetLightYawMatrix(w())), kIdentity);
}

TEST_F(TransformStateTest, AShadowLightIndexOutsideTheRecordsReadsNone) {
    for (int32_t index : {-1, 18, 1000000}) {
        SCOPED_TRACE(index);
        w()->shadowSetup->lightIndex = index;
        ts().lightFacing.m[0][1] = 9.0f;
        SetCw(kLightFacingStale);
        EXPECT_EQ(Read(GetLightFacingMatrix(w())), kIdentity);
        EXPECT_EQ(Read(GetLightYawMatrix(w())), kIdentity);
    }
}

// ---- frustum planes and sphere visibility -----------------------------------------------

class FrustumTest : public TransformStateTest {
protected:
    FrustumTest() {
        SetCamera({5, 2, 3, 0}, {0, 0, 0, 0});
        SetLens(60.0f, 1.5f, 0.5f, 100.0f);
    }
    GuestAddress depth_ = Alloc(4);
    GuestAddress dist_ = Alloc(4);
};

TEST_F(FrustumTest, TheWorkedCamera) {
    StoreFloat(depth_, -7.0f);
    StoreFloat(dist_, -7.0f);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(0, 0, 0, 0.1f), depth_, dist_), 1u);
    EXPECT_NEAR(LoadFloat(depth_), (std::sqrt(38.0f) - 0.5f) / 99.5f, 1e-5f);
    EXPECT_NEAR(LoadFloat(depth_), 0.0569f, 1e-4f);
    EXPECT_NEAR(LoadFloat(dist_), 5.94f, 0.01f);
    EXPECT_EQ(cw() & (kFrustumStale | kViewStale), 0u);

    StoreFloat(depth_, -7.0f);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(0, 10, 0, 3.0f), depth_, dist_), 0u);  // above the top plane
    EXPECT_EQ(LoadFloat(depth_), -7.0f);

    StoreFloat(dist_, -7.0f);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(5, 2, 3, 0.1f), depth_, dist_), 0u);  // behind the near plane
    EXPECT_NE(LoadFloat(dist_), -7.0f);
    EXPECT_EQ(LoadFloat(depth_), -7.0f);

    EXPECT_EQ(TestSphereVisible(w(), Sphere(0, 0, 0, 0.1f), 0, 0), 1u);
}

TEST_F(FrustumTest, TestOffAnswersVisibleWithTheStoredDepthPlanes) {
    TestSphereVisible(w(), Sphere(0, 0, 0, 0.1f), 0, 0);  // builds the planes
    float built = 0.0f;
    {
        GuestAddress d = Alloc(4);
        TestSphereVisible(w(), Sphere(0, 0, 0, 0.1f), d, 0);
        built = LoadFloat(d);
    }
    w()->byteStates[kStateVisibilityTest] = 0;
    SetViewEye(w(), PlaceVec(50, 50, 50));  // planes now stale, not rebuilt
    EXPECT_EQ(TestSphereVisible(w(), Sphere(0, 1000, 0, 0.0f), 0, 0), 1u);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(0, 0, 0, 0.1f), depth_, dist_), 1u);
    EXPECT_EQ(LoadFloat(depth_), built);
    EXPECT_NE(cw() & kFrustumStale, 0u);
}

TEST_F(FrustumTest, ShadowPassTestsTheSceneBoxAndWritesNoOutput) {
    w()->renderMode = 1;
    GuestPtr<ShadowMapSetup> s = w()->shadowSetup;
    for (int k = 0; k < 3; ++k) {
        s->boxMin[k] = -1.0f;
        s->boxMax[k] = 1.0f;
    }
    StoreFloat(depth_, -7.0f);
    StoreFloat(dist_, -7.0f);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(5, 2, 3, 0.1f), depth_, dist_), 0u);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(1.5f, 0, 0, 0.6f), depth_, dist_), 1u);
    EXPECT_EQ(LoadFloat(depth_), -7.0f);
    EXPECT_EQ(LoadFloat(dist_), -7.0f);
}

TEST_F(FrustumTest, NearZeroGivesZeroSideNormals) {
    SetLens(60.0f, 1.5f, 0.0f, 100.0f);
    EXPECT_EQ(TestSphereVisible(w(), Sphere(-40, 70, 9, 0.0f), 0, dist_), 1u);
    EXPECT_EQ(LoadFloat(dist_), 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Read(ts().frustumSides)[i], 0.0f);
}

// Far equal to near (both 0 when the image gives neither): no division by
// zero, so the planes hold no infinity or NaN and every depth is 0.0, with
// the test on and with the stored planes of a test switched off.
TEST_F(FrustumTest, FarEqualToNearGivesDepthZeroNotANumber) {
    for (float at : {0.0f, 2.0f}) {
        SCOPED_TRACE(at);
        SetLens(60.0f, 1.5f, at, at);
        BuildFrustumPlanes(w());
        w()->byteStates[kStateVisibilityTest] = 1;
        StoreFloat(depth_, -7.0f);
        TestSphereVisible(w(), Sphere(0, 0, 0, 100.0f), depth_, 0);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(Read(ts().frustumDepth)[i])) << i;
        EXPECT_EQ(LoadFloat(depth_), 0.0f);
        w()->byteStates[kStateVisibilityTest] = 0;
        StoreFloat(depth_, -7.0f);
        EXPECT_EQ(TestSphereVisible(w(), Sphere(1, 2, 3, 0.1f), depth_, 0), 1u);
        EXPECT_EQ(LoadFloat(depth_), 0.0f);
    }
}

TEST_F(FrustumTest, RebuildCameraTransformsLeavesThePinnedProjectionAndTheChangeWord) {
    SetTransformIdentity(w(), 2, 1);
    SetCw(0x3F);
    RebuildCameraTransforms(w());
    EXPECT_EQ(Read(ts().slots[2]), kIdentity);
    EXPECT_EQ(Read(ts().slots[1]), LookAtOfCamera());
    EXPECT_EQ(cw(), 0x3Fu);
    EXPECT_EQ(sp()->projectionChanged, 1);
}

// ---- lights, fog and detail levels ------------------------------------------------------

TEST_F(TransformStateTest, LocalLightAttenuationAndCone) {
    SetCw(0);
    SetLocalLightFalloff(w(), 3, 0.25f);  // range 0: coefficients kept, the light marked
    GuestPtr<DeviceLight> r = GetSlotRecordAfterTwo(w(), 3);
    EXPECT_EQ(r->quadraticAttenuation, 0.0f);
    EXPECT_EQ(cw(), kLocalLightChanged);
    SetLocalLightRange(w(), 3, 10.0f);
    EXPECT_FLOAT_EQ(r->quadraticAttenuation, -0.0025f);
    EXPECT_FLOAT_EQ(r->linearAttenuation, -0.075f);
    EXPECT_EQ(GetLocalLightRange(w(), 3), 10.0f);
    EXPECT_EQ(GetLocalLightAttenuation(w(), 3), r.Address() + 64);
    EXPECT_EQ(GetLocalLightPosition(w(), 3), r.Address() + 32);
    SetLocalLightCone(w(), 3, 60.0f);
    EXPECT_NEAR(r->coneCosine, 0.8660254f, 1e-6f);
    SetLocalLightDirection(w(), 3, PlaceVec(0, 3, 4).Address());
    EXPECT_FLOAT_EQ(r->direction[1], 0.6f);
    SetLocalLightEnabled(w(), 3, 0x101);
    EXPECT_EQ(GetLocalLightEnabled(w(), 3), 1u);
    SetLocalLightEnabled(w(), 16, 1);  // past the last local light: refused
    EXPECT_EQ(GetLocalLightEnabled(w(), 16), 0u);
}

TEST_F(TransformStateTest, DirectionalLightsMarkTheShaderAndTheShadowLight) {
    w()->shadowSetup->lightIndex = 0;
    struct Case {
        uint32_t light;
        uint32_t bits;
    };
    for (Case c : {Case{0, kLightFacingStale}, Case{1, 0}}) {
        SCOPED_TRACE(c.light);
        SetCw(0);
        ClearChangeBytes();
        SetDirLightDirection(w(), c.light, PlaceVec(0, 0, -2).Address());
        EXPECT_EQ(cw(), c.bits);
        EXPECT_EQ(sp()->dirLightsChanged, 1);
        EXPECT_EQ(GetSlotRecord(w(), c.light)->direction[2], -1.0f);
        SetCw(0);
        ClearChangeBytes();
        SetDirLightPosition(w(), c.light, PlaceVec(1, 2, 3).Address());
        EXPECT_EQ(cw(), c.bits);
        EXPECT_EQ(sp()->dirLightsChanged, 0);
    }
    SetDirLightDirection(w(), 1, PlaceVec(0, 0, 0).Address());  // zero length: stored as zero
    EXPECT_EQ(GetSlotRecord(w(), 1)->direction[2], 0.0f);
    EXPECT_EQ(GetSlotRecordBody(w(), 1), GetSlotRecord(w(), 1).Address() + 16);
}

TEST_F(TransformStateTest, FogRangeRebuildsTheVectorOnlyWhenChanged) {
    GuestAddress same = Alloc(8);
    StoreFloat(same, ts().fogStart);
    StoreFloat(same + 4, ts().fogEnd);
    ClearChangeBytes();
    SetFogRange(w(), same);
    EXPECT_EQ(sp()->fogChanged, 0);
    GuestAddress range = Alloc(8);
    StoreFloat(range, 10.0f);
    StoreFloat(range + 4, 50.0f);
    SetFogRange(w(), range);
    EXPECT_EQ(sp()->fogChanged, 1);
    EXPECT_EQ(ReadVec(GuestAddressOf(ts().fogVector)), (Vec{10.0f, 50.0f, 40.0f, 0.0f}));
    ClearChangeBytes();
    SetFogColour(w(), PlaceVec(0.5f, 0.5f, 0.5f).Address());
    EXPECT_EQ(ts().fogColour[0], 0.5f);
    EXPECT_EQ(sp()->fogChanged, 0);
}

TEST_F(TransformStateTest, DetailLevelByThresholds) {
    const float values[] = {100, 50, 20, 10, 5};
    const uint32_t levels[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SelectDetailLevel(w(), values[i]), levels[i]) << values[i];
    w()->byteStates[kStateDetailLevels] = 0;
    for (float v : values) EXPECT_EQ(SelectDetailLevel(w(), v), 2u);
}

}  // namespace
}  // namespace game::render::device_testing
