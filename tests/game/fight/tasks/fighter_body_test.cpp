#include <cmath>

#include "../objects/spawn_group_recorder.h"
#include "../records/fighter_fixture.h"
#include "game/effects/fighters/ground_effects.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/objects/object_control.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/view_side.h"

namespace game::fight::testing {
namespace {

using guest::testing::FakeRoutine;

// Distinct values for the image constants the body code reads.
struct Constant {
    GuestAddress address;
    float value;
};
constexpr Constant kConstants[] = {
    {0x820007CC, 0.0f},   {0x820007D0, 0.5f},   {0x820007E8, -1.0f}, {0x82000950, 0.03f},   {0x82000958, 0.02f},
    {0x820041CC, 0.05f},  {0x820040CC, 0.07f},  {0x82003F94, -0.4f}, {0x82000934, 0.5f},    {0x82009EA4, 0.75f},
    {0x82012FB0, 0.875f}, {0x820041B0, 0.2f},   {0x82012F98, 1.5f},  {0x82000954, 0.1f},    {0x82004208, 0.35f},
    {0x820069F4, 0.6f},   {0x8200BC08, 0.125f}, {0x8200420C, 0.25f}, {0x82012FAC, 0.5f},    {0x82000920, 0.5f},
    {0x82003F68, 0.3f},   {0x82006910, 0.01f},  {0x820007DC, 0.25f}, {0x82003FEC, 0.5f},    {0x82012FA0, 2.0f},
    {0x82008664, 0.5f},   {0x82003FA0, -0.01f}, {0x82004318, 0.01f}, {0x82012FA4, 4096.0f}, {0x82003F64, 3.0f},
    {0x82012FA8, 5.0f},   {0x82004130, 7.0f},   {0x820042A8, 11.0f}, {0x8200093C, 0.001f},  {0x820007C4, 0.15915494f},
};

class BodyTest : public FighterTest {
protected:
    BodyTest() {
        for (const Constant& c : kConstants) StoreFloat(c.address, c.value);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->boneMatrices = f.Address() + kFighterBoneSetRingOffset;
            for (int b = 0; b < 32; ++b)
                for (int i = 0; i < 4; ++i) Bone(f, b).m[i][i] = 1.0f;
        }
    }
    static Matrix44& Bone(GuestPtr<FighterRecord> f, int b) { return f->boneSets[0].bones[b]; }
    // The vertical step the body step reads is the ground support's answer:
    // with the third modifier flag (byte variable 68) it is the ground under
    // bone 0 (flat, 0.0) less the bone's height.
    static void Step(GuestPtr<FighterRecord> f, float n) {
        f->byteVariables[68] = 1;
        Bone(f, 0).m[3][1] = -n;
    }
    static void SetGate(int fighter, uint32_t offset, uint32_t word) {
        Store32(kPlayerSetupTableAddress + 284u * fighter + offset, word);
    }
};

// ---- the body step ------------------------------------------------------------------------------

TEST_F(BodyTest, GroundBlendFollowsTheGatesAndTheFlags) {
    Store32(kPlayerSetupTableAddress, 0xFFFFFFFFu);  // the shared mask
    SetGate(0, 36, 1);
    SetGate(1, 36, 1);
    struct Case {
        const char* what;
        int8_t index;
        float start;
        int byteVariable;  // set before the step, -1 none
        int16_t short10;
        float expected;
    };
    for (const Case& c :
         {Case{"rise", 0, 0.5f, -1, 0, 0.55f}, Case{"fighter 1", 1, 0.5f, -1, 0, 0.55f},
          Case{"fighter 2 has no gates", 2, 0.5f, -1, 0, 0.0f}, Case{"fighter 3 has no gates", 3, 0.5f, -1, 0, 0.0f},
          Case{"fall with 27", 0, 0.5f, 27, 0, 0.43f}, Case{"blocked", 0, 0.5f, 21, 0, 0.47f},
          Case{"free", 0, 0.5f, 20, 0, 0.47f}, Case{"short 10", 0, 0.5f, -1, 3, 0.48f},
          Case{"28", 0, 0.5f, 28, 0, 0.48f}, Case{"never below 0", 0, 0.01f, 21, 0, 0.0f},
          Case{"capped at 1", 0, 0.98f, -1, 0, 1.0f}, Case{"NaN", 0, NAN, -1, 0, 0.0f}}) {
        GuestPtr<FighterRecord> f = c.index == 1 ? f1 : f0;
        f->fighterIndex = c.index;
        for (int v = 0; v < 71; ++v) f->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f->byteVariables[c.byteVariable] = 1;
        f->shortVariables[10] = c.short10;
        f->groundBlend = c.start;
        f->poseState.support.supportHeight = 0.0f;
        PoseFighterWithAttachments(f);
        EXPECT_FLOAT_EQ(f->groundBlend, c.expected) << c.what;
        EXPECT_FLOAT_EQ(f->groundBlendScaled, -c.expected) << c.what;  // the blend scale is -1 here
        f->fighterIndex = static_cast<int8_t>(c.index == 1 ? 1 : 0);
    }
}

TEST_F(BodyTest, FallRiseAndLanding) {
    struct Case {
        const char* what;
        float step;
        bool landing;
        bool fall32;      // byte variable 32 afterwards
        float fallSpeed;  // +10240 afterwards (starts at 0.3)
        float bodyY;      // starts at 1.0
        float velocityY;  // starts at 2.0
    };
    for (const Case& c :
         {Case{"falling below the cap", -0.5f, false, true, 0.35f, 1.0f, 2.0f},
          Case{"falling above the cap", -0.1f, false, false, 0.35f, 1.0f, 2.0f},
          Case{"rising", 0.25f, false, false, 0.0f, 1.25f, 0.0f}, Case{"level", 0.0f, false, false, 0.0f, 1.0f, 0.0f},
          Case{"landing check", 0.25f, true, true, 0.35f, 1.0f, 2.0f}}) {
        for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
        f0->shortVariables[9] = 0;
        if (c.landing) {
            f0->byteVariables[18] = 1, f0->byteVariables[32] = 1;
            f0->shortVariables[9] = 14;
        }
        Step(f0, c.step);
        f0->float2800 = 0.3f;
        f0->rootHeight = 1.0f;
        f0->vectorB[1] = 2.0f;
        PoseFighterWithAttachments(f0);
        EXPECT_EQ(f0->byteVariables[32] != 0, c.fall32) << c.what;
        EXPECT_FLOAT_EQ(f0->float2800, c.fallSpeed) << c.what;
        EXPECT_FLOAT_EQ(f0->rootHeight, c.bodyY) << c.what;
        EXPECT_FLOAT_EQ(f0->vectorB[1], c.velocityY) << c.what;
        EXPECT_EQ(f0->verticalStep, c.step) << c.what;
    }
}

TEST_F(BodyTest, HoldKeepsANegativeStepAtZeroAndTheCapHoldsTheHeight) {
    f0->byteVariables[50] = 1, f0->byteVariables[4] = 1;
    Step(f0, -0.5f);
    PoseFighterWithAttachments(f0);
    EXPECT_EQ(f0->verticalStep, 0.0f);
    EXPECT_EQ(f0->byteVariables[32], 0);
    // Byte variable 51 with the body above the cap (-0.4): the height stays.
    for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
    f0->byteVariables[51] = 1;
    f0->rootHeight = 1.0f;
    Step(f0, 0.5f);
    PoseFighterWithAttachments(f0);
    EXPECT_EQ(f0->rootHeight, 1.0f);
}

TEST_F(BodyTest, DampingAndFriction) {
    Store32(kPlayerSetupTableAddress, 0xFFFFFFFFu);
    struct Case {
        const char* what;
        int byteVariable;
        bool stepFlag;
        float k;  // velocity x and z afterwards / before
        float friction;
    };
    for (const Case& c :
         {Case{"friction B", -1, false, 0.875f, 0.875f}, Case{"friction A", 3, false, 0.75f, 0.75f},
          Case{"byte 4: none", 4, false, 1.0f, -9.0f}, Case{"falling fighter damped", 32, false, 0.5f, -9.0f},
          Case{"step flag zeroes", -1, true, 0.0f, 0.875f}}) {
        for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f0->byteVariables[c.byteVariable] = 1;
        SetGate(0, 24, c.stepFlag ? 1 : 0);
        FighterShared()->stepFlagWords[0] = c.stepFlag ? 1 : 0;
        f0->floatCurrent[0] = -9.0f;
        f0->vectorB[0] = 4.0f, f0->vectorB[2] = -2.0f;
        Step(f0, 0.0f);
        PoseFighterWithAttachments(f0);
        EXPECT_FLOAT_EQ(f0->vectorB[0], 4.0f * c.k) << c.what;
        EXPECT_FLOAT_EQ(f0->vectorB[2], -2.0f * c.k) << c.what;
        EXPECT_EQ(f0->floatCurrent[0], c.friction) << c.what;
    }
}

TEST_F(BodyTest, FallSpeedGrowsToItsLimit) {
    struct Case {
        float start, expected;
        bool gated, compensated;
    };
    Store32(kPlayerSetupTableAddress, 0xFFFFFFFFu);
    SetGate(0, 64, 1);
    for (const Case& c :
         {Case{0.0f, 0.1f, false, false}, Case{0.3f, 0.35f, false, false}, Case{0.0f, 0.2f, true, false},
          Case{1.4f, 1.5f, true, false}, Case{0.0f, 0.2f, false, true}}) {
        flow::GetGameState()->short0A = c.gated ? 1 : 0;
        Store8(0x825B3A6D, c.compensated ? 1 : 0);
        StoreFloat(0x825B3A78, 2.0f);
        f0->float2800 = c.start;
        AccumulateFallSpeed(f0);
        EXPECT_FLOAT_EQ(f0->float2800, c.expected) << c.start;
    }
}

TEST_F(BodyTest, PoseNodesAreSetUpFromAnEmptyTable) {
    GuestPtr<FighterPoseBlock> block(f0.Address() + kFighterPoseBlockOffset);
    block->attachmentCount = 5, block->mainCountB = 3, block->chainCountB = 4;
    block->slotListB = 0x1234, block->chainList2 = 0x5678, block->workBoneBase = 40;
    const GuestAddress area = Alloc(256);
    EXPECT_EQ(InitFighterPoseNodes(block, GuestPtr<ModelNode>(Alloc(64)), 0, area), area);
    EXPECT_EQ(block->attachmentCount, 0);
    EXPECT_EQ(block->mainCountB, 0);
    EXPECT_EQ(block->chainCountB, 0);
    EXPECT_EQ(block->slotListB, 0u);
    EXPECT_EQ(block->chainList2, 0u);
    EXPECT_EQ(block->workBoneBase, 88 + 2);  // no controllers: the secondary bones start at 88
}

TEST_F(BodyTest, PoseModifierFlagsReachTheGroundSupport) {
    struct Case {
        int32_t first, second, third, mode;
    };
    for (const Case& c : {Case{1, 0, 0, 1}, Case{0, 1, 0, 2}, Case{1, 1, 1, 3}, Case{0, 0, 1, 0}}) {
        SetPoseModifierFlags(GuestPtr<FighterPoseState>(f0.Address() + kFighterPoseStateOffset),
                             GuestPtr<Matrix44>(f0->boneMatrices), c.first, c.second, c.third, 0.75f);
        EXPECT_EQ(f0->poseState.support.mode, c.mode);
        EXPECT_EQ(f0->poseState.support.groundOffset, 0.75f);
    }
}

// ---- feet ---------------------------------------------------------------------------------------

class FeetTest : public BodyTest {
protected:
    FeetTest() {
        f0->footPlanting = 1;
        f0->byteVariables[6] = 1;
        SetFoot(17, 0.0f, 5.0f);
        SetFoot(21, 1.0f, 5.0f);
    }
    void SetFoot(int bone, float x, float y) {
        Bone(f0, bone).m[3][0] = x, Bone(f0, bone).m[3][1] = y;
        Bone(f0, bone + 1).m[3][0] = x, Bone(f0, bone + 1).m[3][1] = y;
    }
    IkTargetRecord& Ik(int k) { return f0->poseState.ik[k]; }
};

TEST_F(FeetTest, LocksDecayAndThePlantedFootResets) {
    struct Case {
        const char* what;
        float lock0;
        float footY0;  // toe height: at or below 0 touches the ground
        float expected0;
    };
    for (const Case& c : {Case{"above zero", 0.5f, 5.0f, 0.375f}, Case{"at zero", 0.0f, 5.0f, -0.25f},
                          Case{"floor", -0.9f, 5.0f, -1.0f}, Case{"planted", -0.5f, -1.0f, 0.6f}}) {
        f0->footPass[0].lock = c.lock0;
        f0->footPass[1].lock = 0.5f;
        SetFoot(17, 0.0f, c.footY0);
        f0->footLast[0].x = 0.0f, f0->footLast[1].x = 1.0f;  // neither foot moved: the first is the candidate
        PlantFighterFeet(f0);
        EXPECT_FLOAT_EQ(f0->footPass[0].lock, c.expected0) << c.what;
        EXPECT_FLOAT_EQ(f0->footPass[1].lock, 0.375f) << c.what;
        EXPECT_EQ(Ik(6).weight, 1.0f);
        EXPECT_EQ(Ik(7).weight, 1.0f);
        EXPECT_EQ(Ik(4).weight, 0.0f);
    }
}

TEST_F(FeetTest, OnlyTheCandidateFootIsPlanted) {
    SetFoot(17, 0.0f, -1.0f);
    SetFoot(21, 1.0f, -1.0f);
    f0->footLast[0].x = -2.0f;  // the first foot moved more
    f0->footLast[1].x = 1.0f;
    f0->footPass[0].lock = 0.0f, f0->footPass[1].lock = 0.0f;
    PlantFighterFeet(f0);
    EXPECT_FLOAT_EQ(f0->footPass[0].lock, -0.25f);
    EXPECT_FLOAT_EQ(f0->footPass[1].lock, 0.6f);
}

TEST_F(FeetTest, NegativeLockNudgesTheFootPositiveLockEasesTheTarget) {
    f0->directionX = 2.0f, f0->directionZ = -4.0f;
    f0->footPass[0].lock = 0.0f;    // decays to -0.25
    f0->footPass[1].lock = 0.625f;  // decays to 0.5
    Ik(7).target.x = 3.0f;
    PlantFighterFeet(f0);
    // First foot: x + 2 x 0.25 x 0.5, z - 4 x 0.25 x 0.5.
    EXPECT_FLOAT_EQ(Bone(f0, 17).m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(Bone(f0, 17).m[3][2], -0.5f);
    EXPECT_FLOAT_EQ(Ik(6).target.x, 0.25f);
    EXPECT_FLOAT_EQ(f0->footLast[0].x, 0.25f);
    EXPECT_FLOAT_EQ(f0->footPass[0].x, 0.0f);  // taken before the nudge
    // Second foot: the target moves half way to the foot (lock 0.5).
    EXPECT_FLOAT_EQ(Ik(7).target.x, 2.0f);
    EXPECT_FLOAT_EQ(Ik(7).target.y, 5.0f);
    // Locking off: both targets follow their feet exactly.
    f0->byteVariables[6] = 0;
    PlantFighterFeet(f0);
    EXPECT_FLOAT_EQ(Ik(7).target.x, 1.0f);
    EXPECT_EQ(f0->footPass[1].lock, 0.0f);
}

TEST_F(FeetTest, FadeOnlyAndDisabledAndCleared) {
    for (int k = 4; k < 8; ++k) Ik(k).target.w = 0.8f, Ik(k).weight = 0.9f;
    f0->byteVariables[18] = 1;
    PlantFighterFeet(f0);
    for (int k = 4; k < 8; ++k) {
        EXPECT_FLOAT_EQ(Ik(k).target.w, 0.4f);
        EXPECT_FLOAT_EQ(Ik(k).weight, 0.4f);
    }
    Ik(4).target.w = 0.0f;
    PlantFighterFeet(f0);
    EXPECT_FLOAT_EQ(Ik(5).target.w, 0.4f);  // nothing fades once record 4 is at 0.0
    f0->byteVariables[18] = 0;
    f0->footPlanting = 0;
    PlantFighterFeet(f0);
    EXPECT_FLOAT_EQ(Ik(6).weight, 0.4f);  // disabled: not even the weights
    f0->footPlanting = 1;
    f0->byteVariables[50] = 1;
    f0->poseState.support.supportHeight = 3.0f;
    PlantFighterFeet(f0);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(Ik(k).weight, 0.0f);
    EXPECT_EQ(f0->poseState.support.supportHeight, 0.0f);
}

// ---- root motion, follow point, drift, part mask -----------------------------------------------

class RootMotionTest : public BodyTest {
protected:
    RootMotionTest() {
        f0->rootMotionEnable = 1;
        f0->rootScale = 1.0f;
        f0->slotFloats[0] = 1.0f;
        f0->slotFloats[1] = 1.0f;
        StoreFloat(0x8200420C, 0.5f);
        for (int k = 0; k < kTrackCount; ++k) {
            f0->tracks[k].clipId = 1;
            f0->tracks[k].ownerSlot = -1;
        }
    }
    void Weight(int k, float w) {
        f0->poseState.layers[k].boneMask = 1;
        f0->poseState.layers[k].weights[0] = w;
    }
    // The layers sample no motion, so this frame's offset is (0, 0, 0): the
    // change is minus the stored offset.
    void Stored(int track, float x, float z) {
        f0->tracks[track].rootOffset[0] = x;
        f0->tracks[track].rootOffset[2] = z;
    }
};

TEST_F(RootMotionTest, WeightedChangeMovesTheBody) {
    Weight(2, 0.5f);
    Weight(3, 0.5f);  // track 4 absent: its weight is 0.0
    Stored(2, 2.0f, -4.0f);
    ApplyTrackRootMotion(f0, 2);
    // H = 0.5 x (1 - 0.5) x (1 - 0) = 0.25.
    EXPECT_FLOAT_EQ(f0->bodyX, -0.5f);
    EXPECT_FLOAT_EQ(f0->bodyZ, 1.0f);
    EXPECT_FLOAT_EQ(f0->tracks[2].rootDelta[0], -0.5f);
    EXPECT_FLOAT_EQ(f0->tracks[2].rootOffset[0], 0.0f);
    // Track 4 absent: H = 0.0, the body stays, the stored values still follow.
    Stored(4, 8.0f, 0.0f);
    ApplyTrackRootMotion(f0, 4);
    EXPECT_FLOAT_EQ(f0->bodyX, -0.5f);
    EXPECT_FLOAT_EQ(f0->tracks[4].rootOffset[0], 0.0f);
    EXPECT_FLOAT_EQ(f0->tracks[4].rootDelta[0], 0.0f);
}

TEST_F(RootMotionTest, GatesClearOrSkip) {
    Weight(4, 1.0f);
    f0->tracks[4].rootOffset[0] = 1.0f, f0->tracks[4].rootOffset[3] = 9.0f;
    f0->poseState.rootAngles.x = 5.0f;
    for (int v : {8, 21}) {
        f0->byteVariables[v] = 1;
        ApplyTrackRootMotion(f0, 4);
        EXPECT_EQ(f0->poseState.rootAngles.x, 5.0f);  // nothing at all
        EXPECT_EQ(f0->tracks[4].rootOffset[0], 1.0f);
        f0->byteVariables[v] = 0;
    }
    f0->rootMotionEnable = 0;
    ApplyTrackRootMotion(f0, 4);
    EXPECT_EQ(f0->tracks[4].rootOffset[0], 0.0f);
    EXPECT_EQ(f0->tracks[4].rootOffset[3], 9.0f);  // w kept
    EXPECT_EQ(f0->poseState.rootAngles.x, 5.0f);
    EXPECT_EQ(f0->bodyX, 0.0f);
    ApplyTrackRootMotion(f0, 7);  // no such track
}

TEST_F(RootMotionTest, LatchedClockOfAChainedSlot) {
    Weight(4, 1.0f);
    MotionTrack& t = f0->tracks[4];
    t.ownerSlot = 1;
    f0->slots[1].chained = 1;
    // Clock 0.0: the stored offset is cleared, no change.
    Stored(4, 3.0f, 0.0f);
    t.latchedClock = 0.0f;
    ApplyTrackRootMotion(f0, 4);
    EXPECT_FLOAT_EQ(f0->bodyX, 0.0f);
    // Any other clock: re-based on the new offset, the last change once more.
    Stored(4, 3.0f, 0.0f);
    t.rootDelta[0] = 0.75f;
    t.latchedClock = 2.0f;
    ApplyTrackRootMotion(f0, 4);
    EXPECT_FLOAT_EQ(f0->bodyX, 0.75f);
    EXPECT_FLOAT_EQ(t.rootDelta[0], 0.0f);
    // Not chained: the change is applied.
    f0->slots[1].chained = 0;
    Stored(4, 3.0f, 0.0f);
    ApplyTrackRootMotion(f0, 4);
    EXPECT_FLOAT_EQ(f0->bodyX, -2.25f);
}

TEST_F(RootMotionTest, StepFlagCollectsBlockedMotion) {
    Weight(4, 1.0f);
    FighterShared()->stepFlagWords[0] = 1;
    struct Case {
        float storedX, storedZ, driftX, driftZ, sumX, sumZ;
    };
    // Change (2, -2): scaled (1, -1).
    for (const Case& c : {Case{-2, 2, 1, -1, 1, -1}, Case{-2, 2, 3, -3, 0, 0}}) {
        f0->blockedSumX = 0.0f, f0->blockedSumZ = 0.0f;
        Stored(4, c.storedX, c.storedZ);
        f0->drift[0] = c.driftX, f0->drift[2] = c.driftZ;
        ApplyTrackRootMotion(f0, 4);
        EXPECT_EQ(f0->bodyX, 0.0f);
        EXPECT_FLOAT_EQ(f0->blockedSumX, c.sumX) << c.driftX;
        EXPECT_FLOAT_EQ(f0->blockedSumZ, c.sumZ) << c.driftZ;
    }
}

TEST_F(BodyTest, FollowPointTrailsThePosition) {
    f0->position[0] = 4.0f, f0->position[1] = 2.0f, f0->position[2] = -4.0f;
    f0->followLead[0] = 2.0f, f0->followLead[1] = -2.0f;
    struct Case {
        float h;
        uint8_t hold51;
        float x, y, z;
    };
    for (const Case& c :
         {Case{1.0f, 0, 4.0f, 2.0f, -4.0f}, Case{0.0f, 0, -1.0f, 0.3f, 1.0f}, Case{0.5f, 1, 1.5f, -7.0f, -1.5f}}) {
        f0->followPoint[0] = 0.0f, f0->followPoint[1] = -7.0f, f0->followPoint[2] = 0.0f;
        f0->floatCurrent[5] = c.h;
        f0->byteVariables[51] = c.hold51;
        UpdateFighterFollowPoint(f0);
        EXPECT_FLOAT_EQ(f0->followPoint[0], c.x) << c.h;
        EXPECT_FLOAT_EQ(f0->followPoint[1], c.y) << c.h;
        EXPECT_FLOAT_EQ(f0->followPoint[2], c.z) << c.h;
    }
}

TEST_F(BodyTest, DriftMovesOnlyWithTheStepFlag) {
    f0->drift[0] = 2.0f, f0->drift[2] = -4.0f;
    ApplyFighterDrift(f0);
    EXPECT_EQ(f0->bodyX, 0.0f);
    EXPECT_EQ(f0->drift[0], 2.0f);
    FighterShared()->stepFlagWords[0] = 1;
    ApplyFighterDrift(f0);
    EXPECT_EQ(f0->bodyX, 2.0f);
    EXPECT_EQ(f0->bodyZ, -4.0f);
    EXPECT_EQ(f0->drift[0], 1.0f);
    EXPECT_EQ(f0->drift[2], -2.0f);
}

TEST_F(BodyTest, PartMaskTest) {
    const GuestAddress action = Alloc(64);
    struct Case {
        uint64_t partMask;
        int32_t mask;
        int byteVariable;
        int32_t expected;
    };
    for (const Case& c : {Case{1, 6, -1, 1}, Case{4, 6, -1, 0}, Case{2, 7, -1, 0}, Case{1ull << 63, -1, -1, 0},
                          Case{0, 6, 32, 0}, Case{0, 6, 4, 0}, Case{0, 6, 3, 0}, Case{0, 6, 5, 1}}) {
        for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f0->byteVariables[c.byteVariable] = 1;
        Store64(action, c.partMask);
        f0->action = GuestPtr<ActionRecord>(action);
        EXPECT_EQ(TestActionPartMask(f0, c.mask), c.expected) << c.partMask << " " << c.mask;
    }
    f0->action = GuestPtr<ActionRecord>(GuestAddress{0});
    EXPECT_EQ(TestActionPartMask(f0, -1), 1);
    EXPECT_EQ(ReadRecordFlags64(0), 0u);
}

// ---- the state-versus-contact test ----------------------------------------------------------------

TEST_F(BodyTest, StateAgainstContactFamilies) {
    struct Case {
        int16_t state;
        uint32_t a, b;
        int16_t o38;
        int32_t expected;
    };
    for (const Case& c :
         {Case{2, 0x118, 0, -1, 0}, Case{2, 0x08, 0, -1, 11}, Case{1, 129, 0, -1, 11}, Case{64, 193, 0, -1, 0},
          Case{63, 0x09, 0, -1, 0}, Case{64, 0x09, 0, -1, 12}, Case{73, 0x08, 0x10, -1, 12},
          Case{73, 0x08, 0x00, -1, 0}, Case{70, 0x08, 0, -1, 0}, Case{70, 0x08, 0, 0, 12}, Case{7, 0x08, 0, -1, 0},
          Case{7, 129, 0, -1, 11}, Case{4, 129, 0, -1, 0}, Case{0, 0x08, 0, 0, 0}, Case{79, 0x08, 0, 0, 0},
          Case{6, 0x10, 0, -1, 11}, Case{78, 0x10, 0, -1, 12}, Case{30, 129, 0, 0, 0}}) {
        f0->shortVariables[12] = c.state;
        f1->attackValues[10] = c.o38;
        EXPECT_EQ(EvaluateStateAgainstContact(f0, c.a, c.b), c.expected) << c.state << " " << c.a;
    }
    f0->shortVariables[12] = 9;
    f1->actionClass = 3;
    EXPECT_EQ(EvaluateStateAgainstContact(f0, 0x08, 0), 11);
    f1->attackValues[11] = 0;
    f0->shortVariables[12] = 71;
    EXPECT_EQ(EvaluateStateAgainstContact(f0, 0x08, 0), 12);
}

// ---- event steps ----------------------------------------------------------------------------------

TEST_F(BodyTest, SwayPulseStates) {
    struct Case {
        int32_t state;
        int32_t counter;
        float value;
        float expectedValue;
        int32_t expectedCounter;
        int32_t expectedState;
    };
    // Counter 25 x 0.01 = 0.25 turns: sine 1.0; 60 x 0.01 = 0.6 ends the pulse.
    for (const Case& c : {Case{0, 3, 1.0f, 0.5f, 4, 0}, Case{1, 25, 0.0f, 2.0f, 26, 1}, Case{2, 25, 0.0f, -2.0f, 26, 2},
                          Case{1, 10, 0.0f, 2.0f * std::sin(0.2f * 3.14159265f), 17, 1}, Case{1, 60, 0.0f, 0.0f, 61, 0},
                          Case{5, 3, 1.5f, 1.5f, 4, 5}}) {
        f0->pulseState = c.state;
        f0->pulseCounter = c.counter;
        f0->pulseValue = c.value;
        f0->yaw = 0.25f;
        f0->pulseBaseAngle = 0.125f;
        StepFighterSwayPulse(f0);
        EXPECT_NEAR(f0->pulseValue, c.expectedValue, 1e-5f) << c.state << " " << c.counter;
        EXPECT_EQ(f0->pulseCounter, c.expectedCounter) << c.state;
        EXPECT_EQ(f0->pulseState, c.expectedState) << c.state;
        EXPECT_EQ(f0->poseState.leanHeading, 0.375f);
        EXPECT_NEAR(f0->poseState.leanAngle, c.expectedValue, 1e-5f);
    }
    f0->holdFlag = 1;
    f0->pulseCounter = 9;
    StepFighterSwayPulse(f0);
    EXPECT_EQ(f0->pulseCounter, 9);
}

TEST_F(BodyTest, OrientationSectorsWithHysteresis) {
    GuestPtr<Float4> up(0x82012E78);
    up->x = 0.0f, up->y = 1.0f, up->z = 0.0f;
    // Bone 2 pitched: row 2 = (0, sin, cos) of a small angle.
    const float a = 0.3f;
    Matrix44& m = Bone(f0, 2);
    m.m[2][0] = 0.0f, m.m[2][1] = std::sin(a), m.m[2][2] = std::cos(a);
    f0->pitch = 0.0f;
    ClassifyFighterBodyOrientation(f0);
    const float pitch = f0->pitch;
    EXPECT_LT(pitch, 0.0f);
    EXPECT_EQ(f0->previousPitch, 0.0f);
    EXPECT_EQ(f0->pitchDirection, -1.0f);  // falling
    const int32_t i = static_cast<int32_t>((pitch + -0.01f) * 4096.0f);
    EXPECT_EQ(f0->pitchSector, (4 + ((i >> 10) & 3)) * 256);
    EXPECT_EQ(f0->byteVariables[7], 0);
    // The same pitch again: the rising offset and direction 1.0.
    ClassifyFighterBodyOrientation(f0);
    EXPECT_EQ(f0->pitchDirection, 1.0f);
    const int32_t j = static_cast<int32_t>((pitch + 0.01f) * 4096.0f);
    EXPECT_EQ(f0->pitchSector, (4 + ((j >> 10) & 3)) * 256);
    // Upside down.
    m.m[1][1] = -1.0f;
    ClassifyFighterBodyOrientation(f0);
    EXPECT_EQ(f0->byteVariables[7], 1);
}

TEST_F(BodyTest, ContactValue) {
    for (int k = 0; k < 8; ++k) StoreFloat(0x8252CF00 + 4 * k, 10.0f + k);
    StoreFloat(0x8252CF20 + 4 * 2, 0.5f);
    const GuestAddress rows = Alloc(256);
    StoreFloat(rows + 72 + 16 * 3, 0.25f);
    flow::GetGameState()->levelWindowTable = rows;
    f0->contactTableIndex = 2;
    f0->params->contactValue6 = 100.0f;
    struct Case {
        const char* what;
        int32_t count;
        int32_t opponentWord;
        int row;
        int byteVariable;
        bool alternative;
        float expected;
    };
    for (const Case& c : {Case{"no contact", 0, 1, 3, 2, true, 0.0f}, Case{"count table", 2, 1, 0, -1, false, 6.0f},
                          Case{"sixth", 6, 1, 0, -1, false, 50.0f}, Case{"opponent's value", 2, 0, 0, -1, false, 4.0f},
                          Case{"row", 2, 1, 3, -1, false, 1.5f}, Case{"byte 2", 2, 1, 0, 2, false, 30.0f},
                          Case{"byte 42", 2, 1, 0, 42, false, 42.0f}, Case{"down", 2, 1, 0, 3, false, 3.0f},
                          Case{"alternative base", 2, 1, 0, -1, true, 18.0f}}) {
        for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
        if (c.byteVariable >= 0) f0->byteVariables[c.byteVariable] = 1;
        f0->count15B8 = c.count;
        f1->word15C8 = c.opponentWord;
        f1->attackContactValue = 8.0f;
        f0->contactRow = c.row;
        flow::GetGameState()->word21C = c.alternative ? 1 : 0;
        EXPECT_FLOAT_EQ(ComputeContactValue(f0), c.expected) << c.what;
    }
    f0->count15B8 = 2, f1->word15C8 = 1, f0->contactRow = 0, flow::GetGameState()->word21C = 0;
    for (int v = 0; v < 71; ++v) f0->byteVariables[v] = 0;
    f0->byteVariables[3] = 1, f0->byteVariables[7] = 1;
    EXPECT_FLOAT_EQ(ComputeContactValue(f0), 66.0f);
}

TEST_F(BodyTest, ChainTargetsPinnedToBones) {
    const int16_t bones[4] = {5, 9, 17, 21};
    for (int k = 0; k < 4; ++k) {
        Store16(0x8252CF38 + 2 * k, static_cast<uint16_t>(bones[k]));
        Bone(f0, bones[k]).m[3][0] = 1.0f + k, Bone(f0, bones[k]).m[3][2] = -1.0f - k;
    }
    PinChainTargetsToBones(f0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f0->poseState.ik[4 + k].target.x, 1.0f + k);
        EXPECT_EQ(f0->poseState.ik[4 + k].target.z, -1.0f - k);
        EXPECT_EQ(f0->poseState.ik[4 + k].target.w, 1.0f);
        EXPECT_EQ(f0->poseState.ik[4 + k].weight, 1.0f);
    }
}

// ---- contact effects ---------------------------------------------------------------------------------

class ContactEffectsTest : public BodyTest {
protected:
    ContactEffectsTest() {
        StoreFloat(0x82004130, 0.5f);
        StoreFloat(0x82003F68, 0.25f);
        for (int list = 0; list < 4; ++list)
            for (int i = 0; i < 19; ++i) Store8(kLists[list] + i, static_cast<uint8_t>(list * 19 + i - 4));
        // A view without cameras: the side test asks the line test.
        Store32(render::kCurrentViewAddress, Alloc(sizeof(render::ViewRecord)));
    }
    static constexpr GuestAddress kLists[4] = {0x8252D0F8, 0x8252D10C, 0x8252D120, 0x8252D134};
    // The part ids of one list (stored above, one range per list).
    static int FirstPart(int list) { return list * 19 - 4; }
    void Kind(int part, uint8_t kind) { Store8(f0.Address() + offsetof(FighterRecord, partEffectKinds) + part, kind); }

