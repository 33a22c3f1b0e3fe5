// Placement of a fighter and the reset of its float slots.
#include "fighter_fixture.h"
#include "game/fight/ground/ground.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/records/fighter_record.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kLiftAddress = 0x82003FD0;

class PlacementTest : public FighterTest {
protected:
    PlacementTest() { StoreFloat(kLiftAddress, 1.5f); }
};

TEST_F(PlacementTest, PositionSetsEveryPointAndClearsTheMotionFloats) {
    f0->impactAmount = 3.0f;
    f0->followLead[0] = 3.0f;
    f0->approachFraction = 0.5f;
    for (int k = 0; k < kTrackCount; ++k) FighterTrack(f0, k)->rootOffset[2] = 2.0f;
    // Where the stage last saw each fighter.
    f0->fighterIndex = 0;
    Stage()->pointPositions[0][0].x = 4.0f;
    Stage()->pointPositions[1][0].x = 4.0f;
    FighterStageWord()[0] = 7;
    FighterStageWord()[1] = 7;
    SetFighterPosition(f0.Address(), 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(f0->bodyX, 1.0f);
    EXPECT_FLOAT_EQ(f0->rootHeight, 2.0f);
    EXPECT_FLOAT_EQ(f0->bodyZ, 3.0f);
    EXPECT_FLOAT_EQ(f0->position[0], 1.0f);
    EXPECT_FLOAT_EQ(f0->position[1], 2.0f);
    EXPECT_FLOAT_EQ(f0->position[2], 3.0f);
    EXPECT_FLOAT_EQ(f0->followPoint[0], 1.0f);
    EXPECT_FLOAT_EQ(f0->followPoint[1], 3.5f);
    EXPECT_FLOAT_EQ(f0->followPoint[2], 3.0f);
    EXPECT_FLOAT_EQ(f0->impactAmount, 0.0f);
    EXPECT_FLOAT_EQ(f0->followLead[0], 0.0f);
    EXPECT_FLOAT_EQ(f0->approachFraction, 0.0f);
    for (int k = 0; k < kTrackCount; ++k) EXPECT_FLOAT_EQ(FighterTrack(f0, k)->rootOffset[2], 0.0f) << k;
    // The stage forgot this fighter's contacts, not the other's.
    EXPECT_FLOAT_EQ(Stage()->pointPositions[0][0].x, 0.0f);
    EXPECT_EQ(FighterStageWord()[0], 0);
    EXPECT_FLOAT_EQ(Stage()->pointPositions[1][0].x, 4.0f);
    EXPECT_EQ(FighterStageWord()[1], 7);
}

TEST_F(PlacementTest, AttachedObjectsAreResetAlongTheirList) {
    GuestPtr<ChainRootNode> a(Alloc(sizeof(ChainRootNode))), b(Alloc(sizeof(ChainRootNode)));
    a->next = b.Address();
    b->next = 0;
    a->stored.m[3][0] = 5.0f;
    b->stored.m[3][0] = 5.0f;
    f0->poseBlock.chainList1 = a.Address();
    SetFighterPosition(f0.Address(), 0.0f, 0.0f, 0.0f);
    EXPECT_NE(LoadFloat(a.Address() + 48), 5.0f);
    EXPECT_NE(LoadFloat(b.Address() + 48), 5.0f);
}

TEST_F(PlacementTest, FacingFromTheBaseYawKeepingTheThrowTurnWhenAsked) {
    f0->poseState.motionPhaseB = 0.25f;
    struct Case {
        uint8_t var28;
        float throwTurn;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{1, 0.7f}}) {
        f0->byteVariables[28] = c.var28;
        f0->throwTurn = 0.7f;
        f0->turnWord = 3;
        f0->turnFloats[1] = 1.0f;
        f0->angleX = 1.0f;
        ApplyFighterRoundParams(f0.Address(), 1.0f, 0.0f, 2.0f, 0.125f);
        EXPECT_FLOAT_EQ(f0->yaw, 0.125f);
        EXPECT_FLOAT_EQ(f0->facingYaw, 0.375f);
        EXPECT_FLOAT_EQ(f0->throwTurn, c.throwTurn);
        EXPECT_EQ(f0->turnWord, 0);
        EXPECT_FLOAT_EQ(f0->turnFloats[1], 0.0f);
        EXPECT_FLOAT_EQ(f0->angleX, 0.0f);
        EXPECT_FLOAT_EQ(f0->bodyX, 1.0f);
    }
    ApplyFighterRoundParams(f0.Address(), 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(f0->facingYaw, 0.25f);  // facing 0: the fighter's own base yaw
}

TEST_F(PlacementTest, FloatSlotReset) {
    Store32(kFighterSlotTableAddress, 9);
    Store32(kFighterSlotTableAddress + 4, 9);
    for (int k = 0; k < kFloatPairCount; ++k) {
        f0->floatCurrent[k] = 3.0f;
        f0->floatRate[k] = 3.0f;
    }
    f0->byteVariables[7] = 1;
    f0->slotWords[0] = 9;
    f0->float33C = 9.0f;
    f0->slotWords340[1] = 9;
    f0->chainTimeTotal = 9.0f;
    f0->word1604 = 4;
    ResetFighterFloatSlots(f0.Address());
    for (int k = 0; k < kFloatPairCount; ++k) {
        EXPECT_FLOAT_EQ(f0->floatCurrent[k], 0.0f);
        EXPECT_FLOAT_EQ(f0->floatRate[k], -1.0f);  // the fixture's no-value float
    }
    EXPECT_EQ(f0->byteVariables[7], 0);
    EXPECT_EQ(f0->slotWords[0], 0u);
    EXPECT_FLOAT_EQ(f0->float33C, 0.0f);
    EXPECT_EQ(f0->slotWords340[1], 0u);
    EXPECT_FLOAT_EQ(f0->chainTimeTotal, 0.0f);
    EXPECT_EQ(f0->word1604, -1);
    // The fighter's slot table word (its index byte 0) is cleared to -1, the other's kept.
    EXPECT_EQ(Load32(kFighterSlotTableAddress), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(kFighterSlotTableAddress + 4), 9u);
}

}  // namespace
