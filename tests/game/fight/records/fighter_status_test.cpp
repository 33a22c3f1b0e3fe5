// The timed status effect, the part level channel and the match progress
// variable.
#include <cmath>

#include "fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/records/fighter_status.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class StatusTest : public FighterTest {
protected:
    StatusTest() {
        StoreFloat(kFrameStepAddress, 0.5f);
        StoreFloat(0x82003F90, 0.25f);  // regeneration rate
        StoreFloat(0x82003FB4, 0.75f);  // drain rate
        f0->damageUnit = 4.0f;
        f0->health = 10.0f;
    }
    void Total(float total) { StoreFloat(f0.Address() + 840, total); }
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
};

TEST_F(StatusTest, TheStatusTimerCountsDownAndEnds) {
    Total(2.0f);
    f0->float33C = 1.0f;
    f0->shortVariables[19] = 2;
    f0->word15C8 = 7;
    f0->attackContactValue = 3.0f;
    UpdateTimedStatusEffect(f0.Address());
    EXPECT_EQ(f0->float33C, 0.5f);
    EXPECT_EQ(f0->speedModifier, 0.25f);  // the remaining fraction
    EXPECT_EQ(f0->shortVariables[19], 2);
    UpdateTimedStatusEffect(f0.Address());  // exactly used up: it ends
    EXPECT_EQ(f0->float33C, 0.0f);
    EXPECT_EQ(f0->shortVariables[19], 0);
    EXPECT_EQ(f0->word15C8, 1);
    EXPECT_EQ(f0->attackContactValue, 1.0f);
    EXPECT_EQ(f0->speedModifier, 0.0f);
    // No time left: nothing counts down and the status keeps its value.
    f0->shortVariables[19] = 3;
    UpdateTimedStatusEffect(f0.Address());
    EXPECT_EQ(f0->shortVariables[19], 3);
}

TEST_F(StatusTest, AWholeTimeOfZeroGivesAFractionOfZero) {
    for (float left : {0.0f, 3.0f}) {
        Total(0.0f);
        f0->float33C = left;
        f0->speedModifier = 9.0f;
        UpdateTimedStatusEffect(f0.Address());
        EXPECT_EQ(f0->speedModifier, 0.0f) << left;
    }
}

TEST_F(StatusTest, RegenerationAndDrainWhileAStatusIsActive) {
    struct Case {
        int16_t status;
        uint32_t flags;
        float health;
    };
    const Case cases[] = {
        {1, 0x80, 11.0f}, {2, 0x100, 7.0f}, {3, 0x180, 8.0f}, {4, 0x180, 10.0f}, {0, 0x180, 10.0f},
    };
    for (const Case& c : cases) {
        f0->health = 10.0f;
        f0->shortVariables[19] = c.status;
        Store32(f0->params.Address() + 4, c.flags);
        UpdateTimedStatusEffect(f0.Address());
        EXPECT_EQ(f0->health, c.health) << c.status << " " << c.flags;
    }
}

class LevelChannelTest : public StatusTest {
protected:
    LevelChannelTest() {
        StoreFloat(0x82000954, 0.1f);    // rate step
        StoreFloat(0x82003F84, 0.25f);   // highest rate
        StoreFloat(0x82007308, -0.15f);  // lowest rate
        state->matchRunning = 1;
        f0->loadState2 = 5;
        f0->byteVariables[61] = 1;
    }
    void Bits(uint16_t bits) { f0->partBlock.contactMasks[20] = bits; }
};

TEST_F(LevelChannelTest, TheLevelRisesAndFallsWithARampedRate) {
    Bits(0x4);
    const float rates[] = {0.1f, 0.2f, 0.25f, 0.25f, 0.25f};
    const float levels[] = {0.1f, 0.3f, 0.55f, 0.8f, 1.0f};
    for (int n = 0; n < 5; ++n) {
        UpdatePartLevelChannel(f0.Address());
        EXPECT_FLOAT_EQ(f0->floatCurrent[10], rates[n]) << n;
        EXPECT_FLOAT_EQ(f0->floatCurrent[9], levels[n]) << n;
    }
    EXPECT_EQ(f0->tracks[1].blend, 1.0f);
    EXPECT_EQ(f0->tracks[1].rampFrames, 1);
    EXPECT_EQ(f0->tracks[1].weightRow, 12);
    // Only bit 1: not set. The rate falls past 0 to its floor; the level
    // rises briefly, then falls to 0.0 and stays.
    Bits(0x2);
    const float fallingRates[] = {0.15f, 0.05f, -0.05f, -0.15f, -0.15f};
    for (float rate : fallingRates) {
        UpdatePartLevelChannel(f0.Address());
        EXPECT_FLOAT_EQ(f0->floatCurrent[10], rate);
    }
    for (int n = 0; n < 10; ++n) UpdatePartLevelChannel(f0.Address());
    EXPECT_EQ(f0->floatCurrent[9], 0.0f);
}