    // The groups are written: they show themselves in the event stream.
    testing::SpawnGroupRecorder groups;
    using R = testing::SpawnGroupRecorder;
    FakeRoutine<void(GuestAddress, GuestPtr<FighterRecord>, int32_t)> marker{
        GUEST_ADDRESS_OF(flow::ShowPracticeHitMarker)};
    GuestPtr<be<int16_t>> Params() { return GuestPtr<be<int16_t>>(Alloc(8)); }
};

TEST_F(ContactEffectsTest, ListsBySideAndFlag) {
    const GuestAddress contact = Alloc(64);
    struct Case {
        bool hasContact;
        uint16_t flag;
        uint32_t side;
        int list;
    };
    for (const Case& c :
         {Case{false, 0, 0, 0}, Case{true, 8, 0, 0}, Case{true, 8, 1, 3}, Case{true, 0, 0, 2}, Case{true, 0, 1, 1}}) {
        for (int list = 0; list < 4; ++list) Kind(FirstPart(list) + 4, 0);
        Kind(FirstPart(c.list) + 4, 7);  // one part of the expected list spawns group A
        f0->contactRecord = c.hasContact ? contact : 0u;
        Store16(contact + 52, c.flag);
        guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address,
                                         static_cast<int32_t>(c.side));
        const size_t before = groups.Count(R::kA);
        SpawnContactEffects(f0, Params());
        ASSERT_EQ(groups.Count(R::kA), before + 1) << c.list;
        EXPECT_EQ(groups.LastValue(R::kA), FirstPart(c.list) + 4) << c.list;
    }
}

