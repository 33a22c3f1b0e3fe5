#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_rates.h"
#include "game/fight/records/fighter_reset.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class MotionRatesTest : public FighterTest {
protected:
    MotionRatesTest() {
        InitFighterMotionSlots(f0);
        for (int k = 0; k < 5; ++k) FighterTrack(f0, k)->clipId = 3;
        for (int i = 0; i < 2; ++i) FighterSlot(f0, i)->motionId = 7;
    }
    GuestPtr<be<int16_t>> Words(std::vector<int16_t> w) {
        GuestAddress at = Alloc(16);
        for (size_t i = 0; i < w.size(); ++i) Store16(at + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(w[i]));
        return GuestPtr<be<int16_t>>(at);
    }
};

TEST_F(MotionRatesTest, LinearRampsSetStepAndStepsOrTheTargetAtOnce) {
    struct Case {
        int32_t frames;
        float rate, left, step;
    };
    const Case cases[] = {{4, 1.0f, 4.0f, 0.25f}, {0, 2.0f, 0.0f, 9.0f}, {-3, 2.0f, 0.0f, 9.0f}};
    for (const Case& c : cases) {
        GuestPtr<MotionTrack> t = FighterTrack(f0, 3);
        GuestPtr<MotionSlot> s = FighterSlot(f0, 1);
        for (auto* r : {&t->rate, &s->rate}) *r = 1.0f;
        t->rateStep = 9.0f;
        s->rateStep = 9.0f;
        t->approach = 0.5f;
        s->approach = 0.5f;
        SetTrackRateRamp(f0, 3, 0, c.frames, 2.0f);
        SetSlotRateRamp(f0, 1, 0, c.frames, 2.0f);
        EXPECT_EQ(t->rate, c.rate);
        EXPECT_EQ(t->rateTarget, 2.0f);
        EXPECT_EQ(t->rampLeft, c.left);
        EXPECT_EQ(t->rateStep, c.step);
        EXPECT_EQ(t->approach, 0.0f);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->rampTicks, c.left);
        EXPECT_EQ(s->rateStep, c.step);
        EXPECT_EQ(s->approach, 0.0f);
    }
}

TEST_F(MotionRatesTest, ApproachKeepsRateAndStepAndIdleRecordsAreLeftAlone) {
    GuestPtr<MotionTrack> t = FighterTrack(f0, 1);
    t->rate = 1.5f;
    t->rateStep = 0.1f;
    t->rampLeft = 3.0f;
    SetTrackRateApproach(f0, 1, 4.0f, 0.25f);
    EXPECT_EQ(t->rate, 1.5f);
    EXPECT_EQ(t->rateStep, 0.1f);
    EXPECT_EQ(t->rateTarget, 4.0f);
    EXPECT_EQ(t->approach, 0.25f);
    EXPECT_EQ(t->rampLeft, 0.0f);

    t->clipId = -1;
    FighterSlot(f0, 0)->motionId = -1;
    SetTrackRateApproach(f0, 1, 9.0f, 0.5f);
    SetTrackRateRamp(f0, 1, 0, 2, 9.0f);
    SetSlotRateApproach(f0, 0, 9.0f, 0.5f);
    SetSlotRateRamp(f0, 0, 0, 2, 9.0f);
    EXPECT_EQ(t->rateTarget, 4.0f);
    EXPECT_NE(FighterSlot(f0, 0)->rateTarget, 9.0f);
    // indices outside the fighter's slots and tracks write nothing
    SetTrackRateRamp(f0, 5, 0, 2, 9.0f);
    SetSlotRateRamp(f0, 2, 0, 2, 9.0f);
    SetTrackRateApproach(f0, -1, 9.0f, 0.5f);
    SetTrackChannel(f0, 2, 0, 1, 0, 5.0f, 0.0f);
    StepTrackChannel(f0, 5);
}

TEST_F(MotionRatesTest, ClipSourceValuesFollowTheMask) {
    for (int k = 0; k < 4; ++k) FighterClipSource(f0, k)->headingA = -1.0f;
    SetClipSourceValue(f0, 1, 0, 2, 3.0f);
    SetClipSourceValue(f0, 0, 0, 3, 5.0f);
    EXPECT_EQ(FighterClipSource(f0, 0)->headingA, 5.0f);
    EXPECT_EQ(FighterClipSource(f0, 1)->headingA, 5.0f);
    EXPECT_EQ(FighterClipSource(f0, 2)->headingA, -1.0f);
    EXPECT_EQ(FighterClipSource(f0, 3)->headingA, 3.0f);
}

