// The pad-steered cameras, the fighter-mounted classes, the orbit derivation
// and the shot camera.
#include "camera_work_fixture.h"
#include "game/camera/mounted_cameras.h"
#include "game/camera/shot_camera.h"
#include "game/framework/math/math_angle.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

class MountedTest : public WorkTest {
protected:
    MountedTest() {
        g_mountedCameraImageData = MountedCameraImageData{};
        g_shotCameraImageData = ShotCameraImageData{};
        pad_ = Alloc(sizeof(input::PadInputRecord));
    }
    void Pad(uint32_t buttons, float a1 = 0.0f, float a2 = 0.0f, float b1 = 0.0f, float b2 = 0.0f) {
        Store32(pad_, buttons);
        StoreFloat(pad_ + 16, a1);
        StoreFloat(pad_ + 20, a2);
        StoreFloat(pad_ + 24, b1);
        StoreFloat(pad_ + 28, b2);
    }
    NodePtr Built(int32_t slot, int32_t cls) {
        EXPECT_EQ(SetupCameraFromDefaults(controller_, slot, cls, pad_, 1.0f, 0.0f), 0);
        return Slot(slot);
    }
    GuestAddress pad_ = 0;
};

// ---- the pad-steered orbit camera ------------------------------------------------------------

TEST_F(MountedTest, OrbitSpeedBuildsUpToItsLimit) {
    MountedCameraImageData& k = g_mountedCameraImageData;
    k.orbitSpeedStep[0] = 0.25f;
    k.orbitSpeedLimit[0] = 0.6f;
    NodePtr node = Built(1, 1);
    node->yawLimits.speed = -0.3f;
    node->position.y = 1.0f;
    Pad(0x400);
    const float expected[] = {0.25f, 0.5f, 0.6f, 0.6f};
    for (float e : expected) {
        StepPadOrbitCamera(node, pad_, 0);
        EXPECT_FLOAT_EQ(node->yawLimits.speed, e);
    }
    Pad(0x800);
    StepPadOrbitCamera(node, pad_, 0);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, -0.25f);  // reversing restarts from 0.0
    Pad(0);
    StepPadOrbitCamera(node, pad_, 0);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.0f);
    EXPECT_EQ(node->groundMode, 3);
    EXPECT_FLOAT_EQ(node->floorHeight, 0.5f);
    EXPECT_EQ(node->padNudgeWord, 1);
}

TEST_F(MountedTest, OrbitTiltRules) {
    MountedCameraImageData& k = g_mountedCameraImageData;
    k.orbitSpeedStep[1] = 0.1f;
    k.orbitSpeedLimit[1] = 1.0f;
    k.orbitPitchLow = -0.2f;
    k.orbitPitchHigh[1] = 0.2f;
    k.orbitCeiling = 10.0f;
    k.orbitPitchUpHeight = 5.0f;
    NodePtr node = Built(1, 1);
    struct Case {
        const char* name;
        uint32_t buttons;
        float y, targetPitch, speedBefore;
        float speed, pitchAfter;
    } cases[] = {
        {"down and up: down wins", 0x3000, 1.0f, 0.0f, 0.3f, -0.1f, 0.0f},
        {"down at the low limit", 0x1000, 1.0f, -0.2f, -0.3f, 0.0f, -0.2f},
        {"up above the pitch-up height", 0x2000, 6.0f, 0.0f, 0.3f, 0.0f, 0.0f},
        {"up at the high limit", 0x2000, 1.0f, 0.25f, 0.3f, 0.0f, 0.2f},
        {"up", 0x2000, 1.0f, 0.0f, -0.3f, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->position.y = c.y;
        node->targetPitch = c.targetPitch;
        node->pitchLimits.speed = c.speedBefore;
        Pad(c.buttons);
        StepPadOrbitCamera(node, pad_, 1);
        EXPECT_FLOAT_EQ(node->pitchLimits.speed, c.speed);
        EXPECT_FLOAT_EQ(node->targetPitch, c.pitchAfter);
    }
}

TEST_F(MountedTest, OrbitCeilingReaimsThePitch) {
    g_mountedCameraImageData.orbitCeiling = 3.0f;
    NodePtr node = Built(1, 1);
    node->position.x = 0.0f, node->position.y = 5.0f, node->position.z = -4.0f;
    node->targetLookAt.x = 0.0f, node->targetLookAt.y = 0.0f, node->targetLookAt.z = 0.0f;
    node->yawLimits.speed = 0.4f;
    node->distanceLimits.speed = 0.4f;
    Pad(0);
    StepPadOrbitCamera(node, pad_, 0);
    GuestPtr<Float4> a(Alloc(16)), b(Alloc(16));
    a->x = 0.0f, a->y = 0.0f, a->z = 0.0f, a->w = 1.0f;
    b->x = 0.0f, b->y = 3.0f, b->z = -4.0f, b->w = 1.0f;
    EXPECT_FLOAT_EQ(node->targetPitch, GetPitchBetweenPoints(a, b));
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.0f);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 0.0f);
    EXPECT_FLOAT_EQ(node->padNudgeValue, 3.0f);
}