TEST_F(ContactEffectsTest, MarksAreLimitedAndOnePracticeMarkerShows) {
    for (int i = 0; i < 19; ++i) Kind(FirstPart(0) + i, 1);
    Kind(FirstPart(0) + 18, 2);
    Kind(FirstPart(0) + 17, 6);
    flow::GetGameState()->gameMode = 7;
    struct Case {
        float strength;
        size_t marks;
    };
    // The strength query (ReturnZeroFloat) always answers 0.0: four marks.
    for (const Case& c : {Case{0.0f, 4}, Case{0.0f, 4}, Case{0.0f, 4}, Case{0.0f, 4}}) {
        const size_t before = groups.Count(R::kB), markers = marker.callCount();
        SpawnContactEffects(f0, Params());
        EXPECT_EQ(groups.Count(R::kB) - before, c.marks) << c.strength;
        EXPECT_EQ(marker.callCount() - markers, 1u);
        EXPECT_EQ(std::get<0>(marker.calls().back()), flow::kPracticeModeStateAddress);
        EXPECT_EQ(std::get<2>(marker.calls().back()), FirstPart(0));
    }
    EXPECT_EQ(groups.Count(R::kG), 4u);  // kinds 2..7 are not limited
    EXPECT_EQ(groups.Count(R::kD), 4u);
    flow::GetGameState()->gameMode = 1;
    SpawnContactEffects(f0, Params());
    EXPECT_EQ(marker.callCount(), 4u);
}

