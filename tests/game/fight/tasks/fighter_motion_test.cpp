// The run state machine and the fighter's motion integration.
#include <cmath>

#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/view_records.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

constexpr int kDirections = 16;

class RunTest : public FighterTest {
protected:
    RunTest() {
        StoreFloat(kHalfAddress, 0.5f);
        table = Alloc(kRunKindRecordSize * 5 + 12 * kDirections + 256);
        state->levelWindowTable = table;
        for (int k = 0; k < 4; ++k) {
            GuestPtr<RunKindRecord> r = Kind(k);
            r->framesBeforeStart = 3;
            r->startFactor = 1.0f;
            r->speedCap = 100.0f;
            r->rateFactor = 1.0f;
            r->decayFactor = 1.0f;
            r->limitFactor = 1.0f;
        }
        // Direction 0 of kind 2: straight ahead with acceleration 1.
        Direction(2, 0)->acceleration = 1.0f;
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->runAccelRate = 1.0f;
            f->runDecay = 1.0f;
            f->runSpeedLimit = 1.0f;
        }
        // An identity root bone and view.
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->boneMatrices = f.Address() + kFighterBoneSetRingOffset;
            Identity(GuestPtr<Matrix44>(f->boneMatrices.get()));
            Identity(GuestPtr<Matrix44>(f.Address() + offsetof(FighterRecord, orientation)));
        }
        const GuestAddress view = Alloc(2048);
        Identity(GuestPtr<Matrix44>(view + 1644));
        Store32(game::render::kCurrentViewAddress, view);
    }
    GuestPtr<RunKindRecord> Kind(int k) { return GuestPtr<RunKindRecord>(table + kRunKindRecordSize * k); }
    GuestPtr<RunDirectionEntry> Direction(int k, int d) {
        return GuestPtr<RunDirectionEntry>(table + kRunKindRecordSize * k + 128 + 12 * d);
    }
    static void Identity(GuestPtr<Matrix44> m) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m->m[i][j] = i == j ? 1.0f : 0.0f;
    }
    void Running(GuestPtr<FighterRecord> f, int kind, int16_t runState) {
        f->runKind = kind;
        f->shortVariables[13] = runState;
        f->runVelocityX = 2.0f;
        f->runVelocityZ = 4.0f;
    }

    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
    GuestAddress table = 0;
};

TEST_F(RunTest, AirborneStatesClearTheRunAtOnce) {
    for (int16_t airborne : {17, 18}) {
        Running(f0, 2, 3);
        f0->byteVariables[15] = 1;
        f0->runDecay = 0.5f;
        f0->shortVariables[9] = airborne;
        UpdateRunMovement(f0.Address());
        EXPECT_EQ(f0->runKind, 0);
        EXPECT_EQ(f0->runVelocityX, 0.0f);
        EXPECT_EQ(f0->runVelocityZ, 0.0f);
        EXPECT_EQ(f0->runDecay, 0.0f);
        EXPECT_EQ(f0->shortVariables[13], 0);
    }
}

TEST_F(RunTest, NoRunKindLeavesTheVelocity) {
    Running(f0, 0, 3);
    f0->runDecay = 0.5f;
    f0->byteVariables[14] = 1;
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->runVelocityX, 2.0f);
    EXPECT_EQ(f0->runVelocityZ, 4.0f);
    EXPECT_EQ(f0->runFrames, 0);  // nothing runs, not even the counters
}

TEST_F(RunTest, StopRulesByKind) {
    struct Case {
        int kind;
        uint8_t v4, v15, v18, v19, v32;
        int16_t s25;
        bool stops;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0, true},  {1, 1, 0, 0, 0, 0, 0, false}, {1, 0, 0, 1, 0, 0, 0, false},
        {1, 0, 0, 0, 0, 1, 0, false}, {2, 0, 0, 0, 0, 0, 0, true},  {2, 0, 1, 0, 0, 0, 0, false},
        {3, 0, 0, 0, 1, 0, 9, true},  {3, 0, 0, 0, 0, 0, 0, true},  {3, 0, 0, 0, 1, 0, 0, false},
        {3, 0, 0, 0, 0, 0, 4, false}, {4, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Running(f0, c.kind, 6);
        f0->runDecay = 0.5f;
        f0->byteVariables[4] = c.v4;
        f0->byteVariables[15] = c.v15;
        f0->byteVariables[18] = c.v18;
        f0->byteVariables[19] = c.v19;
        f0->byteVariables[32] = c.v32;
        f0->shortVariables[25] = c.s25;
        f0->byteVariables[14] = 1;
        f0->runFrames = 0;
        UpdateRunMovement(f0.Address());
        EXPECT_EQ(f0->runKind == 0, c.stops) << c.kind << " " << int(c.s25);
        EXPECT_EQ(f0->shortVariables[13] == 0, c.stops);
        EXPECT_EQ(f0->runFrames, 1);  // the counters run either way
        if (c.stops) {
            EXPECT_EQ(f0->runVelocityX, 0.0f);
        }
    }
}