TEST_F(MountedTest, OrbitFrameUpdateByGameState) {
    NodePtr node = Built(1, 1);
    node->enabled = 1;
    node->yawLimits.speed = 0.3f;
    Pad(0);
    flow::GetGameState()->gameMode = 13;
    flow::GetGameState()->sceneState = 9;
    UpdatePadOrbitCamera(node, 1, 1);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.0f);
    EXPECT_EQ(node->padNudgeWord, 0);
    node->padNudgeWord = 5;
    UpdatePadOrbitCamera(node, 0, 1);
    EXPECT_EQ(node->padNudgeWord, 0);
    GetCameraStateWords()->cameraPadMode = 3;
    UpdatePadOrbitCamera(node, 1, 1);
    EXPECT_EQ(node->padNudgeWord, 1);
}

// ---- the pad-steered fly camera --------------------------------------------------------------

TEST_F(MountedTest, FlyStrafeStepsAndSpeeds) {
    MountedCameraImageData& k = g_mountedCameraImageData;
    k.strafeAccel = 0.1f;
    NodePtr node = Built(2, 2);
    GuestPtr<PadCamera> fly(node.Address());
    node->targetPitch = 0.0f, node->targetYaw = 0.0f, node->targetRoll = 0.0f;
    CameraSetPosition(node, 0.0f, 0.0f, 0.0f);
    // The second stick strafes by its square along the camera's negative x.
    Pad(0x80, 0.0f, 0.0f, 0.5f, 0.0f);
    StepPadFlyCamera(node);
    EXPECT_NEAR(std::fabs(node->position.x), 0.25f, 1e-6f);
    EXPECT_NEAR(node->position.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(node->targetYaw, 0.0f);
    // Held step bits: 0, then a1, then 2 a1.
    fly->moveSpeed = 0.0f;
    fly->previousButtons = 0;
    Pad(0x80 | 0x800);
    const float expected[] = {0.0f, 0.1f, 0.2f};
    for (float e : expected) {
        StepPadFlyCamera(node);
        EXPECT_FLOAT_EQ(fly->moveSpeed, e);
    }
    EXPECT_EQ(fly->previousButtons, 0x880u);
}

TEST_F(MountedTest, FlyFlightSpeedClamps) {
    MountedCameraImageData& k = g_mountedCameraImageData;
    k.stickFlightGain = 1.0f;
    k.forwardLimit = 0.5f;
    k.backwardLimit = -0.5f;
    k.flightAccel = 0.2f;
    NodePtr node = Built(2, 2);
    GuestPtr<PadCamera> fly(node.Address());
    struct Case {
        const char* name;
        uint32_t buttons;
        float a1, a2, before, after;
    } cases[] = {
        {"stick forward from backward clamps at 0", 0, 0.0f, -std::sqrt(0.1f), -0.2f, 0.0f},
        {"stick at the limit stays", 0, 0.0f, -0.9f, 0.5f, 0.5f},
        {"stick sideways decays", 0, 0.3f, 0.0f, 0.4f, 0.1f},
        {"forward button", kFlyForwardButton, 0.0f, 0.0f, 0.1f, 0.3f},
        {"both buttons: forward wins", kFlyForwardButton | kFlyBackwardButton, 0.0f, 0.0f, 0.0f, 0.2f},
        {"backward button", kFlyBackwardButton, 0.0f, 0.0f, 0.1f, -0.1f},
        {"nothing decays", 0, 0.0f, 0.0f, -0.4f, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fly->forwardSpeed = c.before;
        Pad(c.buttons, c.a1, c.a2);
        StepPadFlyCamera(node);
        EXPECT_NEAR(fly->forwardSpeed, c.after, 1e-6f);
    }
}

TEST_F(MountedTest, FlyYawWrapsAndNullInputDoesNothing) {
    g_mountedCameraImageData.yawStep = 0.0f;
    NodePtr node = Built(2, 2);
    GuestPtr<PadCamera> fly(node.Address());
    for (float yaw : {1.3f, -1.3f}) {
        node->targetYaw = yaw;
        Pad(0);
        StepPadFlyCamera(node);
        EXPECT_NEAR(node->targetYaw, yaw > 0 ? 0.3f : -0.3f, 1e-6f);
    }
    fly->inputRecord = 0;
    fly->previousButtons = 0x1234;
    node->targetYaw = 1.3f;
    StepPadFlyCamera(node);
    EXPECT_FLOAT_EQ(node->targetYaw, 1.3f);
    EXPECT_EQ(fly->previousButtons, 0x1234u);
}

TEST_F(MountedTest, FlyResetKeepsTheFlightSpeed) {
    NodePtr node = Built(2, 2);
    GuestPtr<PadCamera> fly(node.Address());
    fly->forwardSpeed = 0.3f;
    fly->previousButtons = 5;
    ResetPadFlyCamera(node);
    EXPECT_FLOAT_EQ(fly->forwardSpeed, 0.3f);
    EXPECT_EQ(fly->previousButtons, 0u);
    EXPECT_FLOAT_EQ(node->targetLookAt.y, g_mountedCameraImageData.flyLookHeight);
    EXPECT_FLOAT_EQ(node->targetDistance, g_mountedCameraImageData.flyDistance);
    EXPECT_FLOAT_EQ(node->position.z, g_mountedCameraImageData.lookAhead);
    EXPECT_EQ(node->enabled, 1);
}

// ---- fighter-mounted classes -------------------------------------------------------------------

void PutBone(GuestPtr<fight::FighterRecord> f, int32_t bone, float x, float y, float z) {
    GuestAddress m = f.Address() + offsetof(fight::FighterRecord, boneSets) +
                     (static_cast<uint32_t>(static_cast<int32_t>(f->boneSetIndex)) << 14) + 64 * bone;
    StoreFloat(m + 48, x);
    StoreFloat(m + 52, y);
    StoreFloat(m + 56, z);
}

TEST_F(MountedTest, BoneIndexClamps) {
    NodePtr bone = Built(3, 3);
    NodePtr command = Built(4, 4);
    for (uint32_t n : {40u, 0xFFFFFFFFu, 32u}) {
        BoneCameraSetBone(bone, n);
        CommandCameraSetBone(command, n);
        EXPECT_EQ(GuestPtr<BoneCamera>(bone.Address())->boneIndex, 31);
        EXPECT_EQ(GuestPtr<CommandCamera>(command.Address())->boneIndex, 31);
    }
    BoneCameraSetBone(bone, 5);
    EXPECT_EQ(GuestPtr<BoneCamera>(bone.Address())->boneIndex, 5);
}

TEST_F(MountedTest, BoneCameraLooksAtItsBoneOnlyWithInput) {
    NodePtr node = Built(3, 3);
    GuestPtr<BoneCamera> bone(node.Address());
    f1_->boneSetIndex = 1;
    PutBone(f1_, 5, 1.0f, 2.0f, 3.0f);
    BoneCameraSetFighter(node, f1_.Address());
    BoneCameraSetBone(node, 5);
    bone->placementWord = 9;
    UpdateBoneCamera(node, 1, 1);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 1.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.z, 3.0f);
    EXPECT_EQ(bone->placementWord, 0);
    PutBone(f1_, 5, 7.0f, 2.0f, 3.0f);
    UpdateBoneCamera(node, 0, 1);  // not dominant: no placement
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 1.0f);
    BoneCameraBindInput(node, 0);
    UpdateBoneCamera(node, 1, 1);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 1.0f);
}