TEST_F(ContactEffectsTest, EveryKindItsGroup) {
    for (int k = 1; k <= 8; ++k) Kind(FirstPart(0) + k, static_cast<uint8_t>(k));
    SpawnContactEffects(f0, Params());
    for (int g : {R::kB, R::kG, R::kF, R::kE, R::kC, R::kD, R::kA}) EXPECT_EQ(groups.Count(g), 1u) << g;
    EXPECT_EQ(groups.LastValue(R::kE), FirstPart(0) + 4);
    EXPECT_EQ(marker.callCount(), 0u);
}

// Lists that name only the fighter's own parts (ids 0..18 here): a kind on
// one of them spawns, a kind elsewhere does not, and an id outside the kind
// table still reaches the byte it names. The byte after a list is no id.
TEST_F(ContactEffectsTest, OwnPartListsSpawnOnlyTheKindsTheyName) {
    struct Case {
        const char* name;
        int index;  // of list 0 given `id`, or -1
        int id;
        int part;  // given `kind`, or no part
        uint8_t kind;
        size_t spawned;
    };
    const Case cases[] = {
        {"NoKinds", -1, 0, 0, 0, 0},
        {"NamedPart", -1, 0, 12, 7, 1},
        {"UnnamedPart", -1, 0, 30, 7, 0},
        {"LastNamedPart", -1, 0, 18, 7, 1},
        {"IdBeforeTheKinds", 3, -2, -2, 7, 1},
        {"IdAfterTheKinds", 3, 41, 41, 7, 1},
        {"ByteAfterTheList", 19, -56, -56, 7, 0},
    };
    f0->contactRecord = 0u;  // list 0
    for (const Case& c : cases) {
        for (int list = 0; list < 4; ++list)
            for (int i = 0; i < 19; ++i) Store8(kLists[list] + i, static_cast<uint8_t>(i));
        for (int list = 0; list < 3; ++list) Store8(kLists[list] + 19, 0);
        if (c.index >= 0) Store8(kLists[0] + static_cast<uint32_t>(c.index), static_cast<uint8_t>(c.id));
        Kind(c.part, c.kind);
        const size_t before = groups.Count(R::kA);
        SpawnContactEffects(f0, Params());
        EXPECT_EQ(groups.Count(R::kA) - before, c.spawned) << c.name;
        if (c.spawned != 0) EXPECT_EQ(groups.LastValue(R::kA), c.part) << c.name;
        Kind(c.part, 0);
    }
}

