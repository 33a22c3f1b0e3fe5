// The pair task's step and its placement routines, in a stage world with a
// level floor.
#include <cmath>
#include <tuple>

#include "../ground/stage_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/pair_placement.h"
#include "game/fight/tasks/pair_step.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using guest::testing::FakeRoutine;

namespace {

class PairStepTest : public stage_testing::StageTest {
protected:
    PairStepTest() {
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(0x820040EC, 0.01f);   // least root-motion length
        StoreFloat(0x8252CF4C, 4.0f);    // pair distance limit
        StoreFloat(0x82000950, 0.1f);    // least turn rate
        StoreFloat(0x82005530, 0.02f);   // largest turn step
        StoreFloat(0x8200D5F8, -0.03f);  // smallest turn step
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->loadState1 = 5;
            f->loadState2 = 5;
            f->loadState3 = 5;
            f->boneMatrices = Buffer(f, 0);
            f->previousBoneMatrices = Buffer(f, 2);
            f->slots[1].mark = -1;
        }
        state->matchRunning = 1;
        task = GuestPtr<game::framework::TaskNode>(Alloc(sizeof(game::framework::TaskNode)));
        game::framework::Scheduler()->current = task;
    }
    static GuestAddress Buffer(GuestPtr<FighterRecord> f, int k) {
        return f.Address() + kFighterBoneSetRingOffset + 16384u * k;
    }
    // Bone 1 of buffer k.
    static GuestPtr<Matrix44> One(GuestPtr<FighterRecord> f, int k = 0) { return BoneOne(Buffer(f, k)); }
    static void At(GuestPtr<FighterRecord> f, float x, float y, float z) {
        PlaceAll(f, x, y, z);
        f->bodyX = x;
        f->rootHeight = y;
        f->bodyZ = z;
    }

    ground_testing::GroundScope ground{stage_testing::FloorAndWall()};
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
    GuestPtr<game::framework::TaskNode> task;
    FakeRoutine<decltype(UpdateGroundForFighter)> groundUpdate{&UpdateGroundForFighter};
};

// ---- placement routines ---------------------------------------------------------------------