TEST_F(MountedTest, ClassResets) {
    CameraImageData& c = g_cameraImageData;
    MountedCameraImageData& k = g_mountedCameraImageData;
    NodePtr bone = Built(3, 3);
    EXPECT_EQ(bone->enabled, 1);
    EXPECT_FLOAT_EQ(bone->distanceLimits.min, 0.5f);
    EXPECT_FLOAT_EQ(bone->pitchLimits.max, 0.25f);
    EXPECT_FLOAT_EQ(bone->yawLimits.min, k.boneYawLowLimit);
    EXPECT_FLOAT_EQ(bone->targetDistance, c.mountDistance);
    EXPECT_FLOAT_EQ(bone->fovScale, c.mountLensValue);
    EXPECT_FLOAT_EQ(bone->classResetFloat, 1.0f);
    EXPECT_EQ(GuestPtr<BoneCamera>(bone.Address())->inputRecord, pad_);
    NodePtr command = Built(4, 4);
    GuestPtr<CommandCamera> cc(command.Address());
    EXPECT_EQ(command->enabled, 0);
    EXPECT_EQ(cc->frameLimit, 180);
    EXPECT_FLOAT_EQ(cc->lowerBound[2], -1.0f);
    EXPECT_FLOAT_EQ(cc->upperBound[0], 1.0f);
    EXPECT_FLOAT_EQ(cc->rangeVectors[2][1], k.commandRangeLow);
    EXPECT_FLOAT_EQ(cc->rangeVectors[3][1], k.commandRangeHigh);
    NodePtr five = Built(5, 5);
    EXPECT_EQ(five->enabled, 1);
    EXPECT_FLOAT_EQ(five->targetLookAt.y, k.classFiveLookHeight);
    EXPECT_FLOAT_EQ(five->position.z, k.classFiveEyeDepth);
    EXPECT_FLOAT_EQ(five->distanceLimits.min, 0.0f);
}

