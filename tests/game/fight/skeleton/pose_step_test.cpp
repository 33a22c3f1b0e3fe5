// The fighter's pose step: the buffer ring, the pose build's inputs, the root
// approach, the part fade and the bookkeeping after the build.
#include <cmath>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/skeleton/pose_build.h"
#include "game/fight/skeleton/pose_step.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/accessors.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr uint64_t kAllParts = 0xFFFFFFFFu;  // the 32 parts shown

class PoseStepTest : public FighterTest {
protected:
    PoseStepTest() {
        StoreFloat(0x82000954, 0.1f);   // approach end distance
        StoreFloat(0x820007E4, 0.01f);  // least part value
        f0->boneMatrices = Buffer(0);
        f0->previousBoneMatrices = Buffer(2);
        for (int k = 0; k < kTrackCount; ++k) f0->tracks[k].clipId = -1;  // no clip bound
    }
    GuestAddress Buffer(int k) { return f0.Address() + kFighterBoneSetRingOffset + 16384u * k; }
    GuestPtr<Matrix44> Matrix(int k, int n) { return GuestPtr<Matrix44>(Buffer(k) + 64u * n); }
    void Fill(GuestPtr<Matrix44> m, float value) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m->m[i][j] = value;
    }
    void Step() { UpdateFighterPose(f0.Address()); }

    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
};

TEST_F(PoseStepTest, BuffersTurnInTheOrderOneTwoZero) {
    // The look-at runs in every step: mode 0 aims at the opponent's bone 5.
    f0->footPlanting = 1;
    f0->lookEnable = 1;
    GuestPtr<Matrix44> head(f1.Address() + kFighterBoneSetRingOffset + 64u * 5);
    head->m[3][0] = 1.0f;
    head->m[3][1] = 2.0f;
    head->m[3][2] = 3.0f;
    for (int32_t expected : {1, 2, 0, 1}) {
        const uint32_t before = f0->boneMatrices;
        Step();
        EXPECT_EQ(f0->boneSetIndex, expected);
        EXPECT_EQ(f0->boneMatrices, Buffer(expected));
        EXPECT_EQ(f0->previousBoneMatrices, before);
        EXPECT_EQ(f0->poseState.blendSource.Address(), before);  // the fade hands the previous buffer on
    }
    EXPECT_EQ(f0->rootMotionEnable, 4);  // the pose frame counter
    EXPECT_EQ(f0->poseState.lookTarget.x, 1.0f);
    EXPECT_EQ(f0->poseState.lookTarget.y, 2.0f);
    EXPECT_EQ(f0->poseState.lookTarget.z, 3.0f);
}

TEST_F(PoseStepTest, APoseBuildPutInTheBuildsPlaceIsCalledWithTheStepsArguments) {
    FakeRoutine build(&BuildFighterPose);
    for (uint8_t held : {0, 1}) {
        f0->byteVariables[8] = held;
        Step();
    }
    ASSERT_EQ(build.callCount(), 2u);
    const GuestAddress pose = f0.Address() + offsetof(FighterRecord, poseState);
    EXPECT_EQ(std::get<0>(build.calls()[0]).Address(), pose);
    EXPECT_EQ(std::get<1>(build.calls()[0]).Address(), Buffer(1));
    EXPECT_EQ(std::get<2>(build.calls()[0]), 1);  // root not held: the build moves it
    EXPECT_EQ(std::get<1>(build.calls()[1]).Address(), Buffer(2));
    EXPECT_EQ(std::get<2>(build.calls()[1]), 0);
}

TEST_F(PoseStepTest, CharacterTwentyFiveStartsWithItsSwapMatricesCleared) {
    for (int n = 22; n <= 32; ++n) Fill(Matrix(1, n), 7.0f);
    f0->characterId = 25;
    f0->colourA = 11;  // the style character is not used
    f0->colourB = 28;  // the part style is
    Step();
    // Matrices 23..31 were cleared before the build (which writes only the
    // skeleton's own bones, up to 22 here); 32 lies past them.
    std::vector<float> seen;
    for (int n = 23; n <= 32; ++n) seen.push_back(Matrix(1, n)->m[3][1]);
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 7.0f};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(f0->poseState.defaultHolders[0], 8);
    EXPECT_EQ(f0->poseState.defaultHolders[1], 12);
}