TEST_F(PairStepTest, ShiftSubtractsTheCorrectionAndCountsTheTravel) {
    struct Case {
        float x, y, z;
        float px, py, pz, travel;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {3.0f, 1.0f, 4.0f, -3.0f, -1.0f, -4.0f, 5.0f},
        {nan, 2.0f, 4.0f, 0.0f, -2.0f, -4.0f, 4.0f},
        {nan, nan, nan, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        At(f0, 0.0f, 0.0f, 0.0f);
        f0->impactAmount = 0.0f;
        ShiftFighterPosition(f0, c.x, c.y, c.z);
        EXPECT_EQ(f0->bodyX, c.px);
        EXPECT_EQ(f0->rootHeight, c.py);
        EXPECT_EQ(f0->bodyZ, c.pz);
        EXPECT_EQ(f0->impactAmount, c.travel);
        EXPECT_EQ(f0->followLead[0], std::isnan(c.x) ? 0.0f : c.x);
    }
    ASSERT_EQ(groundUpdate.callCount(), 3u);
    EXPECT_EQ(std::get<0>(groundUpdate.calls()[0]).Address(), kGroundContactRecordAddress);
    EXPECT_EQ(std::get<1>(groundUpdate.calls()[0]).Address(), f0.Address());
}

TEST_F(PairStepTest, RootDeltaSmoothsAndFeedsTheDrift) {
    One(f0, 2)->m[3][0] = 1.0f;
    One(f0, 0)->m[3][0] = 3.0f;
    One(f0, 0)->m[3][2] = -2.0f;
    f0->directionX = 1.0f;
    UpdateFighterRootDelta(f0);
    EXPECT_EQ(f0->rootDelta[0], 2.0f);
    EXPECT_EQ(f0->rootDelta[2], -2.0f);
    EXPECT_EQ(f0->directionX, 1.5f);
    EXPECT_EQ(f0->directionZ, -1.0f);
    EXPECT_EQ(f0->drift[0], 1.5f);
    EXPECT_EQ(f0->drift[2], -1.0f);
    // While the drift flag is set the drift is left alone.
    FighterShared()->stepFlagWords[0] = 1;
    f0->drift[0] = 9.0f;
    UpdateFighterRootDelta(f0);
    EXPECT_EQ(f0->drift[0], 9.0f);
}

TEST_F(PairStepTest, SeparationClosesThreeQuartersOfTheExcess) {
    At(f0, -5.0f, 0.0f, 0.0f);
    At(f1, 5.0f, 0.0f, 0.0f);
    LimitPairSeparation(f0);
    LimitPairSeparation(f1);
    // Excess 6: fighter 0 closes 3, fighter 1 half of the remaining 3.
    EXPECT_NEAR(f0->bodyX, -2.0f, 1e-5f);
    EXPECT_NEAR(f1->bodyX, 3.5f, 1e-5f);
    EXPECT_NEAR(f1->bodyX - f0->bodyX, 4.0f + 1.5f, 1e-5f);
    // Byte variable 50 on either fighter switches the limit off.
    At(f0, -5.0f, 0.0f, 0.0f);
    f1->byteVariables[50] = 1;
    LimitPairSeparation(f0);
    EXPECT_EQ(f0->bodyX, -5.0f);
    // The moving fighter yields by its share of the root motion.
    f1->byteVariables[50] = 0;
    At(f1, 5.0f, 0.0f, 0.0f);
    f1->rootDelta[0] = 0.03f;  // a = 0.01, b = 0.03: share 0.1
    LimitPairSeparation(f0);
    EXPECT_NEAR(f0->bodyX, -4.4f, 1e-5f);
}

// With no least root-motion length in the image, two fighters standing
// still beyond the limit have no root motion to share the pull by: each call
// closes half of the excess, as with equal floors, and nothing turns NaN.
TEST_F(PairStepTest, SeparationOfStillFightersWithoutAFloorStaysFinite) {
    StoreFloat(0x820040EC, 0.0f);
    At(f0, 0.0f, 0.0f, -5.0f);
    At(f1, 0.0f, 0.0f, 5.0f);
    LimitPairSeparation(f0);
    LimitPairSeparation(f1);
    ASSERT_TRUE(std::isfinite(f0->bodyZ) && std::isfinite(f1->bodyZ));
    EXPECT_NEAR(f0->bodyZ, -2.0f, 1e-5f);
    EXPECT_NEAR(f1->bodyZ, 3.5f, 1e-5f);
    EXPECT_NEAR(f0->bodyX, 0.0f, 1e-5f);
    EXPECT_NEAR(f1->bodyX, 0.0f, 1e-5f);
    // One of them moving still takes the whole pull on the mover's side.
    At(f0, 0.0f, 0.0f, -5.0f);
    At(f1, 0.0f, 0.0f, 5.0f);
    f0->rootDelta[2] = 0.5f;
    LimitPairSeparation(f0);
    EXPECT_NEAR(f0->bodyZ, 1.0f, 1e-5f);
}

TEST_F(PairStepTest, PushShareFactorByStance) {
    StoreFloat(0x82013010, 2.0f);
    StoreFloat(0x82003F4C, 3.0f);
    StoreFloat(0x8200E314, 5.0f);
    StoreFloat(0x820007DC, 7.0f);
    StoreFloat(0x82004318, 10.0f);
    StoreFloat(0x820007E8, 0.25f);
    f1->floatCurrent[7] = 0.5f;
    struct Case {
        int16_t stance;
        uint8_t v2, v4, v18, v19, v27, v32;
        float value;
    };
    const Case cases[] = {
        {2, 0, 0, 0, 0, 0, 0, 1.0f},  {5, 0, 0, 0, 0, 0, 0, 1.5f}, {6, 0, 0, 0, 0, 0, 0, 3.5f},
        {7, 0, 0, 0, 0, 1, 0, 35.0f}, {0, 0, 1, 0, 0, 0, 0, 1.5f}, {0, 0, 0, 1, 0, 0, 1, 2.5f},
        {0, 0, 0, 0, 1, 0, 0, 3.5f},  {0, 1, 0, 0, 0, 0, 0, 1.0f}, {0, 0, 0, 0, 0, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 1, 0, 5.0f},
    };
    for (const Case& c : cases) {
        f0->shortVariables[0] = c.stance;
        uint8_t* v = f0->byteVariables;
        v[2] = c.v2, v[4] = c.v4, v[18] = c.v18, v[19] = c.v19, v[27] = c.v27, v[32] = c.v32;
        EXPECT_EQ(SetFloatVariable1FromOpponent(f0), c.value) << c.stance;
        EXPECT_EQ(f0->floatTarget[1], c.value);
        EXPECT_EQ(f0->floatRate[1], 0.25f);
    }
    // In a hold nothing is written and the factor is 0.0.
    f0->floatTarget[1] = 9.0f;
    f1->byteVariables[28] = 1;
    EXPECT_EQ(SetFloatVariable1FromOpponent(f0), 0.0f);
    EXPECT_EQ(f0->floatTarget[1], 9.0f);
}

// ---- the pair step ----------------------------------------------------------------------------

TEST_F(PairStepTest, AClearedMatchFlagEndsTheTask) {
    state->matchRunning = 0;
    At(f0, 1.0f, 0.0f, 0.0f);
    state->pairDistance = 9.0f;
    UpdateFighterPair(task);
    EXPECT_EQ(task->command, 1);
    EXPECT_EQ(state->pairDistance, 9.0f);
    task->command = 0;
    UpdateSingleFighter(task);
    EXPECT_EQ(task->command, 1);
}

TEST_F(PairStepTest, SceneStateFourFreezesThePair) {
    state->sceneState = 4;
    At(f1, 3.0f, 0.0f, 4.0f);
    state->pairDistance = 9.0f;
    f0->hitResultCode = 77;
    UpdateFighterPair(task);
    EXPECT_EQ(state->pairDistance, 9.0f);
    EXPECT_EQ(f0->hitResultCode, 77);
    EXPECT_EQ(task->command, 0);
}

TEST_F(PairStepTest, MeasuresAndAFacingJumpAfterAReset) {
    At(f0, 0.0f, 0.0f, 0.0f);
    At(f1, 3.0f, 1.0f, 4.0f);
    state->pairFacing = 0.4f;
    f0->hitResultCode = 77;
    f1->hitResultCode = 77;
    UpdateFighterPair(task);
    EXPECT_FLOAT_EQ(state->pairMidpoint[0], 1.5f);
    EXPECT_FLOAT_EQ(state->pairMidpoint[1], 0.5f);
    EXPECT_FLOAT_EQ(state->pairMidpoint[2], 2.0f);
    EXPECT_FLOAT_EQ(state->pairDistance, 5.0f);
    const float measured = game::framework::AngleAtan2(4.0f, 3.0f);
    EXPECT_FLOAT_EQ(state->pairAngle, measured);
    EXPECT_EQ(state->pairFacing, measured);  // a pose counter of 0: no rate limit
    EXPECT_EQ(f1->position[0], 3.0f);        // the body points
    // The contact step ran for both fighters.
    EXPECT_EQ(f0->hitResultCode, 0);
    EXPECT_EQ(f1->hitResultCode, 0);
}

TEST_F(PairStepTest, FacingTurnsAtALimitedRate) {
    At(f0, 0.0f, 0.0f, 0.0f);
    At(f1, 0.0f, 0.0f, 4.0f);  // measured: a quarter turn
    f0->rootMotionEnable = 1;
    f1->rootMotionEnable = 1;
    struct Case {
        float facing, ramp0, ramp1, expected;
    };
    const Case cases[] = {
        {0.24f, 0.0f, 0.0f, 0.241f},  // the least rate 0.1
        {0.24f, 0.6f, 0.2f, 0.243f},  // 0.5 x fighter 0's ramp
        {0.24f, 0.2f, 1.0f, 0.245f},  // 0.5 x fighter 1's ramp
        {0.0f, 1.0f, 1.0f, 0.02f},    // capped upward
        {0.5f, 1.0f, 1.0f, 0.47f},    // capped downward
    };
    for (const Case& c : cases) {
        state->pairFacing = c.facing;
        f0->turnFloats[0] = c.ramp0;
        f1->turnFloats[0] = c.ramp1;
        UpdateFighterPair(task);
        EXPECT_FLOAT_EQ(state->pairAngle, 0.25f);
        EXPECT_NEAR(state->pairFacing, c.expected, 1e-5f) << c.facing << " " << c.ramp0 << " " << c.ramp1;
    }
}

TEST_F(PairStepTest, OpponentAttackCopy) {
    const GuestAddress a = Alloc(64), b = Alloc(64);
    f1->actionClass = 2;
    f1->action = GuestPtr<ActionRecord>(a);
    f1->actionEntry = 5;
    f0->savedActionClass = 3;
    f0->savedAction = GuestPtr<ActionRecord>(b);
    f0->savedActionEntry = 6;
    UpdateFighterPair(task);
    EXPECT_EQ(f0->opponentMotionKind, 2);
    EXPECT_EQ(f0->contactRecord, a);
    EXPECT_EQ(f0->opponentMotionWord, 5u);
    EXPECT_EQ(f1->opponentMotionKind, 3);  // the override
    EXPECT_EQ(f1->contactRecord, b);
    EXPECT_EQ(f1->opponentMotionWord, 6u);
}

TEST_F(PairStepTest, HoldCouplesTheFighters) {
    StoreFloat(0x82003FA0, 2.0f);
    StoreFloat(0x82013080, 3.0f);
    At(f0, 0.0f, 2.0f, 0.0f);
    At(f1, 1.0f, 0.0f, 0.0f);
    f0->byteVariables[28] = 1;
    state->throwAttacker = f0.Address();
    state->throwFrames = 0;
    const GuestAddress motion = Alloc(64);
    f0->actionCopy = GuestPtr<ActionRecord>(motion);
    One(f0, 2)->m[3][0] = -0.5f;  // the holder's root moved 0.5 in x this frame
    f1->latchedSlot1Clock = 10.0f;
    UpdateFighterPair(task);
    EXPECT_EQ(state->throwFrames, 1u);
    EXPECT_EQ(f0->vectorA[0], 1.0f);  // the holder moves: 0.5 x 2
    // Its own root motion is cancelled in the skeleton and the placement sync
    // carries that into its position.
    EXPECT_EQ(One(f0)->m[3][0], -0.5f);
    EXPECT_EQ(f0->bodyX, -0.5f);
    EXPECT_EQ(f1->rootHeight, 2.0f);  // the held fighter's height follows
    // Frame 16 stops both; a held fighter whose clock passed the limit keeps
    // its height.
    state->throwFrames = 16;
    f1->vectorA[0] = 4.0f;
    f1->rootHeight = 0.0f;
    f1->latchedSlot1Clock = 0.0f;
    UpdateFighterPair(task);
    EXPECT_EQ(f0->vectorA[0], 0.0f);
    EXPECT_EQ(f1->vectorA[0], 0.0f);
    EXPECT_EQ(state->throwFrames, 17u);
    // With the motion's base damage set the held fighter moves instead.
    Store16(motion + 58, 1);
    state->throwFrames = 0;
    One(f0, 2)->m[3][0] = One(f0, 0)->m[3][0] - 0.5f;
    f1->vectorA[0] = 0.0f;
    UpdateFighterPair(task);
    EXPECT_EQ(f1->vectorA[0], 1.5f);
}

TEST_F(PairStepTest, AHoldWithoutAHoldFighterSkipsTheHoldStep) {
    At(f1, 1.0f, 0.0f, 0.0f);
    f0->byteVariables[28] = 1;
    state->throwAttacker = 0;
    state->throwFrames = 3;
    UpdateFighterPair(task);
    EXPECT_EQ(state->throwFrames, 3u);
    EXPECT_FLOAT_EQ(state->pairDistance, 1.0f);  // the rest of the step ran
}

TEST_F(PairStepTest, ContactsRunWithoutReadyPartData) {
    // In the shared-data memory mode the fighters' rule does not wait for the
    // part data; the part collision does, the contact step does not.
    game::flow::GetModeControl()->currentMode = kSharedDataFlowMode;
    f1->loadState2 = 3;
    f0->hitResultCode = 77;
    f1->hitResultCode = 77;
    UpdateFighterPair(task);
    EXPECT_EQ(f0->hitResultCode, 0);
    EXPECT_EQ(f1->hitResultCode, 0);
}

// The clash on the pair step's path: both fighters' current motions are clash
// attacks of one level, so fighter 0's contact step marks the clash and
// fighter 1's answers it in the same step; a mark fighter 1 cannot answer yet
// (its guard-pressure rule comes first) waits for a later step.
TEST_F(PairStepTest, AClashIsMarkedByFighterZeroAndAnsweredByFighterOne) {
    // The shared-data mode: the part collision, which rewrites the contact
    // words, waits for part data that is not there.
    game::flow::GetModeControl()->currentMode = kSharedDataFlowMode;
    StoreFloat(0x82009F00, 0.25f);  // guard bearing limit
    GuestAddress motion[2];
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = i == 0 ? f0 : f1;
        f->loadState2 = 3;
        motion[i] = Alloc(64);
        Store64(motion[i], 0x1);
        Store16(motion[i] + 50, 0x08);  // a clash attack
        Store16(motion[i] + 52, 2);     // of level 2
        f->action = GuestPtr<ActionRecord>(motion[i]);
        f->actionClass = 2;
        f->attackValues[8] = 1;                   // +5834: ready to clash
        f->partBlock.contactMasks[19] = 0x80000;  // the chain bit
        f->partBlock.contactCount = 24;
        f->byteVariables[27] = 1;
        f->byteVariables[33] = 1;
        for (int b : {2, 4, 20}) Store8(f.Address() + kContactBytesOffset + b, 9);
    }
    auto byte = [](GuestPtr<FighterRecord> f, int b) { return Load8(f.Address() + kContactBytesOffset + b); };

    UpdateFighterPair(task);
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        EXPECT_EQ(f->hitResultCode, 10);
        EXPECT_EQ(byte(f, 2), 2);
        EXPECT_EQ(byte(f, 4), 5);
        EXPECT_EQ(byte(f, 20), 0);  // the chain rules give way to the clash
    }
    EXPECT_EQ(f0->contactRecord, motion[1]);  // the opponents' attacks were copied first
    EXPECT_EQ(f0->clashMark, 0);              // answered in the same step
    EXPECT_EQ(f1->clashMark, 0);

    // Fighter 1 under guard pressure with its chain bit: its chain rule runs
    // instead and fighter 0's mark stays.
    f1->attackValues[4] = 2;  // +5826
    f0->attackValues[5] = 3;  // +5828
    UpdateFighterPair(task);
    EXPECT_EQ(f0->hitResultCode, 10);
    EXPECT_EQ(f0->clashMark, 16);
    EXPECT_EQ(f1->hitResultCode, 8);
    EXPECT_EQ(byte(f1, 20), 4);
    EXPECT_EQ(byte(f1, 2), 0);

    // Next step fighter 0 finds no clash (the levels differ) but fighter 1,
    // now free of the pressure, answers the waiting mark.
    f1->attackValues[4] = 0;
    Store16(motion[1] + 52, 4);
    UpdateFighterPair(task);
    EXPECT_NE(f0->hitResultCode, 10);
    EXPECT_EQ(f0->clashMark, 0);
    EXPECT_EQ(f1->hitResultCode, 10);
    EXPECT_EQ(byte(f1, 2), 2);
    EXPECT_EQ(byte(f1, 4), 5);
}

TEST_F(PairStepTest, SingleFighterUpdate) {
    state->controllingPlayer = f0.Address();
    At(f0, 2.0f, 0.0f, -1.0f);
    f0->yaw = 0.125f;
    state->pairDistance = 9.0f;
    f0->hitResultCode = 77;
    UpdateSingleFighter(task);
    EXPECT_EQ(state->pairMidpoint[0], 2.0f);
    EXPECT_EQ(state->pairMidpoint[2], -1.0f);
    EXPECT_EQ(state->pairDistance, 0.0f);
    EXPECT_EQ(state->pairAngle, 0.125f);
    EXPECT_EQ(f0->hitResultCode, 77);  // no contact step
}

}  // namespace