TEST_F(RunTest, WaitingForADirectionGivesUpAfterItsFrames) {
    Running(f0, 2, 5);
    f0->byteVariables[15] = 1;
    f0->byteVariables[14] = 1;
    f0->runVelocityX = 0.0f;
    f0->runVelocityZ = 0.0f;
    f0->directionA = 3;  // direction 3 has no acceleration
    for (int frame = 0; frame < 3; ++frame) {
        UpdateRunMovement(f0.Address());
        EXPECT_EQ(f0->shortVariables[13], 5) << frame;
    }
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->shortVariables[13], 0);
    EXPECT_EQ(f0->runKind, 0);
    // With a direction the run goes on in it and remembers it.
    Running(f0, 2, 7);
    f0->runVelocityX = 0.0f;
    f0->runVelocityZ = 0.0f;
    Direction(2, 1)->acceleration = 1.0f;
    f0->directionA = 1;
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->shortVariables[13], 8);
    EXPECT_EQ(f0->runDirection, 1);
}

TEST_F(RunTest, StartWaitsForFramesAndTheThreshold) {
    Running(f0, 2, 1);
    f0->byteVariables[15] = 1;
    f0->runThresholdBase = 2.0f;
    f0->vectorB[1] = 1.0f;
    f0->runFrames = 2;
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->shortVariables[13], 1);
    f0->runFrames = 3;
    f0->vectorB[1] = 2.0f;  // not below the threshold
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->shortVariables[13], 1);
    f0->vectorB[1] = 1.5f;
    UpdateRunMovement(f0.Address());
    EXPECT_EQ(f0->shortVariables[13], 2);
    UpdateRunMovement(f0.Address());  // accelerates: running
    EXPECT_EQ(f0->shortVariables[13], 3);
}

TEST_F(RunTest, FighterOneAcceleratesHalfATurnAround) {
    state->pairAngle = 0.0f;
    for (GuestPtr<FighterRecord> f : {f0, f1}) EXPECT_EQ(AccelerateRunVelocity(f, 2, 0), 1);
    EXPECT_FLOAT_EQ(f0->runVelocityX, 1.0f);
    EXPECT_FLOAT_EQ(f1->runVelocityX, -1.0f);
    EXPECT_NEAR(f0->runVelocityZ, 0.0f, 1e-6f);
    // Byte variable 47 turns it back.
    f1->runVelocityX = 0.0f;
    f1->byteVariables[47] = 1;
    AccelerateRunVelocity(f1, 2, 0);
    EXPECT_FLOAT_EQ(f1->runVelocityX, 1.0f);
}

TEST_F(RunTest, AccelerationCapsAndRamps) {
    Direction(2, 0)->acceleration = 10.0f;
    Kind(2)->speedCap = 4.0f;
    Kind(2)->rateFactor = 0.5f;
    Kind(2)->decayFactor = 0.25f;
    Kind(2)->limitFactor = 3.0f;
    f0->runSpeedLimit = 0.5f;
    EXPECT_EQ(AccelerateRunVelocity(f0, 2, 0), 1);
    EXPECT_FLOAT_EQ(f0->runVelocityX, 2.0f);  // 4 x 0.5
    EXPECT_FLOAT_EQ(f0->runAccelRate, 0.5f);
    EXPECT_FLOAT_EQ(f0->runDecay, 0.25f);
    EXPECT_FLOAT_EQ(f0->runSpeedLimit, 1.5f);
    // Kind 1 takes its cap from the direction and its factor from the row.
    f0->contactRow = 2;
    StoreFloat(table + 16 * 2 + 84, 2.0f);
    Direction(1, 0)->acceleration = 10.0f;
    Direction(1, 0)->speedCap = 3.0f;
    f0->runVelocityX = 0.0f;
    f0->runSpeedLimit = 1.0f;
    f0->runAccelRate = 1.0f;
    AccelerateRunVelocity(f0, 1, 0);
    EXPECT_FLOAT_EQ(f0->runVelocityX, 6.0f);
    // No acceleration and no velocity: 0, nothing ramps.
    f0->runVelocityX = 0.0f;
    f0->runAccelRate = 1.0f;
    EXPECT_EQ(AccelerateRunVelocity(f0, 2, 5), 0);
    EXPECT_EQ(f0->runAccelRate, 1.0f);
}