TEST_F(PoseStepTest, AttachmentLayoutRows) {
    struct Case {
        int16_t style;
        uint8_t variable64;
        std::vector<int8_t> slots;  // 0x7F: kept
    };
    const int8_t k = 0x7F;
    const Case cases[] = {
        {3, 0, {9, 14, 3, 14, k, k, k, k, k}},  {4, 0, {9, 23, k, k, k, k, k, k, k}},
        {5, 0, {9, 13, k, k, k, k, k, k, k}},   {6, 0, {9, 13, k, k, k, k, k, k, k}},
        {23, 0, {9, 13, k, k, k, k, k, k, k}},  {11, 0, {9, 23, 24, 25, 26, 27, 28, 29, 30}},
        {15, 0, {9, 3, k, k, k, k, k, k, k}},   {17, 1, {9, 14, k, k, k, k, k, k, k}},
        {17, 0, {13, 14, k, k, k, k, k, k, k}}, {21, 1, {9, 14, k, k, k, k, k, k, k}},
        {21, 0, {13, 14, k, k, k, k, k, k, k}}, {20, 0, {13, 9, k, k, k, k, k, k, k}},
        {22, 0, {13, 9, k, k, k, k, k, k, k}},  {28, 0, {8, 12, k, k, k, k, k, k, k}},
        {7, 0, {9, 14, k, k, k, k, k, k, k}},   {-3, 0, {9, 14, k, k, k, k, k, k, k}},
        {40, 0, {9, 14, k, k, k, k, k, k, k}},
    };
    for (const Case& c : cases) {
        for (int s = 0; s < 9; ++s) f0->poseState.defaultHolders[s] = k;
        f0->colourA = c.style;
        f0->byteVariables[64] = c.variable64;
        Step();
        std::vector<int8_t> slots(f0->poseState.defaultHolders, f0->poseState.defaultHolders + 9);
        EXPECT_EQ(slots, c.slots) << c.style << " " << int(c.variable64);
    }
    // The close-up scene states fix the named fighter's first two slots.
    f0->colourA = 28;
    for (int32_t scene : {12, 13, 14, 15}) {
        state->sceneState = scene;
        Store32(kCloseUpFighterWordAddress, f0.Address());
        Step();
        EXPECT_EQ(f0->poseState.defaultHolders[0], scene == 12 ? 8 : 9) << scene;
        EXPECT_EQ(f0->poseState.defaultHolders[1], scene == 12 ? 12 : 13) << scene;
    }
    Store32(kCloseUpFighterWordAddress, f1.Address());
    Step();
    EXPECT_EQ(f0->poseState.defaultHolders[0], 8);
}

TEST_F(PoseStepTest, HiddenPartsAreMaskedAndCollapsed) {
    const int8_t list[] = {3, 70, -5, 0};
    for (int i = 0; i < 4; ++i) Store8(kHiddenPartListAddress + i, static_cast<uint8_t>(list[i]));
    state->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x1;
    Store32(kPlayerSetupTableAddress + 52, 0x1);
    for (int k = 0; k < 3; ++k) Fill(Matrix(k, 70), 3.0f);
    // A fade in progress leaves every part shown before the list applies.
    f0->footPlanting = 1;
    f0->fadeEnable = 1;
    f0->poseState.blendMask = 1;
    f0->poseState.blendWeights[0] = 1.0f;
    f0->fadeStep = 0.25f;
    Step();
    EXPECT_EQ(static_cast<uint64_t>(f0->poseState.blendMask), kAllParts & ~(uint64_t{1} << 3));
    for (int n : {3, 70})
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(Matrix(1, n)->m[i][j], 0.0f) << n;
    EXPECT_EQ(Matrix(1, 70)->m[3][0], 3.0f);  // collapsed onto its translation
    // Without the option's bit nothing is hidden.
    Store32(kPlayerSetupTableAddress + 52, 0x2);
    Step();
    EXPECT_EQ(static_cast<uint64_t>(f0->poseState.blendMask), kAllParts);
    EXPECT_EQ(Matrix(2, 70)->m[0][0], 3.0f);
}

TEST_F(PoseStepTest, DrawTasksFollowTheNewBuffer) {
    const GuestAddress body = Alloc(128), part = Alloc(128);
    f0->partBone = 7;
    f0->secondDisplayTask = GuestPtr<game::framework::TaskNode>(part);
    Step();  // no body task: the part task is left alone too
    EXPECT_EQ(Load32(part + 92), 0u);
    f0->mainDisplayTask = GuestPtr<game::framework::TaskNode>(body);
    Step();
    EXPECT_EQ(Load32(body + 92), Buffer(2) + 128);
    EXPECT_EQ(Load32(part + 92), Buffer(2) + 64 * 7);
}