TEST_F(MountedTest, CommandCameraFrameLimitAndCounterMotion) {
    NodePtr node = Built(4, 4);
    GuestPtr<CommandCamera> cam(node.Address());
    CommandCameraSetFighter(node, f0_.Address());
    // Limit 0 stops at once, even while held.
    SetPauseWord(1);
    node->pitchLimits.speed = 0.2f;
    node->distanceLimits.acceleration = 0.1f;
    CommandCameraSetFrameLimit(node, 0);
    UpdateCommandCamera(node, 0, 0);
    EXPECT_FLOAT_EQ(node->pitchLimits.speed, 0.0f);
    EXPECT_FLOAT_EQ(node->distanceLimits.acceleration, 0.0f);
    EXPECT_EQ(cam->frameCount, 0);
    // Held from the start with a positive limit: never counts.
    CommandCameraSetFrameLimit(node, 2);
    node->yawLimits.speed = 0.3f;
    for (int i = 0; i < 5; ++i) StepCommandCamera(node);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.3f);
    SetPauseWord(0);
    StepCommandCamera(node);
    StepCommandCamera(node);
    EXPECT_EQ(cam->frameCount, 2);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.0f);
    CommandCameraRestartFrames(node);
    EXPECT_EQ(cam->frameCount, 0);
    // Counter motion: minus the frame movement, x and z only.
    CommandCameraEnableCounterMotion(node);
    node->targetLookAt.x = 1.0f, node->targetLookAt.y = 2.0f, node->targetLookAt.z = 3.0f;
    f0_->frameMotion[0] = 0.5f;
    f0_->frameMotion[1] = -0.25f;
    StepCommandCamera(node);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 0.5f);
    EXPECT_FLOAT_EQ(node->targetLookAt.y, 2.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.z, 3.25f);
    CommandCameraDisableCounterMotion(node);
    PutBone(f0_, 0, 9.0f, 8.0f, 7.0f);
    CommandCameraSetBone(node, 0);
    StepCommandCamera(node);
    EXPECT_FLOAT_EQ(node->targetLookAt.x, 9.0f);
    CommandCameraSetLowerBoundXY(node, -3.0f);
    CommandCameraSetUpperBoundXY(node, 3.0f);
    EXPECT_FLOAT_EQ(cam->lowerBound[1], -3.0f);
    EXPECT_FLOAT_EQ(cam->upperBound[1], 3.0f);
    EXPECT_FLOAT_EQ(cam->upperBound[2], 1.0f);
}