// ---- the post step -------------------------------------------------------------------------------------

class PostStepTest : public BodyTest {
protected:
    PostStepTest() {
        node = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
        framework::Scheduler()->current = node;
        const GuestAddress view = Alloc(sizeof(render::ViewRecord));
        Store32(render::kCurrentViewAddress, view);
        GuestAddress table = Alloc(64);
        for (int i = 0; i < 16; ++i) Store32(table + 4 * i, kSlot13);
        Store32(view + offsetof(render::ViewRecord, renderObject), table);
        viewObject = view + offsetof(render::ViewRecord, renderObject);
        gs = flow::GetGameState();
        gs->matchRunning = 1;
        gs->resultByte = 0xFF;
        gs->controllingPlayer = f1.Address();
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->position[0] = 3.0f + f->fighterIndex;
            f->loadState1 = 5, f->loadState2 = 5, f->loadState3 = 5;  // the rule answers 1
            f->byteVariables[30] = 1;
            f->controlMode = kIdleStyle;
        }
        StepsRun();
    }
    // The computer opponent's step marks each run in the fighter's preset
    // block: it keeps the fighter's style there (style 41 does nothing else).
    static constexpr int32_t kIdleStyle = 41;
    static size_t StepsRun() {
        size_t n = 0;
        for (int32_t i = 0; i < 2; ++i) {
            GuestPtr<opponent::CpuPresetBlock> b = opponent::CpuPresetBlockOf(i);
            if (b->previousStyle[i] == kIdleStyle) ++n;
            b->previousStyle[i] = -1;
        }
        return n;
    }
    static constexpr GuestAddress kSlot13 = 0x92000000;
    GuestPtr<framework::TaskNode> node;
    GuestAddress viewObject = 0;
    GuestPtr<flow::GameState> gs;
    FakeRoutine<void(GuestAddress, GuestAddress)> slot13{kSlot13};
    FakeRoutine<void(GuestAddress)> ground{GUEST_ADDRESS_OF(effects::EmitFighterGroundEffect)};
};

