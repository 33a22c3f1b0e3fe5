// The effects' standard lights.
#include <gtest/gtest.h>

#include "game/camera/camera_pass.h"
#include "game/effects/effect_draw_layers.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/render/lights/stage_environment.h"
#include "standins/crt/heap.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

using render::LightEnvironment;
using render::LightRecord;

float F(const be<float>& f) { return static_cast<float>(f); }

class EffectDrawLayersTest : public guest::testing::GuestTest {
protected:
    EffectDrawLayersTest() : camera_(&camera::StartCameraSystem) {
        render::PlaceLightEnvironment();
        render::InitLightEnvironment(render::LightEnvironmentPointer());
        for (uint32_t t = 0; t < 11; ++t) Store16(render::kLightTypeClassTableAddress + 2 * t, 0x7700 | (t + 0x10));
        // Image constants by address, each a distinct value.
        const GuestAddress constants[] = {0x82003D08, 0x82003F3C, 0x82003FB4, 0x820040F0, 0x82007E7C,
                                          0x82003F94, 0x8200094C, 0x82000950, 0x82006CC8, 0x82003F84,
                                          0x82004324, 0x82004220, 0x82007E78, 0x82007E74};
        for (uint32_t k = 0; k < std::size(constants); ++k) StoreFloat(constants[k], 0.01f * static_cast<float>(k + 1));
        const char* names[6] = {"Ambient", "Key", "PairA", "PairB", "EffectA", "EffectB"};
        const GuestAddress nameWords[6] = {0x82007EAC, 0x82007EA0, 0x82007E98, 0x82007E90, 0x82007E88, 0x82007E80};
        for (int k = 0; k < 6; ++k) std::memcpy(HostPtr(nameWords[k]), names[k], std::strlen(names[k]) + 1);
        fade_ = Alloc(128);
        Store32(framework::kScreenEffectPointerAddress, fade_);
    }
    GuestPtr<LightRecord> D(int k) { return kStandardLightAddresses[k]; }

    // The camera system's start needs the task pool and the camera classes; its
    // own tests run it.
    guest::testing::FakeRoutine<decltype(camera::StartCameraSystem)> camera_;
    GuestAddress fade_ = 0;
};

TEST_F(EffectDrawLayersTest, SixLightsJoinAllFourSets) {
    SetUpEffectDrawLayers();
    EXPECT_EQ(camera_.callCount(), 1u);
    GuestPtr<LightEnvironment> env = render::LightEnvironmentPointer();
    EXPECT_EQ(env->linkCount, 80);
    EXPECT_EQ(env->linksInUse, 24u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(D(k)->sets, 0xF) << k;
    EXPECT_STREQ(D(0)->name, "Ambient");
    EXPECT_STREQ(D(5)->name, "EffectB");
    EXPECT_EQ(F(env->fogNear), 0.01f);
    EXPECT_EQ(F(env->fogFar), 0.01f);
    EXPECT_EQ(env->brightnessSets, 0x80000006u);
    EXPECT_EQ(env->brightnessEnable, 1u);
    EXPECT_EQ(input::PadTime()->hookDisable, 1);
    EXPECT_EQ(LoadFloat(fade_ + 108), 0.0f);
    EXPECT_EQ(LoadFloat(fade_ + 120), 1.0f);
}

TEST_F(EffectDrawLayersTest, TheLightsFieldsAreAsListed) {
    SetUpEffectDrawLayers();
    // The ambient light: type 5, class from entry 5.
    EXPECT_EQ(D(0)->type, 5);
    EXPECT_EQ(D(0)->lightClass, 0x15);
    EXPECT_EQ(F(D(0)->intensityScale), 1.0f);
    EXPECT_EQ(F(D(0)->baseColour.x), 0.02f);
    EXPECT_EQ(F(D(0)->baseColour.y), 0.0f);
    EXPECT_EQ(F(D(0)->baseColour.z), 0.03f);
    EXPECT_EQ(D(0)->flags & 0x40, 0x40);
    // The key light.
    EXPECT_EQ(D(1)->type, 1);
    EXPECT_EQ(D(1)->lightClass, 0x11);
    EXPECT_EQ(D(1)->level, 1u);
    EXPECT_EQ(D(1)->keyLow, 0xFF);
    EXPECT_EQ(F(D(1)->param0), 0.04f);
    // The pair: partner words, strength, and the colour written after.
    EXPECT_EQ(D(2)->type, 9);
    EXPECT_EQ(D(3)->type, 10);
    EXPECT_EQ(D(2)->typeWord60, D(3).Address());
    EXPECT_EQ(F(D(2)->typeFloat64), 0.03f);
    EXPECT_EQ(F(D(2)->baseColour.y), 0.08f);
    EXPECT_EQ(F(D(2)->baseColour.z), 0.12f);
    // The two effect lights: the stage environment's kind-2 set-up with
    // tints 2 and 3 in the fifth integer place (the flag word), then their
    // colours.
    for (int k : {4, 5}) {
        EXPECT_EQ(D(k)->type, 2) << k;
        EXPECT_EQ(D(k)->lightClass, render::LightTypeClass(2)) << k;
        EXPECT_EQ(D(k)->keyLow, 128) << k;
        EXPECT_EQ(D(k)->directionMode, 0) << k;
        EXPECT_EQ(F(D(k)->param0), 1.0f) << k;
        EXPECT_EQ(F(D(k)->intensityScale), 1.0f) << k;
        EXPECT_EQ(D(k)->flags & 0x40, 0x40) << k;
    }
    EXPECT_EQ(D(4)->level, 2u);
    EXPECT_EQ(D(5)->level, 3u);
    EXPECT_EQ(F(D(4)->pitch), 0.08f);
    EXPECT_EQ(F(D(4)->baseColour.x), 0.13f);
    EXPECT_EQ(F(D(4)->baseColour.z), 0.5f);
    EXPECT_EQ(F(D(5)->baseColour.x), 0.14f);
}

TEST_F(EffectDrawLayersTest, ASecondCallReusesThePool) {
    SetUpEffectDrawLayers();
    GuestAddress pool = render::LightEnvironmentPointer()->linkPool.Address();
    SetUpEffectDrawLayers();
    GuestPtr<LightEnvironment> env = render::LightEnvironmentPointer();
    EXPECT_EQ(env->linkPool.Address(), pool);
    EXPECT_EQ(env->linksInUse, 24u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(D(k)->sets, 0xF) << k;
}

// The strength order reads a link's merged flag before the link's first
// evaluation writes it: whatever the heap block held, every link of the pool
// reads as not merged, and a link not taken is clear.
TEST_F(EffectDrawLayersTest, ThePoolStartsClearWhateverTheHeapHeld) {
    for (const int fill : {0xFF, 0xA5}) {
        render::InitLightEnvironment(render::LightEnvironmentPointer());
        crt::SetHeapFillByte(fill);
        SetUpEffectDrawLayers();
        crt::SetHeapFillByte(-1);
        GuestPtr<LightEnvironment> env = render::LightEnvironmentPointer();
        ASSERT_EQ(env->linkCount, 80) << fill;
        for (int32_t k = 0; k < env->linkCount; ++k) {
            const render::LightLink& link = env->linkPool[k];
            EXPECT_EQ(link.merged, 0u) << fill << " link " << k;
            if (link.taken == 0) EXPECT_EQ(static_cast<uint32_t>(link.level), 0u) << fill << " link " << k;
        }
    }
}

}  // namespace
}  // namespace game::effects