TEST_F(RunTest, AKnockedOutFighterHalvesItsVelocity) {
    f0->knockOutState = 1;
    f0->runVelocityX = 2.0f;
    f0->runVelocityZ = -4.0f;
    EXPECT_EQ(AccelerateRunVelocity(f0, 2, 0), 0);
    EXPECT_EQ(f0->runVelocityX, 1.0f);
    EXPECT_EQ(f0->runVelocityZ, -2.0f);
}

TEST_F(RunTest, SteeringTurnsTheOrientationByTheStick) {
    const GuestAddress entry = kStickRotationTableAddress + 8 * 5;
    StoreFloat(entry, 0.0f);
    StoreFloat(entry + 4, 0.25f);
    f0->directionMaskB = 0x35;  // stick field 5
    RotateByStickDirection(f0);
    GuestPtr<Matrix44> expected(Alloc(sizeof(Matrix44)));
    game::framework::Mat44FromEulerXYZ(expected, 0.0f, 0.25f, 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(f0->orientation.m[i][j], expected->m[i][j], 1e-6f) << i << j;
}

// ---- integration ---------------------------------------------------------------------------

class IntegrateTest : public RunTest {
protected:
    IntegrateTest() {
        StoreFloat(0x82007E60, 0.5f);    // largest upward step
        StoreFloat(0x8200D20C, -0.75f);  // largest downward step
        StoreFloat(0x820040F4, 2.0f);    // gravity factor in state 18
        StoreFloat(0x82004130, 0.5f);    // knock-back decay
        StoreFloat(0x82003F68, 0.25f);   // knock-back vertical factor
        StoreFloat(0x8200420C, 0.125f);  // hand-over scale
        StoreFloat(0x82008A80, -10.0f);
        StoreFloat(0x82000928, 10.0f);
        StoreFloat(0x8200864C, 0.0f);
        StoreFloat(0x82000924, 20.0f);
        StoreFloat(0x82007D7C, 0.5f);  // spin angle per speed
        StoreFloat(0x82013008, 0.5f);  // spin decay
        f0->rootScale = 1.0f;
        f0->rootHeight = 5.0f;
    }
};

TEST_F(IntegrateTest, VerticalStepByAirborneState) {
    struct Case {
        int16_t airborne;
        uint8_t gravity;
        float motionY, launchY;
        float y, launchAfter;
    };
    const Case cases[] = {
        {17, 1, 0.25f, 0.5f, 5.0f, 0.5f},     // held: nothing moves
        {18, 0, 0.25f, 1.0f, 6.25f, 1.0f},    // free: moves by u, speed kept
        {18, 1, 0.25f, 1.0f, 6.25f, 0.8f},    // free with gravity: 1 - 0.1 x 2
        {0, 0, 0.25f, 1.0f, 5.5f, 1.0f},      // capped upward
        {0, 0, -0.25f, -1.0f, 4.25f, -1.0f},  // capped downward
        {0, 0, 0.0f, 0.0f, 5.0f, 0.0f},       // zero goes through the downward test
        {0, 1, 0.0f, 0.1f, 5.1f, 0.0f},       // gravity: 0.1 - 0.1
    };
    for (const Case& c : cases) {
        f0->rootHeight = 5.0f;
        f0->shortVariables[9] = c.airborne;
        f0->byteVariables[31] = c.gravity;
        f0->vectorA[1] = c.motionY;
        f0->vectorB[1] = c.launchY;
        f0->float2800 = 0.1f;
        IntegrateFighterMotion(f0.Address());
        EXPECT_FLOAT_EQ(f0->rootHeight, c.y) << c.airborne << " " << c.launchY;
        EXPECT_FLOAT_EQ(f0->vectorB[1], c.launchAfter) << c.airborne << " " << c.launchY;
    }
}

TEST_F(IntegrateTest, PlanarStepAddsVelocitiesAndDeltas) {
    f0->runVelocityX = 1.0f;
    f0->runVelocityZ = -1.0f;
    f0->vectorB[0] = 2.0f;
    f0->vectorB[2] = 4.0f;
    f0->rootScale = 0.5f;
    f0->vectorA[0] = 0.25f;
    f0->vectorA[2] = 0.5f;
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->bodyX, 2.25f);
    EXPECT_FLOAT_EQ(f0->bodyZ, 1.5f);
}

TEST_F(IntegrateTest, KnockBackDecaysAndSkipsTheVelocities) {
    f0->byteVariables[52] = 1;
    f0->runVelocityX = 5.0f;
    f0->vectorB[0] = 2.0f;
    f0->vectorB[1] = 1.0f;
    f0->vectorB[2] = -4.0f;
    f0->float2800 = 0.2f;
    f0->vectorA[1] = 9.0f;
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->vectorB[0], 1.0f);
    EXPECT_FLOAT_EQ(f0->vectorB[2], -2.0f);
    EXPECT_FLOAT_EQ(f0->vectorB[1], 0.2f);
    EXPECT_FLOAT_EQ(f0->bodyX, 1.0f);
    EXPECT_FLOAT_EQ(f0->bodyZ, -2.0f);
    EXPECT_FLOAT_EQ(f0->rootHeight, 5.2f);
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->bodyX, 1.5f);
}

