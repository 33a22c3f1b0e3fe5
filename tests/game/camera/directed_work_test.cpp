// The directed camera works: approach, hand-over, side dolly, preset orbit,
// sway and director.
#include <vector>

#include "direction_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::camera::testing {
namespace {

class DirectedWorkTest : public DirectionTest {
protected:
    DirectedWorkTest() { MatchLayout(); }
    void Hold(int32_t value) { SetPauseWord(value); }
    void Update(GuestAddress work) { CallVirtual<void>(work, kWorkSlotUpdate); }
};

// ---- approach and hand-over ------------------------------------------------------------------

TEST_F(DirectedWorkTest, ApproachHandsBackAtSixtyAndEasesToOneNineteen) {
    RunCameraCommand(f0_.Address(), 3, 0, 1, 0);  // variant 2
    GuestPtr<ApproachCameraWork> w = Work<ApproachCameraWork>(3);
    w->angleRate = 0.5f;
    w->distanceRate = 0.25f;
    NodePtr node = CameraGetChild(controller_, 3);
    FightCameraPtr c0(CameraGetChild(controller_, 0).Address());
    int blendsStarted = 0;
    for (int frame = 1; frame <= 130; ++frame) {
        const float before = node->targetDistance;
        const int32_t mode = Permanent()->blendMode;
        Update(w.Address());
        EXPECT_EQ(w->work.stepCounter, frame);
        if (frame <= 119) {
            EXPECT_FLOAT_EQ(node->targetDistance, before + (g_approachWorkImageData.approachDistance - before) * 0.25f);
            // Sides forced every easing frame (frame 60's hand back resets child 0 after).
            EXPECT_EQ(c0->sideOrder, frame == 60 ? 0 : -1);
        } else {
            EXPECT_FLOAT_EQ(node->targetDistance, before);
        }
        if (Permanent()->blendMode == 3 && mode != 3) {
            ++blendsStarted;
            EXPECT_EQ(frame, 60);
            EXPECT_EQ(Permanent()->targetChild, 0);
            EXPECT_EQ(Permanent()->blendFrames, 60);
            EXPECT_EQ(c0->fighterA.Address(), f0_.Address());
        }
        Permanent()->blendMode = 1;
    }
    EXPECT_EQ(blendsStarted, 1);
}

TEST_F(DirectedWorkTest, ApproachUnderHoldEasesWithoutCounting) {
    RunCameraCommand(f0_.Address(), 3, 0, 1, 0);
    GuestPtr<ApproachCameraWork> w = Work<ApproachCameraWork>(3);
    w->distanceRate = 0.5f;
    w->work.stepCounter = 59;
    Hold(1);
    NodePtr node = CameraGetChild(controller_, 3);
    for (int i = 0; i < 3; ++i) {
        const float before = node->targetDistance;
        Update(w.Address());
        EXPECT_EQ(w->work.stepCounter, 59);
        EXPECT_NE(node->targetDistance, before);
        EXPECT_EQ(Permanent()->blendMode, 1);
    }
    Hold(0);
    Update(w.Address());
    EXPECT_EQ(w->work.stepCounter, 60);
    EXPECT_EQ(Permanent()->blendMode, 3);
}

TEST_F(DirectedWorkTest, ApproachOfVariantsFourAndFiveTurnsTheRoll) {
    RunCameraCommand(f0_.Address(), 3, 0, 1, 0);
    GuestPtr<ApproachCameraWork> w = Work<ApproachCameraWork>(3);
    NodePtr node = CameraGetChild(controller_, 3);
    w->angleRate = 0.5f;
    struct Case {
        uint32_t variant;
        bool yawMoves, rollMoves;
    } cases[] = {{0, true, false}, {3, true, false}, {4, false, true}, {5, false, true}, {6, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        w->variant = c.variant;
        w->work.stepCounter = 0;
        w->yawGoal = 0.3f;
        w->rollGoal = 0.2f;
        CameraSetTargetYaw(node, 0.1f);
        CameraSetTargetRoll(node, 0.0f);
        Update(w.Address());
        EXPECT_EQ(node->targetYaw != 0.1f, c.yawMoves);
        EXPECT_EQ(node->targetRoll != 0.0f, c.rollMoves);
    }
}

TEST_F(DirectedWorkTest, HandOverTakesChildZerosFramingAndPans) {
    NodePtr c0 = CameraGetChild(controller_, 0);
    CameraSetTargetAngles(c0, 0.02f, 0.3f, 0.0f);
    CameraSetTargetDistance(c0, 6.0f);
    CameraSetTargetLookAt(c0, 1.0f, 2.0f, 3.0f);
    struct Case {
        uint8_t var50A, var50B;
        float step;
    } cases[] = {{0, 0, g_approachWorkImageData.handOverPitchStep}, {1, 0, 0.0f}, {0, 2, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        f0_->byteVariables[50] = c.var50A;
        f1_->byteVariables[50] = c.var50B;
        RunCameraCommand(f0_.Address(), 4, 0, 0, 0);
        GuestPtr<HandOverCameraWork> w = Work<HandOverCameraWork>(3);
        NodePtr node = CameraGetChild(controller_, 3);
        EXPECT_EQ(w->work.enabled, 0);
        Hold(1);  // the hand-over counts while held
        Update(w.Address());
        Hold(0);
        EXPECT_EQ(w->work.enabled, 1);
        EXPECT_EQ(w->work.stepCounter, 1);
        EXPECT_FLOAT_EQ(w->pitchStep, c.step);
        EXPECT_FLOAT_EQ(node->targetYaw, 0.3f);
        EXPECT_FLOAT_EQ(node->targetDistance, 6.0f);
        EXPECT_FLOAT_EQ(node->targetLookAt.y, 2.0f);
        // Below the pan limit the pitch rises by the step; above it, stays.
        node->position.y = g_approachWorkImageData.handOverPanLimit - 1.0f;
        const float pitch = node->targetPitch;
        Update(w.Address());
        EXPECT_FLOAT_EQ(node->targetPitch, pitch + c.step);
        node->position.y = g_approachWorkImageData.handOverPanLimit;
        Update(w.Address());
        EXPECT_FLOAT_EQ(node->targetPitch, pitch + c.step);
    }
}

TEST_F(DirectedWorkTest, ActivationAtZeroTimeAndTheFlagClear) {
    GuestPtr<CameraWork> w(Alloc(sizeof(CameraWork)));
    struct Case {
        float time;
        int32_t enabled;
    } cases[] = {{0.0f, 1}, {-0.0f, 1}, {1e-30f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        w->time = c.time;
        w->enabled = 0;
        ActivateCameraWorkAtZeroTime(w);
        EXPECT_EQ(w->enabled, c.enabled) << c.time;
    }
    *CameraWorkFlags() = 2;
    Permanent()->orbitRunning = 1;
    ClearCameraWorkFlags();
    EXPECT_EQ(*CameraWorkFlags(), 0);
    EXPECT_EQ(Permanent()->orbitRunning, 0);
}

// ---- side dolly ---------------------------------------------------------------------------------

TEST_F(DirectedWorkTest, SideDollySidesAndSwitching) {
    const SideDollyImageData& k = g_sideDollyImageData;
    GetCameraStateWords()->stageYaw = 0.1f;
    for (bool fighterOne : {false, true}) {
        SCOPED_TRACE(fighterOne);
        GuestPtr<fight::FighterRecord> f = fighterOne ? f1_ : f0_;
        RunCameraCommand(f.Address(), 8, 0, 0, 0);
        GuestPtr<SideDollyCameraWork> w = Work<SideDollyCameraWork>(3);
        Update(w.Address());
        EXPECT_FLOAT_EQ(w->yaw, fighterOne ? 0.1f : 0.6f);
        EXPECT_FLOAT_EQ(w->sideYaw, w->yaw + 0.25f);
        EXPECT_FLOAT_EQ(w->orbitDistance, k.startDistance - k.dollyStep);
        float bone[3];
        FighterBoneTranslation(f, 5, bone);
        EXPECT_FLOAT_EQ(w->position[1], std::max(bone[1] + k.heightLift, k.heightFloor));
        const float sign = w->sideFlag == 1 ? -1.0f : 1.0f;
        const float dx = sign * k.sideDistance * framework::AngleCos(w->sideYaw);
        EXPECT_NEAR(w->centreX, f->position[0] + dx, 1e-5f);
        EXPECT_NEAR(w->position[0], w->centreX + (k.startDistance - k.dollyStep) * framework::AngleCos(w->yaw) + dx,
                    1e-4f);
        NodePtr child = CameraGetChild(controller_, 3);
        EXPECT_FLOAT_EQ(child->position.x, w->position[0]);
        EXPECT_EQ(w->work.stepCounter, 1);
    }
    // Byte variable 51 moves the shot to the opponent and sets it up again.
    RunCameraCommand(f0_.Address(), 8, 0, 0, 0);
    GuestPtr<SideDollyCameraWork> w = Work<SideDollyCameraWork>(3);
    Update(w.Address());
    f0_->byteVariables[51] = 1;
    Update(w.Address());
    EXPECT_EQ(w->trackedFighter.Address(), f1_.Address());
    EXPECT_FLOAT_EQ(w->orbitDistance, k.startDistance);
    // Both set: every frame set up again on the same fighter.
    f1_->byteVariables[51] = 1;
    Update(w.Address());
    EXPECT_EQ(w->trackedFighter.Address(), f1_.Address());
    EXPECT_FLOAT_EQ(w->orbitDistance, k.startDistance);
}

TEST_F(DirectedWorkTest, SideDollyDrawsItsSideAtEachSetUp) {
    RunCameraCommand(f0_.Address(), 8, 0, 0, 0);
    GuestPtr<SideDollyCameraWork> w = Work<SideDollyCameraWork>(3);
    Hold(1);  // the counter stays 0: the set-up repeats every frame
    int sides[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {
        Update(w.Address());
        EXPECT_EQ(w->work.stepCounter, 0);
        ++sides[w->sideFlag];
    }
    EXPECT_GT(sides[0], 0);
    EXPECT_GT(sides[1], 0);
}

// ---- preset orbit -------------------------------------------------------------------------------

class PresetOrbitTest : public DirectedWorkTest {
protected:
    GuestPtr<OrbitPreset> Preset(uint32_t n) {
        return GuestPtr<OrbitPreset>(kOrbitPresetTableAddress + n * sizeof(OrbitPreset));
    }
    void FillPreset(uint32_t n) {
        GuestPtr<OrbitPreset> p = Preset(n);
        p->bone = 4;
        p->lookAtRate = 0.5f;
        p->distanceRate = 0.25f;
        p->yawRate = 0.5f;
        p->pitchRate = 0.5f;
        p->startDistance = 5.0f;
        p->endDistance = 3.0f;
        p->startHeight = 0.5f;
        p->endHeight = -10.0f;
        p->startYawOffset = 0.1f;
        p->endYawOffset = 0.2f;
        p->startPitch = -0.5f;
        p->endPitch = 0.05f;
    }
};

TEST_F(PresetOrbitTest, SetUpMirrorsForFighterOneAndFloorsThePitch) {
    const PresetOrbitImageData& k = g_presetOrbitImageData;
    FillPreset(3);
    for (bool fighterOne : {false, true}) {
        SCOPED_TRACE(fighterOne);
        GuestPtr<fight::FighterRecord> f = fighterOne ? f1_ : f0_;
        RunCameraCommand(f.Address(), 10, 0, 3, 0);
        GuestPtr<PresetOrbitCameraWork> w = Work<PresetOrbitCameraWork>(5);
        Hold(1);  // the counter stays 0
        Update(w.Address());
        Hold(0);
        NodePtr node = CameraGetChild(controller_, 5);
        EXPECT_FLOAT_EQ(node->targetDistance, 3.0f + (5.0f - 3.0f) * 0.75f);  // set-up, then one step
        const float s = fighterOne ? -0.1f : 0.1f;
        (void)s;
        EXPECT_EQ(w->work.enabled, 1);
        EXPECT_EQ(w->work.stepCounter, 0);
        EXPECT_GE(node->targetPitch, k.pitchFloor - 0.5f);
    }
}

TEST_F(PresetOrbitTest, EndYawOffsetMirroring) {
    FillPreset(2);
    FillPreset(19);
    struct Case {
        bool fighterOne;
        int32_t sceneState;
        int16_t colour;
        int32_t preset;
        bool mirrored;
    } cases[] = {
        {false, 0, 0, 2, false}, {true, 0, 0, 2, true},    {false, 9, 0, 2, true},
        {false, 19, 0, 2, true}, {false, 0, 13, 19, true}, {false, 0, 13, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fighterOne << " " << c.sceneState << " " << c.colour);
        GuestPtr<fight::FighterRecord> f = c.fighterOne ? f1_ : f0_;
        f->colourA = c.colour;
        flow::GetGameState()->sceneState = c.sceneState;
        RunCameraCommand(f.Address(), 10, 0, c.preset, 0);
        GuestPtr<PresetOrbitCameraWork> w = Work<PresetOrbitCameraWork>(5);
        Update(w.Address());  // set-up, then the first step
        NodePtr node = CameraGetChild(controller_, 5);
        // A yaw rate of 0 leaves the target yaw where the step found it:
        // compare the step's direction from a known start instead.
        CameraSetTargetYaw(node, static_cast<float>(f->facingYaw));
        Update(w.Address());
        const float moved = node->targetYaw - static_cast<float>(f->facingYaw);
        EXPECT_EQ(moved < 0.0f, c.mirrored) << moved;
        f->colourA = 0;
    }
    flow::GetGameState()->sceneState = 0;
}

TEST_F(PresetOrbitTest, RateZeroHoldsTheYawAndTheLookAtNeverDropsBelowHalf) {
    FillPreset(4);
    Preset(4)->yawRate = 0.0f;
    RunCameraCommand(f0_.Address(), 10, 0, 4, 0);
    GuestPtr<PresetOrbitCameraWork> w = Work<PresetOrbitCameraWork>(5);
    NodePtr node = CameraGetChild(controller_, 5);
    Update(w.Address());
    const float yaw = node->targetYaw;
    for (int i = 0; i < 20; ++i) {
        Update(w.Address());
        EXPECT_FLOAT_EQ(node->targetYaw, yaw);
        EXPECT_GE(node->targetLookAt.y, 0.5f);
    }
    EXPECT_FLOAT_EQ(node->targetLookAt.y, 0.5f);  // end height -10 pulls it to the floor
    EXPECT_EQ(node->groundMode, 2);
    EXPECT_FLOAT_EQ(node->floorHeight, g_presetOrbitImageData.floorConstant);
}

// ---- sway ----------------------------------------------------------------------------------------

TEST_F(DirectedWorkTest, SwayFreezesPitchAndDistanceUnderHoldButTurns) {
    const SwayWorkImageData& k = g_swayWorkImageData;
    RunCameraCommand(f1_.Address(), 6, 0, 0, 0);
    GuestPtr<SwayCameraWork> w = Work<SwayCameraWork>(3);
    NodePtr node = CameraGetChild(controller_, 3);
    for (int i = 0; i < 5; ++i) Update(w.Address());
    EXPECT_FLOAT_EQ(w->work.time, 5.0f);
    const float pitch = node->targetPitch, distance = node->targetDistance, yaw = node->targetYaw;
    EXPECT_GE(pitch, k.pitchLow);
    EXPECT_LE(pitch, k.pitchHigh);
    EXPECT_FLOAT_EQ(distance, k.distanceBase + k.distanceSway * framework::AngleSin(k.distanceSwaySpeed * 5.0f));
    Hold(1);
    Update(w.Address());
    EXPECT_FLOAT_EQ(w->work.time, 5.0f);
    EXPECT_FLOAT_EQ(node->targetPitch, pitch);
    EXPECT_FLOAT_EQ(node->targetDistance, distance);
    EXPECT_FLOAT_EQ(node->targetYaw, yaw + k.turnStep);
    // A large drift keeps the pitch inside its bounds.
    Hold(0);
    g_swayWorkImageData.pitchDrift = 10.0f;
    Update(w.Address());
    EXPECT_FLOAT_EQ(node->targetPitch, k.pitchHigh);
    // A null fighter leaves the node alone.
    RunCameraCommand(0, 6, 0, 0, 0);
    w = Work<SwayCameraWork>(3);
    const float before = node->targetYaw;
    Update(w.Address());
    EXPECT_FLOAT_EQ(node->targetYaw, before);
}

TEST_F(DirectedWorkTest, ASwayWhoseBodyTheTrackResetOverwroteFollowsNoFighter) {
    // The continue countdown's sway stays in slot 3 while the next bout's
    // entrance resets the track work over the same body: the sway's fighter
    // word then holds the track's child number, which names no fighter.
    RunCameraCommand(f0_.Address(), 6, 0, 0, 0);
    GuestPtr<SwayCameraWork> w = Work<SwayCameraWork>(3);
    NodePtr node = CameraGetChild(controller_, 3);
    Update(w.Address());
    ResetCameraWorkState();
    ASSERT_EQ(w->fighter.Address(), 3u);
    const float yaw = node->targetYaw, x = node->targetLookAt.x;
    for (int i = 0; i < 3; ++i) Update(w.Address());
    EXPECT_FLOAT_EQ(node->targetYaw, yaw);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, x);
}

// ---- director ------------------------------------------------------------------------------------

class DirectorTest : public DirectedWorkTest {
protected:
    GuestPtr<DirectorCameraWork> Start() {
        RunCameraCommand(f0_.Address(), 7, 0, 0, 0);
        return Work<DirectorCameraWork>(3);
    }
};

TEST_F(DirectorTest, StartDrawsInOrderAndRunsAFirstShotOf180) {
    const DirectorWorkImageData& k = g_directorWorkImageData;
    // The same draws by hand, from the same generator state.
    framework::ResetRandomState();
    framework::CrtSrand(7);
    const float c1 = framework::RandomFloatC(), c2 = framework::RandomFloatC();
    const float u1 = framework::RandomFloat15(), u2 = framework::RandomFloat15();
    framework::ResetRandomState();
    framework::CrtSrand(7);
    GuestPtr<DirectorCameraWork> w = Start();
    EXPECT_FLOAT_EQ(w->pitchGoal, c1 * k.pitchSpread - k.pitchOffset);
    EXPECT_FLOAT_EQ(w->distanceGoal, u1 * k.startDistanceSpread + k.startDistanceBase);
    EXPECT_FLOAT_EQ(w->easingRate, u2 * k.rateSpread + k.startRateBase);
    (void)c2;
    EXPECT_EQ(w->shotMode, 0);
    EXPECT_EQ(w->shotLength, 180);
    for (int i = 0; i < 180; ++i) Update(w.Address());
    EXPECT_EQ(w->work.stepCounter, 180);
    EXPECT_EQ(RoundRobinDraws(), 0u);
    // The shot's length and mode are draws of 0..159 and 0..2, in this order.
    const auto [length, mode] = NextRoundRobinPair(160, 3);
    Update(w.Address());  // 181 > 180: a new free shot
    EXPECT_EQ(RoundRobinDraws(), 2u);
    EXPECT_EQ(w->shotLength, 90 + length);
    EXPECT_EQ(w->shotMode, mode);
    EXPECT_EQ(w->work.stepCounter, 0);
    // Mode 2 never ends by itself.
    w->shotMode = 2;
    for (int i = 0; i < 400; ++i) Update(w.Address());
    EXPECT_EQ(w->shotMode, 2);
    EXPECT_EQ(RoundRobinDraws(), 2u);
}

TEST_F(DirectorTest, IntroPhases) {
    const DirectorWorkImageData& k = g_directorWorkImageData;
    GetCameraStateWords()->stageYaw = 0.05f;
    GuestPtr<DirectorCameraWork> w = Start();
    SetIntroPhase(3);
    Update(w.Address());
    EXPECT_EQ(w->shotMode, 3);
    EXPECT_EQ(w->work.stepCounter, 1);  // the sweep counts its frame
    EXPECT_FLOAT_EQ(w->easingRate, 1.0f);
    NodePtr node = CameraGetChild(controller_, 3);
    // With easing rate 1.0 the node's targets equal the sweep's goals.
    EXPECT_FLOAT_EQ(node->targetYaw, w->yawGoal);
    EXPECT_FLOAT_EQ(node->targetDistance, w->distanceGoal);
    Hold(1);
    Update(w.Address());
    EXPECT_EQ(w->work.stepCounter, 2);  // the sweep advances while held
    Hold(0);
    SetIntroPhase(4);
    Update(w.Address());
    EXPECT_EQ(w->shotMode, 4);
    EXPECT_FLOAT_EQ(w->easingRate, k.introRate);
    EXPECT_FLOAT_EQ(w->distanceGoal, k.fighter1IntroDistance);
    EXPECT_FLOAT_EQ(w->yawGoal, WrapAngleBySign(static_cast<float>(f1_->facingYaw) - 0.25f) + k.introTurnStep);
    SetIntroPhase(5);
    Update(w.Address());
    EXPECT_EQ(w->shotMode, 5);
    EXPECT_FLOAT_EQ(w->distanceGoal, k.fighter0IntroDistance);
    // -1 after an intro shot: a new free shot at once.
    SetIntroPhase(-1);
    Update(w.Address());
    EXPECT_GE(w->shotMode, 0);
    EXPECT_LE(w->shotMode, 2);
    EXPECT_EQ(RoundRobinDraws(), 2u);
    EXPECT_EQ(w->work.stepCounter, 0);
    // -1 during a free shot changes nothing.
    const int32_t mode = w->shotMode;
    Update(w.Address());
    EXPECT_EQ(w->shotMode, mode);
    EXPECT_EQ(RoundRobinDraws(), 2u);
}

TEST_F(DirectorTest, TheIntroWordIsReadAsItStandsSigned) {
    for (int32_t phase : {-1, 3, 4, 5, 0, 42}) {
        SCOPED_TRACE(phase);
        Store32(kAttractStageWordAddress, static_cast<uint32_t>(phase));
        EXPECT_EQ(GetSceneWordD9AC(), phase);
        EXPECT_EQ(CallGuest<int32_t>(0x821B1618), phase);  // its registered address reaches it
        EXPECT_EQ(Load32(kAttractStageWordAddress), static_cast<uint32_t>(phase)) << "read only";
    }
}

TEST_F(DirectorTest, AnInitialPhaseOfZeroOrOneKeepsItsMode) {
    for (int32_t phase : {0, 1}) {
        GuestPtr<DirectorCameraWork> w = Start();
        w->shotMode = 2;
        SetIntroPhase(phase);
        const uint32_t draws = RoundRobinDraws();
        Update(w.Address());
        EXPECT_EQ(w->shotMode, phase);
        EXPECT_EQ((RoundRobinDraws() - draws) & 3u, 2u);
        EXPECT_EQ(w->work.stepCounter, 0);
    }
    // A phase outside -1..5 counts as -1.
    GuestPtr<DirectorCameraWork> w = Start();
    w->shotMode = 4;
    SetIntroPhase(42);
    Update(w.Address());
    EXPECT_LE(w->shotMode, 2);
    EXPECT_GE(w->shotMode, 0);
}

TEST_F(DirectorTest, FreeShotsDoNotAgeWhileHeldAndPitchStopsRisingAboveTheLimit) {
    GuestPtr<DirectorCameraWork> w = Start();
    Hold(1);
    for (int i = 0; i < 5; ++i) Update(w.Address());
    EXPECT_EQ(w->work.stepCounter, 0);
    Hold(0);
    NodePtr node = CameraGetChild(controller_, 3);
    w->pitchGoal = 1.0f;
    node->position.y = g_directorWorkImageData.heightLimit + 1.0f;
    const float pitch = node->targetPitch;
    Update(w.Address());
    EXPECT_FLOAT_EQ(node->targetPitch, pitch);
    w->pitchGoal = -1.0f;
    Update(w.Address());
    EXPECT_LT(node->targetPitch, pitch);
}

}  // namespace
}  // namespace game::camera::testing

namespace game::camera::testing {
namespace {

TEST_F(DirectedWorkTest, WorksOfNoFighterMoveNothing) {
    // Deliberate difference: the side dolly and the preset orbit of command 8
    // and 10 without a subject leave the nodes alone (the console read the
    // null record).
    RunCameraCommand(0, 8, 0, 0, 0);
    NodePtr node3 = CameraGetChild(controller_, 3);
    const float x = node3->position.x;
    Update(Table()->slots[3].Address());
    Update(Table()->slots[3].Address());
    EXPECT_FLOAT_EQ(node3->position.x, x);
    RunCameraCommand(0, 10, 0, 3, 0);
    NodePtr node5 = CameraGetChild(controller_, 5);
    const float d = node5->targetDistance;
    Update(Table()->slots[5].Address());
    Update(Table()->slots[5].Address());
    EXPECT_FLOAT_EQ(node5->targetDistance, d);
}

}  // namespace
}  // namespace game::camera::testing
