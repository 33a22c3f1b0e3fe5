// The directed camera works: approach, hand-over, side dolly, preset orbit,
// sway and director.
#include "game/camera/directed_works.h"

#include <cmath>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/fight_camera.h"
#include "game/camera/mounted_cameras.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/doors/opponent.h"
#include "game/framework/math/math_scalar.h"

namespace game::camera {

namespace {

using fight::FighterRecord;
using framework::AngleCos;
using framework::AngleSin;

using framework::GameHoldWord;

NodePtr ClassOneNode(int32_t slot) { return NodePtr(GetClassOneNode(MainCameraController().Address(), slot)); }

// Through the node's class table (the node's own operations are called
// directly while the table holds them).
void SetTargetLookAtVirtual(NodePtr node, float x, float y, float z) {
    CallVirtualDirect<&CameraSetTargetLookAt>(node.Address(), kSlotSetTargetLookAt, x, y, z);
}
float PositionY(NodePtr node) { return CallVirtualDirect<&CameraGetPositionY>(node.Address(), kSlotGetPositionY); }

float Bone(GuestPtr<FighterRecord> fighter, int32_t bone, int axis) {
    float p[3];
    FighterBoneTranslation(fighter, bone, p);
    return p[axis];
}

}  // namespace

// ---- approach and hand-over ----------------------------------------------------------------

void UpdateApproachCameraWork(GuestPtr<ApproachCameraWork> work) {
    const ApproachWorkImageData& k = g_approachWorkImageData;
    if (work->work.enabled == 0) return;
    NodePtr node = ClassOneNode(3);
    FightCameraPtr c0 = MainFightCameraChild(0);
    FightCameraPtr c1 = MainFightCameraChild(1);
    if (GameHoldWord() == 0) work->work.stepCounter = work->work.stepCounter + 1;
    const int32_t step = work->work.stepCounter;
    const uint32_t variant = work->variant;
    if (step <= 119 && variant <= 5) {
        if (node) {
            CameraAddTargetDistance(node, (k.approachDistance - CameraGetTargetDistance(node)) * work->distanceRate);
            CameraAddTargetPitch(node, (work->pitchGoal - CameraGetTargetPitch(node)) * work->angleRate);
            if (variant <= 3) CameraAddTargetYaw(node, (work->yawGoal - CameraGetTargetYaw(node)) * work->angleRate);
            else CameraAddTargetRoll(node, (work->rollGoal - CameraGetTargetRoll(node)) * work->angleRate);
        }
        if (c0) SetChildSideWords(c0, 0);
        if (c1) SetChildSideWords(c1, 0);
    }
    if (step == 60) {
        // Departure: the hand back links child 0 to fighter 0 only while child 0 is a
        // fight camera (the console wrote the link into whatever class the
        // slot held).
        if (c0) {
            CallVirtual<void>(c0.Address(), kSlotClassReset);
            SetCameraLinkTarget(c0, 0, fight::GetFighterRecord(0));
        }
        StartCameraBlendToChild(PermanentCameraWorkBody(), 0, 60);
    }
}
GUEST_ROUTINE(UpdateApproachCameraWork);

void SetupHandOverCameraWork(GuestPtr<HandOverCameraWork> work) {
    const bool special =
        fight::GetFighterRecord(0)->byteVariables[50] != 0 || fight::GetFighterRecord(1)->byteVariables[50] != 0;
    NodePtr c0 = CameraGetChild(MainCameraController(), 0);
    NodePtr node = ClassOneNode(3);
    if (c0 && node) {
        const float x = CameraGetTargetLookAtX(c0), y = CameraGetTargetLookAtY(c0), z = CameraGetTargetLookAtZ(c0);
        CameraSetTargetPitch(node, CameraGetTargetPitch(c0));
        CameraSetTargetYaw(node, CameraGetTargetYaw(c0));
        SetTargetLookAtVirtual(node, x, y, z);
    }
    work->pitchStep = special ? 0.0f : g_approachWorkImageData.handOverPitchStep;
    if (c0 && node) CameraSetTargetDistance(node, CameraGetTargetDistance(c0));
    work->work.enabled = 1;
}
GUEST_ROUTINE(SetupHandOverCameraWork);

void UpdateHandOverCameraWork(GuestPtr<HandOverCameraWork> work) {
    if (work->work.stepCounter == 0) SetupHandOverCameraWork(work);
    if (work->work.enabled == 0) return;
    work->work.stepCounter = work->work.stepCounter + 1;
    NodePtr node = ClassOneNode(3);
    if (node && PositionY(node) < g_approachWorkImageData.handOverPanLimit) CameraAddTargetPitch(node, work->pitchStep);
}
GUEST_ROUTINE(UpdateHandOverCameraWork);

void ActivateCameraWorkAtZeroTime(GuestPtr<CameraWork> work) {
    if (static_cast<float>(work->time) == 0.0f) work->enabled = 1;
}
GUEST_ROUTINE(ActivateCameraWorkAtZeroTime);

void ClearCameraWorkFlags() {
    *CameraWorkFlags() = 0;
    PermanentCameraWorkBody()->orbitRunning = 0;
}
GUEST_ROUTINE_AT(0x820EC518, ClearCameraWorkFlags);

// ---- side dolly -------------------------------------------------------------------------------

namespace {

void SideOffset(GuestPtr<SideDollyCameraWork> work, float& dx, float& dz) {
    const float side = work->sideYaw, distance = work->sideDistance;
    dx = distance * AngleCos(side);
    dz = distance * AngleSin(side);
    if (work->sideFlag == 1) {
        dx = -dx;
        dz = -dz;
    }
}

}  // namespace

void SetupSideDollyCameraWork(GuestPtr<SideDollyCameraWork> work) {
    const SideDollyImageData& k = g_sideDollyImageData;
    work->sideFlag = 0;
    // Departure: a shot of no fighter does nothing (the console read the null record).
    if (!work->trackedFighter) return;
    if (work->trackedFighter->byteVariables[51] != 0) work->trackedFighter = work->trackedFighter->opponent;
    GuestPtr<FighterRecord> f = work->trackedFighter;
    float yaw = GetCameraStateWords()->stageYaw;
    if (f->fighterIndex == 0) yaw = yaw + 0.5f;
    work->yaw = yaw;
    work->centreX = static_cast<float>(f->position[0]);
    work->centreZ = static_cast<float>(f->position[2]);
    work->orbitDistance = k.startDistance;
    float bone[3];
    FighterBoneTranslation(f, 5, bone);
    work->position[0] = std::fmaf(k.startDistance, AngleCos(yaw), work->centreX);
    const float lifted = bone[1] + k.heightLift;
    work->position[1] = lifted > k.heightFloor ? lifted : k.heightFloor;
    work->position[2] = std::fmaf(k.startDistance, AngleSin(yaw), work->centreZ);
    work->sideDistance = k.sideDistance;
    work->sideFlag = framework::RandomFloat15() >= 0.5f ? 1 : 0;
    work->sideYaw = yaw + framework::kQuarterTurn;
    float dx, dz;
    SideOffset(work, dx, dz);
    work->position[0] = work->position[0] + dx;
    work->position[2] = work->position[2] + dz;
    work->centreX = work->centreX + dx;
    work->centreZ = work->centreZ + dz;
    NodePtr child = CameraGetChild(MainCameraController(), 3);
    if (child) {
        CallVirtual<void>(child.Address(), kSlotSetPosition, static_cast<float>(work->position[0]),
                          static_cast<float>(work->position[1]), static_cast<float>(work->position[2]));
        SetTargetLookAtVirtual(child, bone[0], bone[1], bone[2]);
    }
    work->startValue = 0.0f;
    work->dollyStep = k.dollyStep;
    work->setupConstants[0] = k.setupConstantA;
    work->setupConstants[1] = k.setupConstantB;
    for (int i = 0; i < 3; ++i) work->lookAt[i] = bone[i];
    work->work.enabled = 1;
}
GUEST_ROUTINE(SetupSideDollyCameraWork);

void UpdateSideDollyCameraWork(GuestPtr<SideDollyCameraWork> work) {
    if (work->work.stepCounter == 0) SetupSideDollyCameraWork(work);
    if (work->work.enabled == 0 || !work->trackedFighter) return;
    if (GameHoldWord() == 0) work->work.stepCounter = work->work.stepCounter + 1;
    if (work->trackedFighter->byteVariables[51] != 0) {
        work->trackedFighter = work->trackedFighter->opponent;
        SetupSideDollyCameraWork(work);
        return;
    }
    work->orbitDistance = work->orbitDistance - work->dollyStep;
    const float distance = work->orbitDistance, yaw = work->yaw;
    float x = std::fmaf(distance, AngleCos(yaw), work->centreX);
    float z = std::fmaf(distance, AngleSin(yaw), work->centreZ);
    float dx, dz;
    SideOffset(work, dx, dz);
    work->position[0] = x + dx;
    work->position[2] = z + dz;
    NodePtr child = CameraGetChild(MainCameraController(), 3);
    float bone[3];
    FighterBoneTranslation(work->trackedFighter, 5, bone);
    const float smoothing = g_sideDollyImageData.lookSmoothing;
    for (int i = 0; i < 3; ++i) work->lookAt[i] = std::fmaf(bone[i] - work->lookAt[i], smoothing, work->lookAt[i]);
    if (!child) return;
    SetTargetLookAtVirtual(child, work->lookAt[0], work->lookAt[1], work->lookAt[2]);
    CallVirtual<void>(child.Address(), kSlotSetPosition, static_cast<float>(work->position[0]),
                      static_cast<float>(work->position[1]), static_cast<float>(work->position[2]));
}
GUEST_ROUTINE(UpdateSideDollyCameraWork);

// ---- preset orbit ------------------------------------------------------------------------------

namespace {

float PresetHeight(GuestPtr<PresetOrbitCameraWork> work, float h) {
    GuestPtr<FighterRecord> f = work->fighter;
    const float boneY = Bone(f, static_cast<int32_t>(static_cast<uint32_t>(work->preset->bone)), 1);
    const float rootY = Bone(f, 1, 1);
    const float top = boneY > rootY ? boneY : rootY;
    const float sizeGap = static_cast<float>(f->opponent->framingSize) - static_cast<float>(f->framingSize);
    return ((top + sizeGap) - g_presetOrbitImageData.heightBase) + h;
}

}  // namespace

void SetupPresetOrbitCameraWork(GuestPtr<PresetOrbitCameraWork> work) {
    const PresetOrbitImageData& k = g_presetOrbitImageData;
    NodePtr node = ClassOneNode(5);
    GuestPtr<OrbitPreset> p = work->preset;
    GuestPtr<FighterRecord> f = work->fighter;
    // Departure: a framing of no fighter moves nothing (the console read the null record).
    if (node && f) {
        const int32_t bone = static_cast<int32_t>(static_cast<uint32_t>(p->bone));
        CameraSetTargetDistance(node, p->startDistance);
        CameraSetTargetLookAtX(node, Bone(f, bone, 0));
        CameraSetTargetLookAtY(node, PresetHeight(work, p->startHeight));
        SetObjectFloat76(node.Address(), Bone(f, bone, 2));
        float s = p->startYawOffset;
        if (f->fighterIndex != 0) s = -s;
        CameraSetTargetYaw(node, WrapAngle(static_cast<float>(f->facingYaw) + s));
        const float pitch = p->startPitch;
        CameraSetTargetPitch(node, pitch > k.pitchFloor ? pitch : k.pitchFloor);
    }
    work->work.enabled = 1;
}
GUEST_ROUTINE(SetupPresetOrbitCameraWork);

void UpdatePresetOrbitCameraWork(GuestPtr<PresetOrbitCameraWork> work) {
    const PresetOrbitImageData& k = g_presetOrbitImageData;
    if (work->work.stepCounter == 0) SetupPresetOrbitCameraWork(work);
    if (work->work.enabled == 0) return;
    if (GameHoldWord() == 0) work->work.stepCounter = work->work.stepCounter + 1;
    NodePtr node = ClassOneNode(5);
    GuestPtr<OrbitPreset> p = work->preset;
    GuestPtr<FighterRecord> f = work->fighter;
    // Without a class-1 child 5, or without a fighter, there is nothing to frame.
    if (!node || !f) return;
    CameraSetModeTwo(node);
    CameraSetFloorHeight(node, k.floorConstant);
    const float endY = PresetHeight(work, p->endHeight);
    const float ty = endY < k.heightCap ? endY : k.heightCap;
    const int32_t scene = flow::GetGameState()->sceneState;
    float yawOffset = p->endYawOffset;
    if (scene == flow::kSceneStateModeEnd || scene == flow::kSceneStateGameEnd ||
        (f->colourA == 13 && work->presetNumber == 19) || f->fighterIndex != 0)
        yawOffset = -yawOffset;
    const float yawRate = p->yawRate;
    const float scaled = k.yawStepScale * yawRate * k.pitchStepLimit;
    const float maxYaw = scaled > k.heightCap ? scaled : k.heightCap;
    CameraAddTargetYaw(
        node, StepToward(WrapAngle((static_cast<float>(f->facingYaw) + yawOffset) - CameraGetTargetYaw(node)), yawRate,
                         maxYaw, 0.0f));
    CameraAddTargetPitch(
        node, StepToward(WrapAngle(p->endPitch - CameraGetTargetPitch(node)), p->pitchRate, k.pitchStepLimit, 0.0f));
    CameraAddTargetDistance(node, (p->endDistance - CameraGetTargetDistance(node)) * p->distanceRate);
    const int32_t bone = static_cast<int32_t>(static_cast<uint32_t>(p->bone));
    const float rate = p->lookAtRate;
    CameraAddTargetLookAtX(node, (Bone(f, bone, 0) - CameraGetTargetLookAtX(node)) * rate);
    CameraAddTargetLookAtY(node, (ty - CameraGetTargetLookAtY(node)) * rate);
    CameraAddTargetLookAtZ(node, (Bone(f, bone, 2) - CameraGetTargetLookAtZ(node)) * rate);
    if (CameraGetTargetLookAtY(node) < 0.5f) CameraSetTargetLookAtY(node, 0.5f);
}
GUEST_ROUTINE(UpdatePresetOrbitCameraWork);

// ---- sway ----------------------------------------------------------------------------------------

namespace {

// The fighter the sway follows. Departure: only a word that names one of the
// two fighters' records counts; any other makes no shot. The track work's
// reset writes its own values over slot 3's body whatever work is installed
// there, so a sway that the continue countdown left in the slot read a small
// number as its fighter after the next bout's entrance (the console read the
// null page).
GuestPtr<FighterRecord> SwayFighter(GuestPtr<SwayCameraWork> work) {
    const GuestAddress f = work->fighter.Address();
    return f == fight::kFighterRecord0Address || f == fight::kFighterRecord1Address ? GuestPtr<FighterRecord>(f)
                                                                                    : GuestPtr<FighterRecord>();
}

}  // namespace

void SetupSwayCameraWork(GuestPtr<SwayCameraWork> work) {
    const SwayWorkImageData& k = g_swayWorkImageData;
    NodePtr node = ClassOneNode(3);
    GuestPtr<FighterRecord> f = SwayFighter(work);
    if (!f) return;
    work->work.stepCounter = 0;
    work->work.time = 0.0f;
    if (node) {
        const float rootY = Bone(f, 1, 1);
        CameraSetTargetLookAtX(node, Bone(f, 5, 0));
        CameraSetTargetLookAtY(node, rootY > k.heightFloor ? rootY : k.heightFloor);
        SetObjectFloat76(node.Address(), Bone(f, 5, 2));
        CameraSetTargetDistance(node, k.startDistance);
    }
    work->work.enabled = 1;
}
GUEST_ROUTINE(SetupSwayCameraWork);

void UpdateSwayCameraWork(GuestPtr<SwayCameraWork> work) {
    const SwayWorkImageData& k = g_swayWorkImageData;
    NodePtr node = ClassOneNode(3);
    if (work->work.stepCounter == 0) SetupSwayCameraWork(work);
    if (work->work.enabled == 0) return;
    const bool held = GameHoldWord() != 0;
    if (!held) work->work.stepCounter = work->work.stepCounter + 1;
    GuestPtr<FighterRecord> f = SwayFighter(work);
    if (!f) return;
    if (!held) work->work.time = static_cast<float>(work->work.time) + 1.0f;
    // Without a class-1 child 3 the sway counts its time and moves nothing.
    if (!node) return;
    const float t = work->work.time;
    CameraAddTargetYaw(node, k.turnStep);
    CameraSetTargetPitch(node, std::fmaf(k.pitchDrift, t, k.pitchBase) - k.pitchSway * AngleSin(k.pitchSwaySpeed * t));
    if (CameraGetTargetPitch(node) < k.pitchLow) CameraSetTargetPitch(node, k.pitchLow);
    if (CameraGetTargetPitch(node) > k.pitchHigh) CameraSetTargetPitch(node, k.pitchHigh);
    CameraSetTargetDistance(node, std::fmaf(k.distanceSway, AngleSin(k.distanceSwaySpeed * t), k.distanceBase));
    float bone[3];
    FighterBoneTranslation(f, 5, bone);
    const float goalY = bone[1] > k.heightFloor ? bone[1] : k.heightFloor;
    CameraAddTargetLookAtX(node, (bone[0] - CameraGetTargetLookAtX(node)) * k.followRate);
    CameraAddTargetLookAtY(node, (goalY - CameraGetTargetLookAtY(node)) * k.followRate);
    CameraAddTargetLookAtZ(node, (bone[2] - CameraGetTargetLookAtZ(node)) * k.followRate);
}
GUEST_ROUTINE(UpdateSwayCameraWork);

// ---- director ------------------------------------------------------------------------------------

namespace {

constexpr int32_t kDirectorShotRestart = 599940;

float DirectorPitchDraw() {
    const DirectorWorkImageData& k = g_directorWorkImageData;
    return framework::RandomFloatC() * k.pitchSpread - k.pitchOffset;
}

// |a| raised to `exponent` through the logarithm, 0 for a of 0.
float PowAbs(float a, float exponent) {
    if (a == 0.0f) return 0.0f;
    return framework::ExpF(framework::LogAbsF(a) * exponent);
}

}  // namespace

void StartDirectorCameraWork(GuestPtr<DirectorCameraWork> work) {
    const DirectorWorkImageData& k = g_directorWorkImageData;
    NodePtr node = ClassOneNode(3);
    work->anchor[0] = 0.0f;
    work->anchor[1] = 0.0f;
    work->anchor[2] = 0.0f;
    work->pitchGoal = DirectorPitchDraw();
    const float yaw = node ? CameraGetTargetYaw(node) : 0.0f;
    work->yawGoal = std::fmaf(framework::RandomFloatC(), k.startYawSpread, yaw - k.startYawBackOff);
    work->distanceGoal = std::fmaf(framework::RandomFloat15(), k.startDistanceSpread, k.startDistanceBase);
    work->shotMode = 0;
    work->shotLength = 180;
    work->work.stepCounter = 0;
    work->easingRate = std::fmaf(framework::RandomFloat15(), k.rateSpread, k.startRateBase);
}
GUEST_ROUTINE(StartDirectorCameraWork);

GUEST_ROUTINE_AT(0x821B1618, GetSceneWordD9AC);

void UpdateDirectorCameraWork(GuestPtr<DirectorCameraWork> work) {
    const DirectorWorkImageData& k = g_directorWorkImageData;
    // The work's fields are read and written through one host view for the
    // whole frame (guest memory does not move; the work lies below the top
    // range).
    DirectorCameraWork& w = *reinterpret_cast<DirectorCameraWork*>(HostPtrLikelyLow(work.Address()));
    if (w.work.enabled == 0) return;
    NodePtr node = ClassOneNode(3);
    int32_t phase = GetSceneWordD9AC();
    // A phase outside -1..5 can only be the word's value before the scene
    // flow's first write; it counts as the end of the intro.
    if (phase < -1 || phase > 5) phase = -1;
    GuestPtr<FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    const float stageYaw = GetCameraStateWords()->stageYaw;
    bool keepMode = false;
    if (phase != w.shotMode) {
        switch (phase) {
            case 3: {
                w.pitchGoal = k.introSweepPitch;
                w.yawGoal = k.introSweepYawBase - stageYaw;
                w.distanceGoal = k.startDistanceSpread;
                w.easingRate = 1.0f;
                const float s = AngleSin(stageYaw), c = AngleCos(stageYaw);
                w.anchor[0] = static_cast<float>(f0->position[0]) - c;
                w.anchor[2] = static_cast<float>(f0->position[2]) - s;
                w.anchor[1] = Bone(f0, 5, 1) - k.introStartDrop;
                w.shotMode = 3;
                w.work.stepCounter = 0;
                break;
            }
            case 4:
                w.pitchGoal = k.introPitch;
                w.yawGoal = WrapAngleBySign(static_cast<float>(f1->facingYaw) - framework::kQuarterTurn);
                w.shotMode = 4;
                w.distanceGoal = k.fighter1IntroDistance;
                w.easingRate = k.introRate;
                break;
            case 5:
                w.pitchGoal = k.introPitch;
                w.yawGoal = WrapAngleBySign(static_cast<float>(f0->facingYaw) + framework::kQuarterTurn);
                w.shotMode = 5;
                w.distanceGoal = k.fighter0IntroDistance;
                w.easingRate = k.introRate;
                break;
            case -1:
                if (w.shotMode > 2) {
                    w.shotMode = -1;
                    w.work.stepCounter = kDirectorShotRestart;
                }
                break;
            default:
                w.shotMode = phase;
                w.work.stepCounter = kDirectorShotRestart;
                keepMode = true;
                break;
        }
    }
    if (w.shotMode <= 1) {
        if (GameHoldWord() == 0) w.work.stepCounter = w.work.stepCounter + 1;
        if (w.work.stepCounter > w.shotLength) {
            w.pitchGoal = DirectorPitchDraw();
            const float yaw = node ? CameraGetTargetYaw(node) : 0.0f;
            w.yawGoal = framework::FracF(yaw + framework::RandomFloatC());
            w.distanceGoal = std::fmaf(framework::RandomFloat15(), k.startDistanceBase, k.freeDistanceBase);
            w.easingRate = std::fmaf(framework::RandomFloat15(), k.rateSpread, k.freeRateBase);
            w.shotLength = 90 + opponent::RandomIntRoundRobin(160);
            const int32_t drawn = opponent::RandomIntRoundRobin(3);
            if (!keepMode) w.shotMode = drawn;
            w.work.stepCounter = 0;
        }
    }
    const float h = k.shotHeight;
    float t[3] = {w.anchor[0], w.anchor[1], w.anchor[2]};
    switch (static_cast<int32_t>(w.shotMode)) {
        case 0:
            t[0] = (static_cast<float>(f0->position[0]) + static_cast<float>(f1->position[0])) * 0.5f;
            t[1] = h;
            t[2] = (static_cast<float>(f0->position[2]) + static_cast<float>(f1->position[2])) * 0.5f;
            break;
        case 1:
            t[0] = f0->position[0], t[1] = h, t[2] = f0->position[2];
            break;
        case 2:
            t[0] = f1->position[0], t[1] = h, t[2] = f1->position[2];
            break;
        case 4:
            w.yawGoal = static_cast<float>(w.yawGoal) + k.introTurnStep;
            t[0] = f1->position[0], t[1] = h, t[2] = f1->position[2];
            break;
        case 5:
            w.yawGoal = static_cast<float>(w.yawGoal) + k.introTurnStep;
            t[0] = f0->position[0], t[1] = h, t[2] = f0->position[2];
            break;
        case 3: {
            w.work.stepCounter = w.work.stepCounter + 1;
            const float step = static_cast<float>(static_cast<int32_t>(w.work.stepCounter));
            const float s = AngleSin(stageYaw), c = AngleCos(stageYaw);
            const float v = step * k.sweepSpeed - framework::kQuarterTurn;
            float a, b;
            if (v < 0.25f) {
                a = (AngleSin(v) + 1.0f) * 0.5f;
                b = 1.0f;
            } else {
                a = AngleSin(v);
                b = PowAbs(a, k.sweepExponent);
            }
            const float e = PowAbs(a, k.sweepExponent);
            w.anchor[0] = static_cast<float>(w.anchor[0]) + k.sweepStep * c * e;
            w.anchor[2] = static_cast<float>(w.anchor[2]) + k.sweepStep * s * e;
            w.yawGoal = static_cast<float>(w.yawGoal) - b * k.yawDrift;
            w.pitchGoal = static_cast<float>(w.pitchGoal) + b * k.pitchDrift;
            w.distanceGoal = static_cast<float>(w.distanceGoal) - b * k.distanceDrift;
            w.anchor[1] = std::fmaf(Bone(f1, 5, 1) - k.sweepHeightDrop, k.startRateBase,
                                    static_cast<float>(w.anchor[1]) * k.heightKeep);
            for (int i = 0; i < 3; ++i) t[i] = w.anchor[i];
            break;
        }
        default:
            break;
    }
    for (int i = 0; i < 3; ++i) w.anchor[i] = std::fmaf(t[i] - w.anchor[i], k.anchorSmoothing, w.anchor[i]);
    // Without a class-1 child 3 the director keeps its shots and moves no node.
    if (!node) return;
    SetTargetLookAtVirtual(node, w.anchor[0], w.anchor[1], w.anchor[2]);
    // The node's targets eased toward the goals (the node accessors' work,
    // done in place on one host view of the node).
    CameraNode& n = *reinterpret_cast<CameraNode*>(HostPtrLikelyLow(node.Address()));
    const float rate = w.easingRate;
    const float d = (static_cast<float>(w.pitchGoal) - n.targetPitch) * rate;
    if (!(PositionY(node) > k.heightLimit && d > 0.0f)) n.targetPitch = n.targetPitch + d;
    n.targetYaw = n.targetYaw + (static_cast<float>(w.yawGoal) - n.targetYaw) * rate;
    n.targetDistance = n.targetDistance + (static_cast<float>(w.distanceGoal) - n.targetDistance) * rate;
}
GUEST_ROUTINE(UpdateDirectorCameraWork);

}  // namespace game::camera