TEST_F(PostStepTest, GuardClearEndsTheTask) {
    gs->matchRunning = 0;
    node->word44 = 7;
    RunFighterPostStep();
    EXPECT_EQ(node->command, 1);
    EXPECT_EQ(node->word44, 7u);
    EXPECT_EQ(slot13.callCount(), 0u);
}

TEST_F(PostStepTest, SceneStates) {
    struct Case {
        int32_t scene;
        size_t views;
        bool counted;
        bool result;
    };
    for (const Case& c : {Case{22, 1, false, false}, Case{23, 1, false, false}, Case{6, 0, true, true},
                          Case{7, 0, true, true}, Case{4, 2, false, true}, Case{2, 2, true, true}}) {
        gs->sceneState = c.scene;
        gs->resultByte = 0xFF;
        f0->byteVariables[14] = 1;
        node->word44 = 3;
        const size_t views = slot13.callCount(), grounds = ground.callCount();
        RunFighterPostStep();
        EXPECT_EQ(slot13.callCount() - views, c.views) << c.scene;
        EXPECT_EQ(node->word44, c.counted ? 4u : 3u) << c.scene;
        EXPECT_EQ(gs->resultByte, c.result ? 1 : 0xFF) << c.scene;
        EXPECT_EQ(ground.callCount() - grounds, c.scene == 22 || c.scene == 23 ? 1u : c.counted ? 2u : 0u) << c.scene;
        EXPECT_EQ(StepsRun(), c.counted ? 2u : 0u) << c.scene;
    }
    gs->sceneState = 22;
    RunFighterPostStep();
    EXPECT_EQ(std::get<0>(slot13.calls().back()), viewObject);
    EXPECT_EQ(std::get<1>(slot13.calls().back()), f1.Address() + offsetof(FighterRecord, position));
    EXPECT_EQ(std::get<0>(ground.calls().back()), f1.Address());
}

