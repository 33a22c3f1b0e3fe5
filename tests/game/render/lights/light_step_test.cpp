// The per-frame step of the environment and its lights, and the fog.
#include <cmath>

#include "game/framework/math/math_colour.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_step.h"
#include "game/render/lights/stage_environment.h"
#include "game/render/frame/view_setup.h"
#include "light_fixture.h"

namespace game::render::light_testing {
namespace {

class LightStepTest : public LightTest {
protected:
    LightStepTest() : brightness_(&render::SetIntensityAndAlpha) {
        render::g_environmentImageData.strengthScale = 100.0f;
    }
    ~LightStepTest() override { render::g_environmentImageData = {}; }
    guest::testing::FakeRoutine<decltype(render::SetIntensityAndAlpha)> brightness_;
};

TEST_F(LightStepTest, TheActiveBitLagsTheEnabledBitByOneStep) {
    GuestPtr<LightRecord> l = Light(2, 2);
    l->flags = kLightEnabled | 0x05;
    LinkLightToSets(env_, l, 1);
    StepLightEnvironment(env_);
    EXPECT_EQ(l->flags, kLightEnabled | kLightActive | 0x05);
    l->flags = l->flags & ~kLightEnabled;
    EXPECT_EQ(l->flags & kLightActive, kLightActive);
    StepLightEnvironment(env_);
    EXPECT_EQ(l->flags, 0x05);
}

TEST_F(LightStepTest, FogRangeIsKeptInOrder) {
    const struct {
        float nearIn, farIn, nearOut, farOut;
    } cases[] = {{30, 10, 10, 30}, {500, 200, 100, 100}, {10, 30, 10, 30}, {0.5f, 0.25f, 1, 1}, {50, 50, 50, 50}};
    for (const auto& c : cases) {
        env_->fogNear = c.nearIn;
        env_->fogFar = c.farIn;
        StepLightEnvironment(env_);
        EXPECT_EQ(F(env_->fogNear), c.nearOut) << c.nearIn << " " << c.farIn;
        EXPECT_EQ(F(env_->fogFar), c.farOut);
    }
}

// The step hands the far setter the old near fraction and the near setter the
// old far one: the stage environment's real setters swap them, with their
// scaled copies.
TEST_F(LightStepTest, FogFractionsAreSwappedThroughTheSetters) {
    env_->fogNearFraction = 0.8f;
    env_->fogFarFraction = 0.3f;
    StepLightEnvironment(env_);
    EXPECT_EQ(F(env_->fogNearFraction), 0.3f);
    EXPECT_EQ(F(env_->fogFarFraction), 0.8f);
    EXPECT_EQ(F(env_->fogNearScaled), 0.3f * 100.0f);
    EXPECT_EQ(F(env_->fogFarScaled), 0.8f * 100.0f);
    // In order: nothing is set.
    env_->fogNearFraction = 0.3f;
    env_->fogFarFraction = 0.3f;
    env_->fogNearScaled = 7.0f;
    StepLightEnvironment(env_);
    EXPECT_EQ(F(env_->fogNearScaled), 7.0f);
}

TEST_F(LightStepTest, ViewBrightnessFromTheSets) {
    const struct {
        uint32_t enable;
        float a0, a2;
        int calls;
        float expected;
    } cases[] = {{1, 0.4f, 1.7f, 1, 1.0f}, {1, -1.0f, -2.0f, 1, 0.0f}, {1, 0.4f, 0.7f, 1, 0.7f}, {0, 0.4f, 0.7f, 0, 0}};
    render::g_viewImageData.alphaScale = 100.0f;
    for (const auto& c : cases) {
        GuestPtr<render::ViewRecord> view(view_.Address());
        view->intensity = -7.0f;  // untouched unless the brightness is set
        view->alpha = -7;
        env_->brightnessEnable = c.enable;
        env_->brightnessSets = 0x80000005;
        env_->factorA[0] = c.a0;
        env_->factorA[2] = c.a2;
        env_->factorA[1] = 5.0f;  // not named
        StepLightEnvironment(env_);
        if (c.calls) {
            EXPECT_EQ(static_cast<float>(view->intensity), c.expected);
            EXPECT_EQ(view->alpha, static_cast<int32_t>(c.expected * 100.0f));
        } else {
            EXPECT_EQ(static_cast<float>(view->intensity), -7.0f);
            EXPECT_EQ(view->alpha, -7);
        }
        EXPECT_EQ(F(env_->facingMax), 0.0625f);
    }
    render::g_viewImageData = render::ViewImageData{};
}

TEST_F(LightStepTest, DirectionModes) {
    const struct {
        uint8_t mode;
        float pitch, yaw;
        framework::Float4 before, expected;
    } cases[] = {
        {0, 0.25f, 0.0f, {9, 9, 9, 9}, {0, 1, 0, 1}}, {1, 0.0f, 0.25f, {9, 9, 9, 9}, {0, 0, 1, 1}},
        {2, 0.0f, 0.0f, {0, 0, 0, 0}, {0, -1, 0, 0}}, {2, 0.0f, 0.0f, {0, 3, 4, 7}, {0, 0.6f, 0.8f, 7}},
        {3, 0.25f, 0.0f, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        GuestPtr<LightRecord> l = Light(2, 2);
        l->directionMode = c.mode;
        l->pitch = c.pitch;
        l->yaw = c.yaw;
        l->direction = c.before;
        StepLight(l);
        EXPECT_NEAR(F(l->direction.x), F(c.expected.x), 1e-6f) << int(c.mode);
        EXPECT_NEAR(F(l->direction.y), F(c.expected.y), 1e-6f);
        EXPECT_NEAR(F(l->direction.z), F(c.expected.z), 1e-6f);
        EXPECT_EQ(F(l->direction.w), F(c.expected.w));
    }
}

TEST_F(LightStepTest, NegativeScaleNegatesTheColourAndKeepsTheIntensityPositive) {
    GuestPtr<LightRecord> l = Light(4, 4);
    l->baseColour = framework::Float4{0.0f, 0.0f, 0.5f, 1.0f};  // grey of value 0.5
    l->intensityScale = -2.0f;
    StepLight(l);
    GuestPtr<framework::Float4> rgb = Alloc(16);
    HsvToRgbaOverbright(rgb, 0.0f, 0.0f, 0.5f, 1.0f);
    float brightness = framework::HsvBrightness(l.Address() + offsetof(LightRecord, baseColour));
    EXPECT_EQ(F(l->intensity), 2.0f * brightness);
    EXPECT_EQ(F(l->rgb.x), -2.0f * F(rgb->x));
    EXPECT_EQ(F(l->rgb.w), -2.0f);
    // Not held: the parameters were copied; the current values are the base.
    EXPECT_EQ(F(l->colour.z), 0.5f);
}

TEST_F(LightStepTest, ParametersAreCopiedUnlessHeld) {
    GuestPtr<LightRecord> l = Light(4, 4);
    l->param0 = 7.0f;
    l->level = 3;
    l->curve = 1;
    StepLight(l);
    EXPECT_EQ(F(l->currentRange), 7.0f);
    EXPECT_EQ(l->currentCurve, 1u);
    l->hold = 1;
    l->param0 = 8.0f;
    StepLight(l);
    EXPECT_EQ(F(l->currentRange), 7.0f);
    EXPECT_EQ(l->hold, 0);
}

TEST_F(LightStepTest, CameraRelativeLight) {
    GuestAddress camera = view_.Address() + 1976;
    StoreFloat(camera + 52, 0.125f);
    StoreFloat(camera + 56, 0.0625f);
    const struct {
        uint8_t followPitch, followYaw;
        float pitch, yaw, currentPitch, currentYaw;
    } cases[] = {{0, 0, 0.75f, 0.0f, 0.75f, 0.0f},
                 {0, 0, 1.5f, 0.0f, 0.5f, 0.0f},
                 {0, 0, -0.25f, 0.0f, -0.25f, 0.0f},
                 {1, 0, 0.25f, 0.0f, 0.375f, 0.0f},
                 {0, 1, 0.0f, 1.0f, 0.0f, 0.1875f}};
    for (const auto& c : cases) {
        GuestPtr<LightRecord> l = Light(6, 2);
        Store8(l.Address() + 76, c.followPitch);
        Store8(l.Address() + 77, c.followYaw);
        l->pitch = c.pitch;
        l->yaw = c.yaw;
        StepLight(l);
        EXPECT_EQ(F(l->currentPitch), c.currentPitch) << c.pitch;
        EXPECT_EQ(F(l->currentYaw), c.currentYaw);
        EXPECT_EQ(l->hold, 0);  // set by the type step, cleared by the light step
    }
}

TEST_F(LightStepTest, ViewDependentPairAndGlare) {
    GuestPtr<LightRecord> a = Light(0, 0), b = Light(0, 0);
    // The reference at the origin: with the identity view the direction is
    // the offset. Pitch 0, yaw 0.5: (-1, 0, 0), sideways (c = 0), below the
    // threshold.
    for (uint32_t k = 0; k < 3; ++k) StoreFloat(kDefaultLightReferenceAddress + 4 * k, 0.0f);
    SetupLightPair(a, b, 0.0f, 0.5f, 1.0f, 0.5f);
    LinkLightToSets(env_, a, 0x3);
    LinkLightToSets(env_, b, 0x3);
    for (auto& g : env_->glare) g = 1.0f;
    StepLightEnvironment(env_);
    EXPECT_EQ(F(a->typeFloat68), 0.0f);
    EXPECT_EQ(F(a->intensityScale), 1.0f);
    EXPECT_EQ(F(a->currentYaw), 0.5f);
    // g = (1 - 0) x 0.5 x 0.5 into sets 0 and 1.
    EXPECT_EQ(F(env_->glare[0]), 1.25f);
    EXPECT_EQ(F(env_->glare[1]), 1.25f);
    EXPECT_EQ(F(env_->glare[2]), 1.0f);

    // Facing the view's -z: yaw 0.75 gives (0, 0, -1), c = 1 > T. The partner
    // was linked later, so it steps first and sees this step's values in the
    // next one.
    a->yaw = 0.75f;
    StepLightEnvironment(env_);
    StepLightEnvironment(env_);
    EXPECT_EQ(F(a->typeFloat68), 0.125f);
    EXPECT_EQ(F(a->intensityScale), 0.5f);
    EXPECT_EQ(F(a->currentYaw), 0.875f);
    // The partner follows: its yaw turned the other way by the offset.
    EXPECT_EQ(F(b->yaw), 0.75f);
    EXPECT_EQ(F(b->currentYaw), 0.625f);
    EXPECT_EQ(F(b->intensityScale), 0.5f);
}

TEST_F(LightStepTest, PartnerlessTypeTenKeepsItsValues) {
    GuestPtr<LightRecord> l = Light(10, 3);
    l->yaw = 0.3f;
    l->intensityScale = 3.0f;
    StepPartnerLight(l);
    EXPECT_EQ(F(l->yaw), 0.3f);
    EXPECT_EQ(F(l->intensityScale), 3.0f);
    EXPECT_EQ(l->hold, 0);
}

TEST_F(LightStepTest, FogReachesTheView) {
    GuestAddress table = Alloc(64);
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, uint32_t)> fog(0x82130000);
    Store32(table + 4 * 6, 0x82130000);
    Store32(view_.Address() + 4464, table);
    env_->fogHsv = framework::Float4{0.0f, 0.0f, 0.5f, 1.0f};
    env_->factorB[0] = 0.5f;
    env_->factorA[0] = 0.5f;
    env_->fogEnable = 7;
    ApplyEnvironmentFog(env_.Address());
    ASSERT_EQ(fog.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fog.calls()[0]), view_.Address() + 4464);
    EXPECT_EQ(std::get<1>(fog.calls()[0]), env_.Address() + 96);
    EXPECT_EQ(std::get<2>(fog.calls()[0]), env_.Address() + 112);
    EXPECT_EQ(std::get<3>(fog.calls()[0]), 1u);
    GuestPtr<framework::Float4> grey = Alloc(16);
    HsvToRgbaOverbright(grey, 0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(F(env_->fogColour.x), F(grey->x) * 0.25f);
    EXPECT_EQ(F(env_->fogColour.w), 1.0f);
}

}  // namespace
}  // namespace game::render::light_testing