TEST_F(IntegrateTest, TheArenaBoxHoldsTheRoot) {
    struct Case {
        float x, y, z;
        float ex, ey, ez;
    };
    const Case cases[] = {
        {12.0f, 5.0f, -11.0f, 10.0f, 5.0f, -10.0f},
        {0.0f, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-20.0f, 25.0f, 20.0f, -10.0f, 20.0f, 10.0f},
    };
    f0->shortVariables[9] = 17;
    for (const Case& c : cases) {
        f0->bodyX = c.x;
        f0->rootHeight = c.y;
        f0->bodyZ = c.z;
        IntegrateFighterMotion(f0.Address());
        EXPECT_EQ(f0->bodyX, c.ex);
        EXPECT_EQ(f0->rootHeight, c.ey);
        EXPECT_EQ(f0->bodyZ, c.ez);
    }
}

TEST_F(IntegrateTest, SlideOptionHandsThePlanarStepOver) {
    GetPlayerSetupTable()->entries[0].mask = 0x4;
    Store32(kPlayerSetupTableAddress + 24, 0x4);
    f0->runVelocityX = 1.0f;
    f0->vectorA[0] = 1.0f;
    f0->vectorB[0] = 2.0f;
    f0->runVelocityZ = 3.0f;
    f0->vectorA[2] = 1.0f;
    IntegrateFighterMotion(f0.Address());
    EXPECT_EQ(f0->bodyX, 0.0f);
    EXPECT_EQ(f0->bodyZ, 0.0f);
    EXPECT_FLOAT_EQ(f0->blockedSumX, 2.0f * 0.125f + 2.0f);
    EXPECT_FLOAT_EQ(f0->blockedSumZ, 4.0f * 0.125f);
    EXPECT_EQ(FighterShared()->stepFlagWords[0], 1u);
    // Byte variable 4 takes the normal step again; the words are cleared.
    f0->byteVariables[4] = 1;
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->bodyX, 4.0f);
    EXPECT_EQ(f0->blockedSumX, 0.0f);
    EXPECT_EQ(FighterShared()->stepFlagWords[0], 0u);
}

TEST_F(IntegrateTest, OptionTermsMoveTheRootAndAddGravity) {
    state->short0A = 1;
    state->sceneState = 2;
    GetPlayerSetupTable()->entries[0].mask = 0x7;
    Store32(kPlayerSetupTableAddress + 20, 1);  // offset: level 1
    Store32(kPlayerSetupTableAddress + 60, 2);  // gravity: level 2
    StoreFloat(0x82575D04 + 4, 0.5f);
    StoreFloat(0x82575D04 + 8, 3.0f);
    StoreFloat(0x82004208, 0.1f);
    f0->byteVariables[31] = 1;
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->bodyZ, 0.5f);
    EXPECT_FLOAT_EQ(f0->vectorB[1], 0.3f);
    // Outside scene states 1..3 no option term applies.
    state->sceneState = 5;
    f0->vectorB[1] = 0.0f;
    IntegrateFighterMotion(f0.Address());
    EXPECT_FLOAT_EQ(f0->bodyZ, 0.5f);
    EXPECT_FLOAT_EQ(f0->vectorB[1], 0.0f);
}

TEST_F(IntegrateTest, SpinTurnsTheOrientationAndDecays) {
    f0->spinSpeed = 0.5f;
    f0->spinAxis[1] = 1.0f;
    f0->shortVariables[9] = 17;
    IntegrateFighterMotion(f0.Address());
    EXPECT_EQ(f0->spinSpeed, 0.25f);
    GuestPtr<Float4> axis(Alloc(sizeof(Float4)));
    axis->y = 1.0f;
    GuestPtr<Float4> q(Alloc(sizeof(Float4)));
    GuestPtr<Matrix44> expected(Alloc(sizeof(Matrix44)));
    game::framework::QuatFromAxisAngle(q, 0.25f, axis);
    game::framework::QuatToMat44(expected, q);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(f0->orientation.m[i][j], expected->m[i][j], 1e-6f) << i << j;
    // Not above 0.0: no spin.
    f0->spinSpeed = 0.0f;
    Identity(GuestPtr<Matrix44>(f0.Address() + offsetof(FighterRecord, orientation)));
    IntegrateFighterMotion(f0.Address());
    EXPECT_EQ(f0->orientation.m[0][0], 1.0f);
}

}  // namespace