TEST_F(PoseStepTest, FacingYawAndBearingFollowThePose) {
    f0->yaw = 0.25f;
    f0->facingYaw = 0.0f;
    f0->angle166C = 0.375f;
    f0->throwTurn = 0.5f;
    Step();
    const float facing = f0->poseState.motionPhaseB + 0.25f;
    EXPECT_EQ(f0->facingYaw, facing);
    EXPECT_FLOAT_EQ(f0->angle166C, game::framework::WrapSignedUnit(0.375f + facing));
    EXPECT_EQ(f0->throwTurn, 0.0f);  // no hold: the yaw offset is held at 0.0
    f0->byteVariables[28] = 1;
    f0->throwTurn = 0.5f;
    Step();
    EXPECT_EQ(f0->throwTurn, 0.5f);
}

TEST_F(PoseStepTest, DriftTakesTheHandedOverStep) {
    f0->blockedSumX = 0.5f;
    f0->blockedSumZ = -0.25f;
    f0->drift[0] = 1.0f;
    Step();
    EXPECT_EQ(f0->drift[0], 1.0f);
    FighterShared()->stepFlagWords[0] = 1;
    Step();
    EXPECT_EQ(f0->drift[0], 1.5f);
    EXPECT_EQ(f0->drift[2], -0.25f);
}

TEST_F(PoseStepTest, RootApproach) {
    struct Case {
        float fraction;
        float target[3];
        float x, y, z;
        float fractionAfter;
    };
    const Case cases[] = {
        {0.0f, {4.0f, 4.0f, 4.0f}, 0.0f, 0.0f, 0.0f, 0.0f},  // 0.0 does nothing
        {-1.0f, {4.0f, 4.0f, 4.0f}, 0.0f, 0.0f, 0.0f, -1.0f},
        {0.5f, {4.0f, 4.0f, 4.0f}, 2.0f, 2.0f, 2.0f, 0.5f},
        {0.99f, {1.0f, 100.0f, 0.0f}, 0.99f, 99.0f, 0.0f, 0.0f},  // XZ close: ends with y still far
    };
    for (const Case& c : cases) {
        f0->bodyX = 0.0f;
        f0->rootHeight = 0.0f;
        f0->bodyZ = 0.0f;
        f0->approachFraction = c.fraction;
        for (int a = 0; a < 3; ++a) f0->approachTarget[a] = c.target[a];
        ApproachRootTarget(f0);
        EXPECT_FLOAT_EQ(f0->bodyX, c.x) << c.fraction;
        EXPECT_FLOAT_EQ(f0->rootHeight, c.y) << c.fraction;
        EXPECT_FLOAT_EQ(f0->bodyZ, c.z) << c.fraction;
        EXPECT_EQ(f0->approachFraction, c.fractionAfter) << c.fraction;
    }
}

TEST_F(PoseStepTest, PartFadeNeverGoesBelowZero) {
    struct Case {
        uint32_t planted, enable;
        uint64_t mask;
        float weight, step;
        float value;
    };
    const Case cases[] = {
        {1, 1, 1, 0.75f, 0.25f, 0.5f}, {1, 1, 1, 0.25f, 0.5f, 0.0f},  // floored
        {1, 1, 2, 0.75f, 0.25f, 0.0f},                                // part 0 hidden: nothing to fade from
        {0, 1, 1, 0.75f, 0.25f, 0.0f},                                // enables off
        {1, 0, 1, 0.75f, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        f0->footPlanting = c.planted;
        f0->fadeEnable = c.enable;
        f0->poseState.blendMask = c.mask;
        for (auto& w : f0->poseState.blendWeights) w = c.weight;
        f0->fadeStep = c.step;
        UpdateModelPartFade(f0);
        if (c.value > 0.0f) {
            EXPECT_EQ(f0->poseState.blendWeights[31], c.value);
            EXPECT_EQ(static_cast<uint64_t>(f0->poseState.blendMask), kAllParts);
        } else {
            EXPECT_EQ(static_cast<uint64_t>(f0->poseState.blendMask), 0u);  // below the least value
        }
        EXPECT_EQ(f0->poseState.blendSource.Address(), Buffer(2));
    }
}

}  // namespace

// ---- character 25's part swap ---------------------------------------------------------------