TEST_F(PostStepTest, SavedPositionsAndTheHoldFlag) {
    gs->sceneState = 2;
    f0->byteVariables[50] = 1;
    f0->savedPosition[0] = 9.0f;
    f1->holdFlag = 1;
    node->word44 = 5;
    RunFighterPostStep();
    EXPECT_EQ(f0->savedPosition[0], 9.0f);  // held: the old one goes to the view
    EXPECT_EQ(f1->savedPosition[0], 4.0f);
    ASSERT_EQ(slot13.callCount(), 2u);
    EXPECT_EQ(std::get<1>(slot13.calls()[0]), f0.Address() + offsetof(FighterRecord, savedPosition));
    EXPECT_EQ(node->word44, 5u);  // stopped after the hand-over
    EXPECT_EQ(StepsRun(), 0u);
}

TEST_F(PostStepTest, ResultByte) {
    gs->sceneState = 2;
    struct Case {
        uint8_t d0, d1, before, after;
    };
    for (const Case& c :
         {Case{1, 1, 0xFF, 2}, Case{1, 0, 0xFF, 1}, Case{0, 1, 0xFF, 0}, Case{0, 0, 0xFF, 0xFF}, Case{1, 1, 1, 1}}) {
        gs->resultByte = c.before;
        f0->byteVariables[14] = c.d0, f1->byteVariables[14] = c.d1;
        RunFighterPostStep();
        EXPECT_EQ(gs->resultByte, c.after) << int(c.d0) << int(c.d1);
    }
}

