// The pad-steered and fighter-mounted camera classes.
#include "game/camera/mounted_cameras.h"

#include <cmath>

#include "game/camera/camera_work.h"
#include "game/camera/fight_camera.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/framework/math/math_scalar.h"

namespace game::camera {

namespace {

using fight::FighterRecord;

constexpr float kQuarterTurn = 0.25f;
constexpr uint32_t kLastBone = 31;

GuestPtr<PadCamera> Pad(NodePtr node) { return GuestPtr<PadCamera>(node.Address()); }
GuestPtr<BoneCamera> Bone(NodePtr node) { return GuestPtr<BoneCamera>(node.Address()); }
GuestPtr<CommandCamera> Command(NodePtr node) { return GuestPtr<CommandCamera>(node.Address()); }
GuestPtr<ClassFiveCamera> ClassFive(NodePtr node) { return GuestPtr<ClassFiveCamera>(node.Address()); }

using framework::GameHoldWord;

float PositionY(NodePtr node) { return CallVirtual<float>(node.Address(), kSlotGetPositionY); }

void SetTargetLookAtVirtual(NodePtr node, const float p[3]) {
    CallVirtual<void>(node.Address(), kSlotSetTargetLookAt, p[0], p[1], p[2]);
}

uint32_t ClampBone(uint32_t bone) { return bone >= 32 ? kLastBone : bone; }

void ResetLens(NodePtr node) {
    CallVirtual<void>(node.Address(), kSlotSetFovScale, g_cameraImageData.mountLensValue);
    CallVirtual<void>(node.Address(), kSlotSetExtraScalar, 1.0f);
}

}  // namespace

void FighterBoneTranslation(GuestPtr<FighterRecord> fighter, int32_t bone, float out[3]) {
    uint32_t bank = static_cast<uint32_t>(static_cast<int32_t>(fighter->boneSetIndex));
    GuestPtr<Matrix44> m(fighter.Address() + static_cast<GuestAddress>(offsetof(FighterRecord, boneSets)) +
                         (bank << 14) + static_cast<uint32_t>(bone) * static_cast<GuestAddress>(sizeof(Matrix44)));
    for (int i = 0; i < 3; ++i) out[i] = m->m[3][i];
}

// ---- the pad-steered orbit camera -----------------------------------------------------------

void UpdatePadOrbitCamera(NodePtr node, int32_t dominant, int32_t enable) {
    if (dominant != 0 && enable != 0 && node->enabled != 0) {
        flow::GameState& game = *flow::GetGameState();
        if (GetCameraStateWords()->cameraPadMode == 3) {
            StepPadOrbitCamera(node, Pad(node)->inputRecord, 0);
        } else if (game.gameMode == flow::kGameModeSparring) {
            if (game.sceneState == flow::kSceneStateModeEnd) {
                StepPadOrbitCamera(node, Pad(node)->inputRecord, 1);
            } else if (game.sceneState == flow::kSceneStateGameEnd) {
                node->distanceLimits.speed = 0.0f;
                node->pitchLimits.speed = 0.0f;
                node->yawLimits.speed = 0.0f;
            }
        }
    }
    if (dominant == 0 || enable == 0) node->padNudgeWord = 0;
    UpdateCameraMotion(node, 0);
}
GUEST_ROUTINE(UpdatePadOrbitCamera);

void StepPadOrbitCamera(NodePtr node, GuestAddress input, int32_t mode) {
    // With no bound input the step does not run.
    if (input == 0) return;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    const int m = mode != 0 ? 1 : 0;
    const float b = k.orbitSpeedStep[m], limit = k.orbitSpeedLimit[m], high = k.orbitPitchHigh[m];
    node->groundMode = 3;
    node->floorHeight = 0.5f;
    node->padNudgeWord = 1;
    node->padNudgeValue = k.orbitCeiling;
    const uint32_t buttons = Load32(input);
    float y = PositionY(node);
    if (y > k.orbitCeiling && (buttons & 0x1000u) == 0) {
        GuestStackFrame frame(2 * sizeof(Float4));
        GuestPtr<Float4> a = frame.Alloc<Float4>();
        GuestPtr<Float4> c = frame.Alloc<Float4>();
        *a = node->targetLookAt;
        a->w = 1.0f;
        c->x = CallVirtual<float>(node.Address(), kSlotGetPositionX);
        c->y = k.orbitCeiling;
        c->z = CallVirtual<float>(node.Address(), kSlotGetPositionZ);
        c->w = 1.0f;
        node->targetPitch = GetPitchBetweenPoints(a, c);
        node->distanceLimits.speed = 0.0f;
        node->yawLimits.speed = 0.0f;
        node->pitchLimits.speed = 0.0f;
    }
    node->distanceLimits.speed = static_cast<float>(node->distanceLimits.speed) * kQuarterTurn;
    be<float>& yaw = node->yawLimits.speed;
    if (buttons & 0x400u) {
        float s = yaw;
        if (!(s > 0.0f)) s = 0.0f;
        s = s + b;
        yaw = s < limit ? s : limit;
    } else if (buttons & 0x800u) {
        float s = yaw;
        if (s >= 0.0f) s = 0.0f;
        s = s - b;
        yaw = s > -limit ? s : -limit;
    } else {
        yaw = 0.0f;
    }
    be<float>& pitch = node->pitchLimits.speed;
    if (buttons & 0x1000u) {
        if (!(static_cast<float>(node->targetPitch) > k.orbitPitchLow)) {
            node->targetPitch = k.orbitPitchLow;
            pitch = 0.0f;
        } else {
            float s = pitch;
            if (s >= 0.0f) s = 0.0f;
            s = s - b;
            pitch = s > -limit ? s : -limit;
        }
    } else {
        float y2 = PositionY(node);
        if (!(y2 < k.orbitPitchUpHeight) || (buttons & 0x2000u) == 0) {
            pitch = 0.0f;
        } else if (!(static_cast<float>(node->targetPitch) < high)) {
            node->targetPitch = high;
            pitch = 0.0f;
        } else {
            float s = pitch;
            if (!(s > 0.0f)) s = 0.0f;
            s = s + b;
            pitch = s < limit ? s : limit;
        }
    }
}
GUEST_ROUTINE(StepPadOrbitCamera);

GUEST_ROUTINE(PadCameraBindInput);

// ---- the pad-steered fly camera -------------------------------------------------------------

void UpdatePadFlyCamera(NodePtr node, int32_t dominant, int32_t enable) {
    if (dominant != 0 && enable != 0) StepPadFlyCamera(node);
    FollowCameraTargetsLinear(node, 0);
}
GUEST_ROUTINE(UpdatePadFlyCamera);

void StepPadFlyCamera(NodePtr node) {
    GuestPtr<PadCamera> pad = Pad(node);
    const GuestAddress input = pad->inputRecord;
    if (input == 0) return;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    const uint32_t buttons = Load32(input);
    const float a1 = LoadFloat(input + 16), a2 = LoadFloat(input + 20);
    const float b1 = LoadFloat(input + 24), b2 = LoadFloat(input + 28);
    const bool firstStick = a1 != 0.0f || a2 != 0.0f || std::isnan(a1) || std::isnan(a2);
    const bool secondStick = b1 != 0.0f || b2 != 0.0f || std::isnan(b1) || std::isnan(b2);

    GuestStackFrame frame(sizeof(Matrix44) + sizeof(Float4));
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    GuestPtr<Float4> v = frame.Alloc<Float4>();
    framework::Mat44Identity(m);
    Mat44FromCameraAngles(m, node->targetPitch, static_cast<float>(node->targetYaw) + 0.5f, node->targetRoll);
    auto move = [&](float x, float y, float z) {
        v->x = x;
        v->y = y;
        v->z = z;
        v->w = 0.0f;
        framework::TransformNormal(v, m, v);
        CameraAddPosition(node, v->x, v->y, v->z);
    };

    if (buttons & 0x80u) {
        if (secondStick) {
            if (b1 > 0.0f) move(-(b1 * b1), 0.0f, 0.0f);
            if (b1 < 0.0f) move(b1 * b1, 0.0f, 0.0f);
            if (b2 > 0.0f) move(0.0f, -(b2 * b2), 0.0f);
            if (b2 < 0.0f) move(0.0f, b2 * b2, 0.0f);
        } else {
            const uint32_t held = (buttons >> 10) & 0xFu;
            if (held != 0 && held == ((static_cast<uint32_t>(pad->previousButtons) >> 10) & 0xFu)) {
                float s = static_cast<float>(pad->moveSpeed) + k.strafeAccel;
                pad->moveSpeed = s < kQuarterTurn ? s : kQuarterTurn;
            } else {
                pad->moveSpeed = static_cast<float>(pad->moveSpeed) * kQuarterTurn;
            }
            const float s = pad->moveSpeed;
            if (buttons & 0x400u) move(-s, 0.0f, 0.0f);
            if (buttons & 0x800u) move(s, 0.0f, 0.0f);
            if (buttons & 0x2000u) move(0.0f, s, 0.0f);
            if (buttons & 0x1000u) move(0.0f, -s, 0.0f);
        }
        pad->previousButtons = buttons;
        return;
    }

    auto clamp = [](float x, float lo, float hi) {
        x = x > lo ? x : lo;
        return x < hi ? x : hi;
    };
    float speed = pad->forwardSpeed;
    if (firstStick) {
        const float g = a2 * k.stickFlightGain;
        if (a2 < 0.0f) {
            speed = clamp(std::fmaf(g, g, speed), 0.0f, k.forwardLimit);
        } else if (a2 > 0.0f) {
            speed = clamp(std::fmaf(-g, g, speed), k.backwardLimit, 0.0f);
        } else {
            speed = speed * kQuarterTurn;
        }
    } else if (buttons & kFlyForwardButton) {
        speed = clamp(speed + k.flightAccel, 0.0f, k.forwardLimit);
    } else if (buttons & kFlyBackwardButton) {
        speed = clamp(speed - k.flightAccel, k.backwardLimit, 0.0f);
    } else {
        speed = speed * kQuarterTurn;
    }
    pad->forwardSpeed = speed;

    if (secondStick) {
        const float tp = (b2 * k.stickTurnGain) * (b2 * k.stickTurnGain);
        const float ty = (b1 * k.stickTurnGain) * (b1 * k.stickTurnGain);
        if (b2 > 0.0f) node->targetPitch = node->targetPitch + tp;
        if (b2 < 0.0f) node->targetPitch = node->targetPitch - tp;
        if (b1 > 0.0f) node->targetYaw = node->targetYaw - ty;
        if (b1 < 0.0f) node->targetYaw = node->targetYaw + ty;
    } else {
        if (buttons & 0x400u) node->targetYaw = node->targetYaw - k.yawStep;
        if (buttons & 0x800u) node->targetYaw = node->targetYaw + k.yawStep;
        if (buttons & 0x2000u) node->targetPitch = node->targetPitch - k.pitchStep;
        if (buttons & 0x1000u) node->targetPitch = node->targetPitch + k.pitchStep;
    }
    node->targetYaw = framework::FracF(node->targetYaw);

    move(0.0f, 0.0f, speed);
    v->x = 0.0f;
    v->y = 0.0f;
    v->z = speed + k.lookAhead;
    v->w = 0.0f;
    framework::TransformNormal(v, m, v);
    const float px = CallVirtual<float>(node.Address(), kSlotGetPositionX) + v->x;
    const float py = CallVirtual<float>(node.Address(), kSlotGetPositionY) + v->y;
    const float pz = CallVirtual<float>(node.Address(), kSlotGetPositionZ) + v->z;
    CameraSetTargetLookAt(node, px, py, pz);
    CameraSetLookAt(node, px, py, pz);
    pad->previousButtons = buttons;
}
GUEST_ROUTINE(StepPadFlyCamera);

void ResetPadFlyCamera(NodePtr node) {
    const CameraImageData& c = g_cameraImageData;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    GuestPtr<PadCamera> pad = Pad(node);
    node->enabled = 1;
    node->auxValue = 0.0f;
    node->distanceLimits.min = 0.5f;
    node->distanceLimits.max = c.mountMaxDistance;
    node->targetLookAt.x = 0.0f;
    node->targetLookAt.y = k.flyLookHeight;
    node->targetLookAt.z = 0.0f;
    for (int i = 0; i < 3; ++i) node->lookAt[i] = 0.0f;
    node->targetDistance = k.flyDistance;
    ResetNodeAngles(node);
    node->auxRate = 1.0f;
    node->followRate = 1.0f;
    node->angleRate = 1.0f;
    pad->moveSpeed = c.resetReservedValue;
    pad->previousButtons = 0;
    pad->inputRecord = 0;
    CameraSetPosition(node, 0.0f, 1.0f, k.lookAhead);
    ResetLens(node);
    node->classResetWord = 0;
    node->classResetFloat = 1.0f;
}
GUEST_ROUTINE(ResetPadFlyCamera);

// ---- the bone camera ------------------------------------------------------------------------

void BoneCameraSetFighter(NodePtr node, GuestAddress fighter) { Bone(node)->linkedFighter = fighter; }
GUEST_ROUTINE(BoneCameraSetFighter);

void BoneCameraSetBone(NodePtr node, uint32_t bone) { Bone(node)->boneIndex = static_cast<int32_t>(ClampBone(bone)); }
GUEST_ROUTINE(BoneCameraSetBone);

void BoneCameraBindInput(NodePtr node, GuestAddress input) { Bone(node)->inputRecord = input; }
GUEST_ROUTINE(BoneCameraBindInput);

void UpdateBoneCamera(NodePtr node, int32_t dominant, int32_t enable) {
    if (dominant != 0 && enable != 0) PlaceBoneCamera(node);
    UpdateCameraMotion(node, 0);
}
GUEST_ROUTINE(UpdateBoneCamera);

void PlaceBoneCamera(NodePtr node) {
    GuestPtr<BoneCamera> bone = Bone(node);
    bone->placementWord = 0;
    const GuestAddress input = bone->inputRecord;
    if (input == 0) return;
    float p[3];
    FighterBoneTranslation(bone->linkedFighter, bone->boneIndex, p);
    SetTargetLookAtVirtual(node, p);
    if (node->enabled != 0) NudgeCameraFromPad(node, input);
}
GUEST_ROUTINE(PlaceBoneCamera);

void ResetBoneCamera(NodePtr node) {
    const CameraImageData& c = g_cameraImageData;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    GuestPtr<BoneCamera> bone = Bone(node);
    bone->boneIndex = 0;
    node->enabled = 1;
    bone->reserved17C = g_fightCameraImageData.pitchDeadZone;
    bone->word180 = 0;
    bone->placementWord = 0;
    bone->word194 = 0;
    bone->linkedFighter = fight::kFighterRecord0Address;
    CameraSetAuxValue32(node, 0.0f);
    CameraSetDistanceMin(node, 0.5f);
    CameraSetDistanceMax(node, c.mountMaxDistance);
    CameraSetAngleMaxima(node, kQuarterTurn, k.boneYawLimit, k.boneYawLimit);
    CameraSetAngleMinima(node, k.bonePitchLowLimit, k.boneYawLowLimit, k.boneYawLowLimit);
    CameraSetDistanceSpeed(node, 0.0f);
    ResetNodeLookAt(node, 0.0f, c.mountDistance);
    ResetNodeAngles(node);
    ResetNodeRates(node);
    ResetLens(node);
    node->classResetWord = 0;
    node->classResetFloat = 1.0f;
}
GUEST_ROUTINE(ResetBoneCamera);

// ---- the command camera ---------------------------------------------------------------------

void CommandCameraSetFighter(NodePtr node, GuestAddress fighter) { Command(node)->linkedFighter = fighter; }
GUEST_ROUTINE(CommandCameraSetFighter);

void CommandCameraSetBone(NodePtr node, uint32_t bone) {
    Command(node)->boneIndex = static_cast<int32_t>(ClampBone(bone));
}
GUEST_ROUTINE(CommandCameraSetBone);

void CommandCameraEnableCounterMotion(NodePtr node) { Command(node)->counterMotion = 1; }
GUEST_ROUTINE(CommandCameraEnableCounterMotion);
void CommandCameraDisableCounterMotion(NodePtr node) { Command(node)->counterMotion = 0; }
GUEST_ROUTINE(CommandCameraDisableCounterMotion);
void CommandCameraRestartFrames(NodePtr node) { Command(node)->frameCount = 0; }
GUEST_ROUTINE(CommandCameraRestartFrames);
void CommandCameraSetFrameLimit(NodePtr node, int32_t limit) { Command(node)->frameLimit = limit; }
GUEST_ROUTINE(CommandCameraSetFrameLimit);

void CommandCameraSetLowerBoundXY(NodePtr node, float value) {
    Command(node)->lowerBound[0] = value;
    Command(node)->lowerBound[1] = value;
}
GUEST_ROUTINE(CommandCameraSetLowerBoundXY);

void CommandCameraSetUpperBoundXY(NodePtr node, float value) {
    Command(node)->upperBound[0] = value;
    Command(node)->upperBound[1] = value;
}
GUEST_ROUTINE(CommandCameraSetUpperBoundXY);

void UpdateCommandCamera(NodePtr node, int32_t, int32_t) {
    StepCommandCamera(node);
    UpdateCameraMotion(node, 0);
}
GUEST_ROUTINE(UpdateCommandCamera);

void StepCommandCamera(NodePtr node) {
    GuestPtr<CommandCamera> cam = Command(node);
    GuestPtr<FighterRecord> fighter = cam->linkedFighter;
    if (fighter) {
        if (cam->counterMotion != 1) {
            float p[3];
            FighterBoneTranslation(fighter, cam->boneIndex, p);
            SetTargetLookAtVirtual(node, p);
        } else {
            CameraAddTargetLookAtX(node, -static_cast<float>(fighter->frameMotion[0]));
            CameraAddTargetLookAtZ(node, -static_cast<float>(fighter->frameMotion[1]));
        }
    }
    if (GameHoldWord() == 0) cam->frameCount = cam->frameCount + 1;
    if (cam->frameLimit <= cam->frameCount) {
        cam->frameCount = static_cast<int32_t>(cam->frameLimit);
        CameraSetPitchSpeed(node, 0.0f);
        CameraSetYawSpeed(node, 0.0f);
        CameraSetRollSpeed(node, 0.0f);
        CameraSetPitchAccel(node, 0.0f);
        CameraSetYawAccel(node, 0.0f);
        CameraSetRollAccel(node, 0.0f);
        CameraSetDistanceSpeed(node, 0.0f);
        CameraSetDistanceAccel(node, 0.0f);
    }
}
GUEST_ROUTINE(StepCommandCamera);

void ResetCommandCamera(NodePtr node) {
    const CameraImageData& c = g_cameraImageData;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    GuestPtr<CommandCamera> cam = Command(node);
    node->enabled = 0;
    cam->linkedFighter = fight::kFighterRecord0Address;
    cam->boneIndex = 0;
    cam->word17C = 0;
    cam->word188 = 0;
    CameraSetAuxValue32(node, 0.0f);
    CameraSetDistanceMin(node, 0.0f);
    CameraSetDistanceMax(node, c.mountMaxDistance);
    ResetNodeLookAt(node, 0.0f, c.mountDistance);
    ResetNodeAngles(node);
    ResetNodeRates(node);
    ResetLens(node);
    for (int i = 0; i < 3; ++i) cam->upperBound[i] = 1.0f;
    cam->frameCount = 0;
    cam->counterMotion = 0;
    cam->frameLimit = 180;
    for (int i = 0; i < 3; ++i) {
        cam->lowerBound[i] = -1.0f;
        cam->rangeVectors[0][i] = k.commandRangeLow;
        cam->rangeVectors[1][i] = k.commandRangeHigh;
        cam->rangeVectors[2][i] = k.commandRangeLow;
        cam->rangeVectors[3][i] = k.commandRangeHigh;
    }
}
GUEST_ROUTINE(ResetCommandCamera);

// ---- the class-5 camera -----------------------------------------------------------------------

void ClassFiveCameraSetFighter(NodePtr node, GuestAddress fighter) { ClassFive(node)->linkedFighter = fighter; }
GUEST_ROUTINE(ClassFiveCameraSetFighter);

void ClassFiveCameraSetPointA(NodePtr node, float x, float y, float z) {
    ClassFive(node)->pointA[0] = x;
    ClassFive(node)->pointA[1] = y;
    ClassFive(node)->pointA[2] = z;
}
GUEST_ROUTINE(ClassFiveCameraSetPointA);

void ClassFiveCameraSetPointB(NodePtr node, float x, float y, float z) {
    ClassFive(node)->pointB[0] = x;
    ClassFive(node)->pointB[1] = y;
    ClassFive(node)->pointB[2] = z;
}
GUEST_ROUTINE(ClassFiveCameraSetPointB);

void DeriveOrbitFromPositionEntry(NodePtr node) { DeriveOrbitFromPosition(node); }
GUEST_ROUTINE(DeriveOrbitFromPositionEntry);

void DeriveOrbitFromPosition(NodePtr node) {
    const float tx = CameraGetTargetLookAtX(node);
    const float px = CallVirtual<float>(node.Address(), kSlotGetPositionX);
    const float ty = CameraGetTargetLookAtY(node);
    const float py = CallVirtual<float>(node.Address(), kSlotGetPositionY);
    const float tz = CameraGetTargetLookAtZ(node);
    const float pz = CallVirtual<float>(node.Address(), kSlotGetPositionZ);
    const float dx = tx - px, dy = ty - py, dz = tz - pz;
    const float yaw = framework::AngleAtan2(dz, dx) + kQuarterTurn;
    const float h = std::sqrt(dz * dz + dx * dx);
    const float pitch = framework::AngleAtan2(dy, h);
    const float distance = std::sqrt(dz * dz + (dy * dy + dx * dx));
    CameraSetTargetDistance(node, distance);
    CameraSetTargetAngles(node, -pitch, -yaw, 0.0f);
    CameraSetPitch(node, -pitch);
    CameraSetYaw(node, -yaw);
    CameraSetRoll(node, 0.0f);
}
GUEST_ROUTINE(DeriveOrbitFromPosition);

void ResetClassFiveCamera(NodePtr node) {
    const CameraImageData& c = g_cameraImageData;
    const MountedCameraImageData& k = g_mountedCameraImageData;
    GuestPtr<ClassFiveCamera> cam = ClassFive(node);
    cam->word17C = 0;
    cam->word184 = 0;
    node->enabled = 1;
    cam->linkedFighter = fight::kFighterRecord0Address;
    for (int i = 0; i < 3; ++i) {
        cam->pointA[i] = 0.0f;
        cam->pointB[i] = 0.0f;
    }
    CameraSetAuxValue32(node, 0.0f);
    CameraSetDistanceMin(node, 0.0f);
    CameraSetDistanceMax(node, c.mountMaxDistance);
    ResetNodeRates(node);
    ResetNodeLookAt(node, k.classFiveLookHeight, k.classFiveDistance);
    ResetNodeAngles(node);
    CallVirtual<void>(node.Address(), kSlotSetPosition, 0.0f, 1.0f, k.classFiveEyeDepth);
    ResetLens(node);
}
GUEST_ROUTINE(ResetClassFiveCamera);

}  // namespace game::camera
