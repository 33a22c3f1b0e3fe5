// The screen fade and the dim, step by step.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/fade.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "support/guest_fixture.h"

namespace game::framework {
namespace {

// The frame-hold request byte of the pad/time state.
constexpr GuestAddress kFrameHoldRequest = input::kPadTimeStateAddress + 0x720;

class FadeTest : public guest::testing::GuestTest {
protected:
    FadeTest() {
        effect_ = Alloc(512);
        Store32(kScreenEffectPointerAddress, effect_);
        fade().dimLevel = 1.0f;
        StoreFloat(effect_ + kEffectDimLevel, 1.0f);
    }
    flow::FadeBlock& fade() { return flow::GetModeControl()->fade; }
    float Published(uint32_t offset) { return LoadFloat(effect_ + offset); }
    // Steps until FadeUpdate returns 0 (at most `limit` steps); the results.
    std::vector<uint32_t> StepFade(int limit) {
        std::vector<uint32_t> results;
        for (int i = 0; i < limit; ++i) {
            results.push_back(FadeUpdate());
            if (results.back() == 0) break;
        }
        return results;
    }
    GuestAddress effect_ = 0;
};

TEST_F(FadeTest, FadeOutRisesThenHoldsTwoStepsCovered) {
    FadeStart(1, 30, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(Published(kEffectTintGreen), 0.5f);
    EXPECT_EQ(Published(kEffectTintFourth), 0.0f);
    EXPECT_EQ(IsFadeActive(), 1u);
    float previous = 0.0f;
    int steps = 0;
    while (fade().fadeLevel <= 1.0f && fade().fadeHold == 0 && steps < 40) {
        ASSERT_EQ(FadeUpdate(), 1u);
        ++steps;
        if (fade().fadeHold == 0) {
            EXPECT_NEAR(fade().fadeLevel - previous, 1.0f / 30.0f, 1e-6f);
            previous = fade().fadeLevel;
        }
    }
    EXPECT_EQ(fade().fadeLevel, 1.0f);  // clamped on the step that passed 1.0
    EXPECT_EQ(FadeUpdate(), 1u);
    EXPECT_EQ(FadeUpdate(), 0u);
    EXPECT_EQ(fade().fadeMode, 0);
    EXPECT_EQ(fade().covered, 1);
    EXPECT_EQ(IsFadeActive(), 0u);
}

TEST_F(FadeTest, InstantFadeInEndsOnTheThirdStep) {
    FadeStart(2, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(fade().fadeRate, -1.0f);
    EXPECT_EQ(fade().fadeLevel, 1.0f);
    EXPECT_EQ(FadeUpdate(), 1u);
    EXPECT_EQ(fade().fadeLevel, 0.0f);
    EXPECT_EQ(fade().fadeHold, 1);
    EXPECT_EQ(Published(kEffectFadeLevel), 1.0f);  // one step behind
    EXPECT_EQ(FadeUpdate(), 1u);
    EXPECT_EQ(FadeUpdate(), 0u);
    EXPECT_EQ(fade().covered, 0);
}

TEST_F(FadeTest, FadeWithoutColourKeepsTheTint) {
    StoreFloat(effect_ + kEffectTintRed, 0.3f);
    fade().fadeLevel = 0.5f;
    FadeStart(3, 10, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Published(kEffectTintRed), 0.3f);
    EXPECT_EQ(FadeUpdate(), 1u);
    EXPECT_FLOAT_EQ(fade().fadeLevel, 0.6f);
}

TEST_F(FadeTest, FadeInOnAClearScreenChangesNothing) {
    fade().fadeHold = 7;
    FadeStart(2, 20, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(fade().fadeHold, 7);
    EXPECT_EQ(fade().fadeMode, 0);
    StoreFloat(effect_ + kEffectFadeLevel, 0.5f);
    FadeStart(2, 20, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(fade().fadeMode, 2);
}

TEST_F(FadeTest, ModeZeroStopsWithTheLevelHeld) {
    fade().fadeLevel = 0.4f;
    FadeStart(0, 5, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(IsFadeActive(), 0u);
    EXPECT_EQ(FadeUpdate(), 0u);
    EXPECT_EQ(Published(kEffectFadeLevel), 0.4f);
    FadeStop();
    EXPECT_EQ(fade().fadeLevel, 0.0f);
}

TEST_F(FadeTest, FadeInCancelsTheDimEveryStep) {
    DimStart(10);
    FadeStart(2, 10, 0.0f, 0.0f, 0.0f);
    fade().dimLevel = 0.2f;
    FadeUpdate();
    EXPECT_EQ(fade().dimLevel, 1.0f);
    EXPECT_EQ(Published(kEffectDimLevel), 1.0f);
    EXPECT_EQ(IsDimActive(), 1u);
}

TEST_F(FadeTest, DimFallsHoldsDarkAndEnds) {
    StoreFloat(effect_ + kEffectTintRed, 0.5f);
    FadeStart(1, 10, 0.5f, 0.5f, 0.5f);
    DimStart(30);
    EXPECT_EQ(fade().fadeMode, 0);  // a running fade stops
    EXPECT_EQ(Load8(kFrameHoldRequest), 1);
    EXPECT_EQ(LoadFloat(kDimRateAddress), -(1.0f / 30.0f));
    int steps = 0;
    while (fade().dimLevel >= 0.0f && fade().dimHold == 0 && steps < 40) {
        ASSERT_EQ(DimUpdate(), 1u);
        ++steps;
    }
    EXPECT_EQ(fade().dimLevel, 0.0f);
    EXPECT_EQ(Published(kEffectDimLevel), 0.0f);
    EXPECT_EQ(Published(kEffectTintRed), 0.0f);
    EXPECT_EQ(DimUpdate(), 1u);
    EXPECT_EQ(DimUpdate(), 0u);
    EXPECT_EQ(IsDimActive(), 0u);
    EXPECT_EQ(Load8(kFrameHoldRequest), 0);
    EXPECT_EQ(DimUpdate(), 0u);
}

TEST_F(FadeTest, SingleFrameDimDoesNotHoldDrawing) {
    DimStart(1);
    EXPECT_EQ(Load8(kFrameHoldRequest), 0);
}

TEST_F(FadeTest, DimStartsFromTheFloorAtLeast) {
    g_fadeImageData.dimFloor = 0.5f;
    fade().dimLevel = 0.1f;
    DimStart(10);
    EXPECT_EQ(fade().dimLevel, 0.5f);
    fade().dimLevel = std::nanf("");
    DimStart(10);
    EXPECT_EQ(fade().dimLevel, 1.0f);
    g_fadeImageData.dimFloor = 0.0f;
}

TEST_F(FadeTest, DimResetReturnsToFullBrightness) {
    DimStart(10);
    DimUpdate();
    DimReset();
    EXPECT_EQ(fade().dimLevel, 1.0f);
    EXPECT_EQ(Published(kEffectDimLevel), 1.0f);
    EXPECT_EQ(IsDimActive(), 0u);
    EXPECT_EQ(Load8(kFrameHoldRequest), 0);
    EXPECT_EQ(LoadFloat(kDimRateAddress), 0.0f);
}

TEST_F(FadeTest, CalledByAddressWithFloatArguments) {
    CallGuest<void>(0x821AFA50, int32_t{1}, int32_t{4}, 0.125f, 0.25f, 0.5f);
    EXPECT_EQ(Published(kEffectTintBlue), 0.5f);
    EXPECT_EQ(fade().fadeRate, 0.25f);
    EXPECT_EQ(CallGuest<uint32_t>(0x821AFB20), 1u);
}

}  // namespace
}  // namespace game::framework