TEST_F(MountedTest, OrbitDerivedFromAPlacedCamera) {
    NodePtr node = Built(5, 5);
    struct Case {
        float p[3], t[3];
    } cases[] = {{{0, 1, -4}, {0, 1, 0}}, {{2, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 5, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        CameraSetPosition(node, c.p[0], c.p[1], c.p[2]);
        CameraSetTargetLookAt(node, c.t[0], c.t[1], c.t[2]);
        node->roll = 0.3f;
        DeriveOrbitFromPositionEntry(node);
        float dx = c.t[0] - c.p[0], dy = c.t[1] - c.p[1], dz = c.t[2] - c.p[2];
        float yaw = framework::AngleAtan2(dz, dx) + 0.25f;
        float pitch = framework::AngleAtan2(dy, std::sqrt(dz * dz + dx * dx));
        EXPECT_NEAR(node->targetDistance, std::sqrt(dz * dz + dy * dy + dx * dx), 1e-5f);
        EXPECT_FLOAT_EQ(node->targetYaw, -yaw);
        EXPECT_FLOAT_EQ(node->yaw, -yaw);
        EXPECT_FLOAT_EQ(node->pitch, -pitch);
        EXPECT_FLOAT_EQ(node->targetPitch, -pitch);
        EXPECT_FLOAT_EQ(node->roll, 0.0f);
        EXPECT_FLOAT_EQ(node->targetRoll, 0.0f);
    }
    ClassFiveCameraSetPointA(node, 1, 2, 3);
    ClassFiveCameraSetPointB(node, 4, 5, 6);
    EXPECT_FLOAT_EQ(GuestPtr<ClassFiveCamera>(node.Address())->pointB[2], 6.0f);
}

// ---- the shot camera ---------------------------------------------------------------------------

class ShotTest : public MountedTest {
protected:
    ShotTest() {
        node_ = Built(3, 7);
        shot_ = ShotCameraPtr(node_.Address());
    }
    void Shot(float ex, float ey, float ez, float tx, float ty, float tz) {
        shot_->eyeOffset.x = ex, shot_->eyeOffset.y = ey, shot_->eyeOffset.z = ez;
        shot_->targetOffset.x = tx, shot_->targetOffset.y = ty, shot_->targetOffset.z = tz;
        shot_->shotRequest = 1;
    }
    NodePtr node_;
    ShotCameraPtr shot_;
};

TEST_F(ShotTest, ResetValues) {
    EXPECT_EQ(node_->enabled, 0);
    EXPECT_EQ(shot_->resetWord, 1);
    EXPECT_FLOAT_EQ(shot_->fovAngle, g_shotCameraImageData.shotFovAngle);
    EXPECT_FLOAT_EQ(node_->targetLookAt.y, g_shotCameraImageData.shotLookHeight);
    EXPECT_FLOAT_EQ(node_->position.z, g_shotCameraImageData.shotStartZ);
    EXPECT_EQ(shot_->shotRequest, 0);
}

TEST_F(ShotTest, AShotCutsMirrorsAndLifts) {
    input::PadTime()->frameCounter = 41;
    g_cameraImageData.defaultFloorHeight = 0.25f;  // over the flat ground at 0.0
    shot_->shotLength = 12;
    shot_->mirror = 1;
    shot_->frameYaw = 0.0f;
    shot_->basePoint[0] = 3.0f, shot_->basePoint[2] = 5.0f;
    shot_->referenceX = 3.0f, shot_->referenceZ = 5.0f;
    Shot(2.0f, 0.1f, -4.0f, 1.0f, 2.0f, 0.0f);
    UpdateShotCamera(node_);
    EXPECT_EQ(shot_->shotRequest, 0);
    EXPECT_EQ(shot_->frameStamp, 41);
    EXPECT_FLOAT_EQ(shot_->timeLength, 12.0f);
    EXPECT_FLOAT_EQ(node_->position.x, -2.0f);
    EXPECT_FLOAT_EQ(node_->position.y, 0.25f);  // lifted to ground + clearance
    EXPECT_FLOAT_EQ(node_->position.z, -4.0f);
    EXPECT_FLOAT_EQ(node_->targetLookAt.x, -1.0f);
    EXPECT_FLOAT_EQ(node_->targetLookAt.y, 2.0f);  // the target is never lifted
    EXPECT_FLOAT_EQ(node_->lookAt[0], -1.0f);
    EXPECT_FLOAT_EQ(node_->pitch, node_->targetPitch);
    EXPECT_FLOAT_EQ(node_->yaw, node_->targetYaw);
    EXPECT_FLOAT_EQ(node_->roll, 0.0f);
    // The frame turns and moves both points.
    shot_->mirror = 0;
    shot_->frameYaw = 0.25f;
    shot_->referenceX = 0.0f;
    Shot(0.0f, 3.0f, 2.0f, 0.0f, 1.0f, 0.0f);
    UpdateShotCamera(node_);
    EXPECT_NEAR(std::fabs(node_->position.x - 3.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(node_->position.z, 0.0f, 1e-5f);  // base z less reference z
    EXPECT_FLOAT_EQ(node_->position.y, 3.0f);
}

TEST_F(ShotTest, LensFromTheAngle) {
    g_shotCameraImageData.lensDivisor = 2.0f;
    g_shotCameraImageData.lensNumerator = 3.0f;
    g_fightCameraImageData.initialYawTurnSpeed = 1.0f;
    SetCameraFovFromAngle(node_, 0.25f);  // half of it: an eighth of a turn, tangent 1
    EXPECT_NEAR(node_->fovScale, 1.5f, 1e-5f);
    SetCameraFovFromAngle(node_, -0.25f);
    EXPECT_NEAR(node_->fovScale, 1.5f, 1e-5f);
    // An angle of 0 keeps the lens value.
    SetCameraFovFromAngle(node_, 0.0f);
    EXPECT_NEAR(node_->fovScale, 1.5f, 1e-5f);
    EXPECT_FALSE(std::isinf(static_cast<float>(node_->fovScale)));
}

TEST_F(ShotTest, NoRequestOnlyFollowsAndStamps) {
    input::PadTime()->frameCounter = 7;
    node_->targetYaw = 0.5f;
    node_->yaw = 0.0f;
    node_->angleRate = 0.5f;
    shot_->timeLength = 9.0f;
    UpdateShotCamera(node_);
    EXPECT_FLOAT_EQ(node_->yaw, 0.25f);
    EXPECT_FLOAT_EQ(shot_->timeLength, 9.0f);
    EXPECT_EQ(shot_->frameStamp, 7);
    SetTrackCameraLength(shot_, 4.0f);
    SetTrackCameraTime(shot_, 2.0f);
    SetTrackCameraLoopTime(shot_, 1.0f);
    SetTrackCameraWord(shot_, 3);
    EXPECT_FLOAT_EQ(shot_->timeLength, 4.0f);
    EXPECT_FLOAT_EQ(shot_->currentTime, 2.0f);
    EXPECT_FLOAT_EQ(shot_->loopTime, 1.0f);
    EXPECT_EQ(shot_->trackWord, 3);
}

}  // namespace
}  // namespace game::camera::testing