namespace {

class SwapScaleTest : public PoseStepTest {
protected:
    SwapScaleTest() {
        StoreFloat(0x82000950, 0.25f);  // step
        StoreFloat(0x82000930, 2.0f);   // x scale slope
        StoreFloat(0x82000934, 0.5f);   // x scale offset
        f0->characterId = 25;
        f0->partBone = 10;
        f0->boneSetIndex = 0;
        for (int n = 0; n < 256; ++n) Fill(Matrix(0, n), 1.0f);
        for (int n = 0; n < 16; ++n) Fill(Matrix(1, n), 1.0f);
    }
    void Swap() { UpdateStyleSwapScale(f0.Address()); }
    // 0: zeroed, 1: untouched, 2: scaled by (2v + 0.5, v, v).
    int Kind(int k, int n, float v) {
        const Matrix44& m = *Matrix(k, n);
        if (m.m[3][3] == 0.0f) return 0;
        if (m.m[0][0] == 1.0f && m.m[1][0] == 1.0f) return 1;
        return m.m[0][0] == 2.0f * v + 0.5f && m.m[1][1] == v && m.m[2][0] == v && m.m[3][0] == 1.0f ? 2 : -1;
    }
};

TEST_F(SwapScaleTest, PartMatricesByStyle) {
    struct Case {
        int16_t style;
        std::vector<int> kinds;  // matrices b .. b + 9
    };
    const Case cases[] = {
        {1, {2, 0, 1, 1, 1, 1, 1, 1, 1, 1}}, {25, {2, 0, 1, 1, 1, 1, 1, 1, 1, 1}}, {4, {0, 2, 1, 1, 1, 1, 1, 1, 1, 1}},
        {5, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1}}, {11, {2, 2, 2, 2, 2, 2, 2, 2, 2, 1}}, {7, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 32; ++n) Fill(Matrix(0, n), 1.0f);
        f0->colourB = c.style;
        Swap();  // idle: the value is 1.0
        std::vector<int> kinds;
        for (int k = 0; k < 10; ++k) kinds.push_back(Kind(0, 10 + k, 1.0f));
        EXPECT_EQ(kinds, c.kinds) << c.style;
        EXPECT_EQ(f0->shortVariables[26], c.style);  // the loaded part follows the style
    }
}

TEST_F(SwapScaleTest, ShrinkAndGrowByTheStep) {
    f0->colourB = 11;
    f0->shortVariables[28] = 1;
    f0->floatCurrent[11] = 1.0f;
    Swap();
    EXPECT_EQ(f0->floatCurrent[11], 0.75f);
    EXPECT_EQ(Kind(0, 10, 0.75f), 2);
    EXPECT_EQ(f0->shortVariables[28], 1);
    f0->shortVariables[28] = 2;
    f0->floatCurrent[11] = 0.5f;
    Swap();
    EXPECT_EQ(f0->floatCurrent[11], 0.75f);
    Swap();
    EXPECT_EQ(f0->floatCurrent[11], 1.0f);  // ends at exactly 1.0
    EXPECT_EQ(f0->shortVariables[28], 0);
    // Mode 10 forces the idle state before it is read.
    f0->shortVariables[28] = 2;
    f0->floatCurrent[11] = 0.5f;
    game::flow::GetModeControl()->currentMode = 10;
    Swap();
    EXPECT_EQ(f0->floatCurrent[11], 1.0f);
    EXPECT_EQ(f0->shortVariables[28], 0);
}

TEST_F(SwapScaleTest, SceneStateFourScalesThePreviousBuffer) {
    game::flow::GetGameState()->stateAtRun = 4;
    f0->previousBoneMatrices = Buffer(1);
    f0->colourB = 1;
    f0->shortVariables[28] = 1;
    f0->floatCurrent[11] = 0.5f;
    Swap();
    EXPECT_EQ(f0->floatCurrent[11], 0.5f);
    EXPECT_EQ(f0->shortVariables[28], 1);  // not advanced
    EXPECT_EQ(Kind(1, 10, 0.5f), 2);
    EXPECT_EQ(Kind(1, 11, 0.5f), 0);
    EXPECT_EQ(Kind(0, 10, 0.5f), 1);
}

TEST_F(SwapScaleTest, OtherCharactersAndBonesPastTheBufferAreLeftAlone) {
    f0->characterId = 24;
    f0->colourB = 5;
    Swap();
    EXPECT_EQ(Kind(0, 10, 1.0f), 1);
    EXPECT_EQ(f0->shortVariables[26], 0);
    // An attach bone near the end of the buffer: only its matrices up to 255.
    f0->characterId = 25;
    f0->colourB = 11;
    f0->partBone = 250;
    Fill(Matrix(1, 0), 1.0f);
    Swap();
    for (int n = 250; n < 256; ++n) EXPECT_EQ(Kind(0, n, 1.0f), 2) << n;
    EXPECT_EQ(Kind(1, 0, 1.0f), 1);  // the next buffer's first matrix
    EXPECT_EQ(Kind(1, 2, 1.0f), 1);
    f0->partBone = -4;  // before the buffer: nothing
    Fill(Matrix(0, 0), 1.0f);
    Swap();
    EXPECT_EQ(Kind(0, 0, 1.0f), 2);  // k = 4..8 reach matrices 0..4
    EXPECT_EQ(Kind(0, 5, 1.0f), 1);
}

}  // namespace