TEST_F(LevelChannelTest, BlockedOrDisabledLevelsAreSentToZero) {
    StoreFloat(kNoValueFloatAddress, 0.5f);
    f0->floatCurrent[9] = 0.75f;
    f0->byteVariables[27] = 1;
    UpdatePartLevelChannel(f0.Address());
    EXPECT_EQ(f0->floatTarget[9], 0.0f);
    EXPECT_EQ(f0->floatRate[9], 0.5f);
    EXPECT_EQ(f0->floatTarget[10], 0.0f);
    EXPECT_EQ(f0->floatCurrent[9], 0.75f);  // sent toward 0.0, not set
    // Between matches nothing changes at all.
    state->matchRunning = 0;
    f0->floatRate[9] = 2.0f;
    UpdatePartLevelChannel(f0.Address());
    EXPECT_EQ(f0->floatRate[9], 2.0f);
}

class ProgressTest : public StatusTest {
protected:
    ProgressTest() {
        StoreFloat(kNoValueFloatAddress, -1.0f);  // set directly
        StoreFloat(0x82000930, 0.5f);             // partial weight
        StoreFloat(0x82003FF4, 1.0f);             // progress scale
        StoreFloat(0x82013014, 0.5f);             // stage scale
        StoreFloat(0x8201301C, 0.01f);            // life gap scale
        StoreFloat(0x82007034, 30.0f);            // life gap cap
        StoreFloat(0x820040CC, 0.01f);            // countdown scale
        state->matchPhase = 1;
        state->sceneState = 2;
    }
    float Value() {
        UpdateMatchProgressVariable(f0.Address());
        return f0->floatCurrent[6];
    }
};

TEST_F(ProgressTest, ModeProgressAndItsZeroDenominators) {
    struct Case {
        int16_t mode;
        int16_t counter, stage;
        int32_t total, stages;
        float value;
    };
    const Case cases[] = {
        {1, 2, 0, 8, 0, 0.25f},  // 2 / 8, no stage term (t - 5 < 0)
        {1, 2, 7, 8, 9, 0.5f},   // + 0.5 x 2 / 4
        {1, 2, 0, 0, 0, 0.0f},   // a total of 0: the quotient counts as 0.0
        {6, 0, 4, 0, 6, 0.25f},  // 0.5 x 2 / 4
        {6, 0, 4, 0, 2, 0.0f},   // n - 2 = 0
        {4, 0, 3, 0, 4, 0.25f},  // the opponent's index over the own total (0: 0.0) + 0.5 x 1 / 2
        {7, 5, 9, 8, 9, 0.0f},
    };
    for (const Case& c : cases) {
        state->gameMode = c.mode;
        state->short22 = c.counter;
        state->boutNumber = c.stage;
        Store32(0x825A03BC, static_cast<uint32_t>(c.total));
        Store32(0x825A03B8, static_cast<uint32_t>(c.stages));
        const float v = Value();
        EXPECT_FALSE(std::isnan(v));
        EXPECT_FLOAT_EQ(v, c.value) << c.mode << " " << c.total << " " << c.stages;
    }
}

TEST_F(ProgressTest, WeightsGatesAndTheCountdown) {
    state->gameMode = 9;
    f1->health = 30.0f;  // 20 ahead: 0.2
    EXPECT_FLOAT_EQ(Value(), 0.2f);
    state->sceneState = 8;  // half weight
    EXPECT_FLOAT_EQ(Value(), 0.1f);
    for (int32_t s : {4, 6, 15, 1, 17}) {
        state->sceneState = s;
        EXPECT_EQ(Value(), 0.0f) << s;
    }
    state->sceneState = 2;
    Store32(0x825A038C, 1);  // the countdown counts its last 20 units
    struct Case {
        int32_t countdown;
        float value;
    };
    for (const Case& c : {Case{25, 0.2f}, Case{20, 0.2f}, Case{15, 0.25f}, Case{0, 0.4f}}) {
        Store32(0x825A0258, static_cast<uint32_t>(c.countdown));
        EXPECT_FLOAT_EQ(Value(), c.value) << c.countdown;
    }
    f1->health = 200.0f;  // capped at 1.0 from above
    StoreFloat(0x82007034, 1000.0f);
    EXPECT_EQ(Value(), 1.0f);
    state->attractFlag = 1;
    EXPECT_EQ(Value(), 0.0f);
    state->attractFlag = 0;
    state->matchPhase = 2;
    EXPECT_EQ(Value(), 0.0f);
}

}  // namespace