TEST_F(PostStepTest, CounterRuleAndOpponentGate) {
    gs->sceneState = 2;
    struct Case {
        uint32_t counter;
        int32_t load0;
        int16_t phase;
        uint8_t cpu1;
        size_t grounds, cpus;
        uint32_t after;
    };
    for (const Case& c :
         {Case{2, 5, 0, 1, 0, 0, 3}, Case{3, 5, 0, 1, 2, 2, 4}, Case{3, 0, 0, 1, 0, 0, 4}, Case{3, 5, 2, 1, 2, 0, 4},
          Case{3, 5, 0, 0, 2, 1, 4}, Case{65535, 5, 0, 1, 2, 2, 65536}, Case{65536, 5, 0, 1, 2, 2, 65536}}) {
        node->word44 = c.counter;
        f0->loadState1 = c.load0;
        gs->matchPhase = c.phase;
        f1->byteVariables[30] = c.cpu1;
        const size_t grounds = ground.callCount();
        RunFighterPostStep();
        EXPECT_EQ(ground.callCount() - grounds, c.grounds) << c.counter;
        EXPECT_EQ(StepsRun(), c.cpus) << c.counter;
        EXPECT_EQ(node->word44, c.after) << c.counter;
    }
    // Each fighter is stepped with its own preset block.
    EXPECT_EQ(opponent::CpuPresetBlockOf(0).Address(), 0x825619F8u);
    EXPECT_EQ(opponent::CpuPresetBlockOf(1).Address(), 0x82561C4Cu);
    node->word44 = 3;
    f0->loadState1 = 5;
    gs->matchPhase = 0;
    f1->byteVariables[30] = 1;
    f0->byteVariables[30] = 0;
    RunFighterPostStep();
    EXPECT_EQ(opponent::CpuPresetBlockOf(1)->previousStyle[1], kIdleStyle);
    EXPECT_EQ(opponent::CpuPresetBlockOf(0)->previousStyle[0], -1);
}

}  // namespace
}  // namespace game::fight::testing