TEST_F(MotionRatesTest, ChannelModesStepFrameByFrame) {
    struct Case {
        int32_t mode;
        int32_t frames;
        float value, fraction;
        std::vector<float> values;
    };
    const Case cases[] = {
        {2, 5, 10.0f, 0.0f, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 10.0f, 10.0f}},
        {3, 0, 8.0f, 0.5f, {4.0f, 6.0f, 7.0f}},
        {1, 0, 6.5f, 0.0f, {6.5f, 6.5f}},
        {0, 0, 6.5f, 0.0f, {0.0f}},
    };
    for (const Case& c : cases) {
        GuestPtr<MotionSlot> s = FighterSlot(f0, 1);
        s->clock = 10.0f;
        s->endFrame = 90.0f;
        for (int k = 2; k < 4; ++k) FighterTrack(f0, k)->channelValue = 0.0f;
        SetTrackChannel(f0, 1, 0, c.mode, c.frames, c.value, c.fraction);
        for (int k = 2; k < 4; ++k) {
            EXPECT_EQ(FighterTrack(f0, k)->channelMode, c.mode);
            EXPECT_EQ(FighterTrack(f0, k)->channelClock, 10.0f);
        }
        if (c.mode == 2) FighterTrack(f0, 3)->channelValue = 0.0f;
        for (float expected : c.values) {
            StepTrackChannel(f0, 3);
            EXPECT_EQ(FighterTrack(f0, 3)->channelValue, expected) << "mode " << c.mode;
            EXPECT_EQ(FighterClipSource(f0, 3)->headingB, expected);
        }
    }
}

TEST_F(MotionRatesTest, ChannelWithoutFramesTakesWhatIsLeftOfTheMotion) {
    struct Case {
        float clock, end;
        int32_t frames;
    };
    const Case cases[] = {{58.0f, 60.0f, 2}, {59.5f, 60.0f, 1}, {70.0f, 60.0f, 1}};
    for (const Case& c : cases) {
        GuestPtr<MotionSlot> s = FighterSlot(f0, 0);
        s->clock = c.clock;
        s->endFrame = c.end;
        SetTrackChannel(f0, 0, 0, 2, 0, 10.0f, 0.0f);
        EXPECT_EQ(FighterTrack(f0, 0)->channelLeft, c.frames) << c.clock;
        EXPECT_EQ(FighterTrack(f0, 1)->channelStep, 10.0f / static_cast<float>(c.frames));
    }
}

TEST_F(MotionRatesTest, FloatPairCommandHoldsTheRateAndRefusesSlotsOutsideTheThirteen) {
    struct Case {
        int32_t wc;
        int16_t slot, value, rate;
        float expectRate;
        bool target;
    };
    const int16_t one = 0x3C00, half = 0x3800, minus = static_cast<int16_t>(-0x3800), big = 0x3E00;  // 1.0 0.5 -0.5 1.5
    const Case cases[] = {
        {2, 4, one, 0, -1.0f, false},  // the default rate (-1.0 here) sets the value at once
        {3, 5, one, half, 0.5f, true},
        {3, 6, one, minus, 0.0f, true},
        {3, 7, one, big, 1.0f, true},
    };
    for (const Case& c : cases) {
        f0->floatCurrent[c.slot] = 0.0f;
        f0->floatTarget[c.slot] = 0.0f;
        EXPECT_EQ(SetFloatPairCommand(f0, c.wc, Words({c.slot, c.value, c.rate})), 1);
        EXPECT_EQ(f0->floatRate[c.slot], c.expectRate) << c.slot;
        EXPECT_EQ(c.target ? f0->floatTarget[c.slot] : f0->floatCurrent[c.slot], 1.0f);
    }
    // slots past 12 or negative: nothing written past the arrays
    f0->slotWords[0] = 0x5A5A5A5A;
    EXPECT_EQ(SetFloatPairCommand(f0, 3, Words({13, one, half})), 1);
    EXPECT_EQ(SetFloatPairCommand(f0, 3, Words({32767, one, half})), 1);
    EXPECT_EQ(SetFloatPairCommand(f0, 3, Words({-1, one, half})), 1);
    EXPECT_EQ(f0->slotWords[0], 0x5A5A5A5Au);
}

}  // namespace
