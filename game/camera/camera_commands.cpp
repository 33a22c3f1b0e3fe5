// The camera commands, the command-camera set-ups, and the match, intro and
// stage camera set-ups with the intro camera task.
#include "game/camera/camera_commands.h"

#include <cmath>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_shots.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/camera/mounted_cameras.h"
#include "game/camera/shot_camera.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/frontend_state.h"
#include "game/platform/empty_routines.h"
#include "game/platform/mersenne_twister.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::camera {

namespace {

using fight::FighterRecord;
using framework::TaskNode;

ControllerPtr Main() { return MainCameraController(); }
GuestPtr<CameraWorkTable> Table() { return GetCameraWorkTable(); }

void Build(int32_t slot, int32_t cls, float weight = 0.0f) {
    SetupCameraFromDefaults(Main(), slot, cls, 0, weight, 0.0f);
}
NodePtr ClassOneNode(int32_t slot) { return NodePtr(GetClassOneNode(Main().Address(), slot)); }

void Disable(int32_t slot) {
    NodePtr node = ClassOneNode(slot);
    if (node) CameraClearEnabled(node);
}
void FloorDisable(int32_t slot) {
    NodePtr node = ClassOneNode(slot);
    if (!node) return;
    CameraClearEnabled(node);
    CameraSetFloorHeight(node, g_cameraCommandImageData.disabledFloorHeight);
    CameraSetModeTwo(node);
}
void ClearSlot(int32_t slot) {
    Table()->kinds[slot] = 0;
    Table()->slots[slot] = GuestPtr<CameraWork>();
}
void BlendReset() {
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->targetChild = static_cast<int32_t>(p->otherChild);
    p->blendFrames = 1;
    p->blendMode = 1;
}
void Name(int32_t slot, int32_t n) { SetCameraChildName(Main(), slot, CameraChildNameText(n)); }

// Slot 3 emptied, child 3 rebuilt as a disabled class-1 camera and shown
// (commands 6 and 7).
void ShowFreshClassOneChildThree() {
    ClearSlot(3);
    Build(3, 1);
    Disable(3);
    SwitchCameraChild(Main(), 3);
}

// Installs `kind` in `slot` and answers the work.
GuestPtr<CameraWork> Install(int32_t slot, int32_t kind) {
    InstallCameraWork(Table(), slot, kind);
    return Table()->slots[slot];
}
template <class T>
GuestPtr<T> InstallAs(int32_t slot, int32_t kind) {
    return GuestPtr<T>(Install(slot, kind).Address());
}

int32_t CurrentStageKindByte() { return flow::CurrentStage()->stageKind & 0xFF; }

// The stage-track start values commands 13 and the stage view give slot 3.
void StartStageTrackValues(GuestPtr<TrackCameraWork> w) {
    w->work.time = 0.0f;
    ClearTrackPlacement(w);
    w->trackMirror = 0;
    w->trackKind = 0;
    w->trackLoop = 1;
    w->layoutWord = 1;
    w->trackChild = 3;
    w->work.enabled = 1;
    w->work.stepCounter = 0;
    Store32(w.Address() + offsetof(TrackCameraWork, subject), static_cast<uint32_t>(CurrentStageKindByte()));
}

// The built-in preset table, or the caller's when its twenty records lie in
// the game image or the game heap.
GuestAddress CommandPresetTable(GuestAddress table) {
    if (table == 0) return kOrbitPresetTableAddress;
    const uint64_t end = uint64_t{table} + kOrbitPresetCount * sizeof(OrbitPreset);
    const bool inImage = table >= image::kImageStart && end <= image::kImageEnd;
    const bool inHeap = table >= 0x00100000u && end <= 0x08000000u;
    if (inImage || inHeap) return table;
    // Departure: a table address from outside the game's data is not read: the built-in
    // table stands in (the console read wherever the caller pointed).
    ZUK_LOG_WARN("cpu", "camera preset table at {:08X} refused; the built-in table is used", table);
    return kOrbitPresetTableAddress;
}

void CommandFacingShot(GuestPtr<FighterRecord> s, int32_t p) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    const int c = p == 0 ? 0 : 1;
    const float facing = s->facingYaw;
    const float yaw = c == 0 ? facing - k.facingYawOffset[0] : facing + k.facingYawOffset[1];
    const float lower = c == 0 ? k.facingPitch[0] : k.facingLowerBound[1];
    SetupCommandCameraFull(3, k.facingRate[c], k.facingPitch[c], yaw, lower, 0.0f, k.facingUpperBound[c], 0.0f,
                           k.facingDistance[c], k.facingAngleSpeed[c], k.facingAngleSpeed[c], k.facingDistanceSpeed[c],
                           0.0f, 0.0f, 0.0f, s.Address(), 3, 0.0f, 0.0f, 0.0f);
}

void CommandCirclingShot(GuestPtr<FighterRecord> s, int32_t p) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    const int c = p == 0 ? 0 : 1;
    GuestPtr<FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    const float facing = s->facingYaw;
    const float a = c == 0 ? facing - k.circleTurn : facing + k.circleTurn;
    const float sine = framework::AngleSin(a) * k.circleRadius[c];
    const float cosine = framework::AngleCos(a) * k.circleRadius[c];
    const float y0 = f0->position[1], y1 = f1->position[1];
    const float x = (static_cast<float>(f0->position[0]) + static_cast<float>(f1->position[0])) * 0.5f + cosine;
    const float z = (static_cast<float>(f0->position[2]) + static_cast<float>(f1->position[2])) * 0.5f + sine;
    SetupCommandCameraBasic(3, k.circleRate, k.circlePitch, k.circleYaw, k.circleDistance, k.circlePitchSpeed,
                            k.circleYawSpeed, k.circleDistanceSpeed, k.circlePitchAccel, k.circleYawAccel,
                            k.circleDistanceAccel, x, y0 < y1 ? y0 : y1, z, s.Address(), 1);
}

void CommandMidpointDrift(GuestAddress subject) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    GuestPtr<FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    float mid[3];
    for (int i = 0; i < 3; ++i)
        mid[i] = (static_cast<float>(f0->position[i]) + static_cast<float>(f1->position[i])) * 0.5f;
    SetupCommandCameraBasic(3, k.driftRate, k.driftPitch, k.driftYaw, k.driftDistance, k.driftPitchSpeed,
                            k.driftYawSpeed, k.driftDistanceSpeed, k.driftPitchAccel, k.driftYawAccel,
                            k.driftDistanceAccel, mid[0], mid[1], mid[2], subject, 1);
    GuestPtr<DriftCameraWork> w = InstallAs<DriftCameraWork>(3, 4);
    w->driftMode = 2;
    w->driftVector[0] = 0.0f;
    w->driftVector[1] = k.driftRise;
    w->driftVector[2] = 0.0f;
    w->work.enabled = 1;
    w->work.stepCounter = 0;
}

void CommandPairShot(int32_t argument) {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    GuestPtr<FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    const float yaw = framework::AngleAtan2(static_cast<float>(f1->position[2]) - static_cast<float>(f0->position[2]),
                                            static_cast<float>(f1->position[0]) - static_cast<float>(f0->position[0]));
    const float midX = (static_cast<float>(f0->position[0]) + static_cast<float>(f1->position[0])) * 0.5f;
    const float midZ = (static_cast<float>(f0->position[2]) + static_cast<float>(f1->position[2])) * 0.5f;
    uint32_t v;
    if (argument != 0) {
        v = 2;
    } else {
        const int32_t stage = CurrentStageKindByte();
        v = (stage == 5 || stage == 6 || stage == 7) ? platform::RandomIntBelow(6) : 2 + platform::RandomIntBelow(4);
    }
    if (GetCameraStateWords()->pairShotMode == 1) v = 4 + platform::RandomIntBelow(2);
    Build(3, 1);
    Disable(3);
    SwitchCameraChild(Main(), 3);
    const float square = WrapAngle(-yaw);
    NodePtr node = ClassOneNode(3);
    if (node) {
        if (v <= 1) {
            const float y = (static_cast<float>(f0->position[1]) + static_cast<float>(f1->position[1])) * 0.5f;
            CameraSetTargetLookAt(node, midX, y, midZ);
            CameraSetTargetDistance(node, k.pairDistance[0]);
            CameraSetTargetPitch(node, k.pairPitch[0]);
            CameraSetTargetYaw(node, v == 0 ? square + k.pairYawOffset[0] : square - k.pairYawOffset[0]);
            CameraSetTargetRoll(node, 0.0f);
        } else if (v <= 3) {
            CameraSetTargetLookAt(node, midX, k.pairLookHeight, midZ);
            CameraSetTargetDistance(node, k.pairDistance[1]);
            CameraSetTargetPitch(node, k.pairPitch[1]);
            CameraSetTargetYaw(node, square - k.pairYawOffset[1]);
            CameraSetTargetRoll(node, 0.0f);
        } else {
            CameraSetTargetLookAt(node, midX, k.pairLookHeight, midZ);
            CameraSetTargetDistance(node, k.pairDistance[2]);
            CameraSetTargetPitch(node, k.pairWidePitch[v - 4]);
            CameraSetTargetRoll(node, k.pairWideRoll[v - 4]);
            CameraSetTargetYaw(node, square);
        }
    }
    GuestPtr<ApproachCameraWork> w = InstallAs<ApproachCameraWork>(3, 2);
    w->work.enabled = 1;
    w->variant = v;
    w->yawGoal = square;
    w->pitchGoal = k.pairPitchGoal[v];
    w->rollGoal = v >= 4 ? k.pairRollGoal[v - 4] : 0.0f;
    w->distanceRate = k.pairDistanceRate[v];
    w->angleRate = k.pairAngleRate[v];
    w->work.stepCounter = 0;
}

void ClearFightSideWords(int32_t child) {
    FightCameraPtr fight = MainFightCameraChild(child);
    if (fight) ClearChildSideWords(fight);
}

// Child 2 as the shot child of commands 4 and 17.
void BuildShotChildTwo() {
    Build(2, 7);
    Name(2, 6);
    NodePtr node = CameraGetChild(Main(), 2);
    if (!node) return;
    CameraSetModeThree(node);
    CameraSetFloorHeight(node, g_cameraCommandImageData.shotChildFloorHeight);
}

void InstallDisabledHandOver() {
    GuestPtr<CameraWork> w = Install(3, 12);
    w->enabled = 0;
    // A fresh hand-over starts at step 0, so its first update runs the set-up.
    w->stepCounter = 0;
}

void CommandViewerLayout(GuestAddress) {
    // Command 17: the frozen copy of child 0 in child 7 for the viewer camera.
    ClearCameraChild(Main(), 2);
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f, distance = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
    ClearFightSideWords(0);
    NodePtr c0 = CameraGetChild(Main(), 0);
    if (c0) {
        pitch = CameraGetTargetPitch(c0);
        yaw = CameraGetTargetYaw(c0);
        roll = CameraGetTargetRoll(c0);
        distance = CameraGetTargetDistance(c0);
        x = CameraGetTargetLookAtX(c0);
        y = CameraGetTargetLookAtY(c0);
        z = CameraGetTargetLookAtZ(c0);
    }
    ClearFightSideWords(1);
    Build(5, 1);
    FloorDisable(5);
    Build(3, 1);
    FloorDisable(3);
    InstallDisabledHandOver();
    BuildShotChildTwo();
    Build(7, 1);
    NodePtr node7 = ClassOneNode(7);
    if (!node7) return;
    CallVirtual<void>(node7.Address(), kSlotBindInput, GuestAddress{0});
    CameraClearEnabled(node7);
    CameraSetRates(node7, g_cameraCommandImageData.frozenChildRates);
    CameraSetTargetPitch(node7, pitch);
    CameraSetTargetYaw(node7, yaw);
    CameraSetTargetRoll(node7, roll);
    CameraSetTargetDistance(node7, distance);
    CameraSetTargetLookAtX(node7, x);
    CameraSetTargetLookAtY(node7, y);
    SetObjectFloat76(node7.Address(), z);
}

// The presentation layout's closing steps (command 15 and the match set-up's
// mode 5): child 6 selected, node 5 on the view point.
void ShowViewPoint() {
    const CameraCommandImageData& k = g_cameraCommandImageData;
    SelectCameraChild(Main(), 6);
    NodePtr node5 = ClassOneNode(5);
    if (!node5) return;
    CameraSetTargetLookAt(node5, 0.0f, k.viewLookHeight, 0.0f);
    CameraSetTargetPitch(node5, 0.0f);
    CameraSetTargetYaw(node5, 0.0f);
    CameraSetTargetRoll(node5, 0.0f);
    CameraSetTargetDistance(node5, k.viewDistance);
}

void ResetShotChild(int32_t slot) {
    ShotCameraPtr shot(CameraGetChild(Main(), slot).Address());
    if (!shot || GetCameraChildClass(Main(), slot) != 7) return;
    SetTrackCameraTime(shot, 0.0f);
    SetTrackCameraWord(shot, 0);
}

void CommandFighterTrack(GuestAddress subject) {
    PermanentCameraWorkBody()->fighterTrackReadyA = 0;
    Build(3, 7);
    SwitchCameraChild(Main(), 3);
    Name(3, 5);
    GuestPtr<TrackCameraWork> w = InstallAs<TrackCameraWork>(3, 16);
    w->subject = subject;
    GuestPtr<FighterRecord> s(subject);
    // Departure: without a subject there is no keyed block to play nor a place to start
    // from (the console read the null record).
    if (s) {
        StartFighterTrackWork(w);
        w->work.stepCounter = 0;
        for (uint32_t i = 0; i < 4; ++i) {
            Store32(w.Address() + offsetof(TrackCameraWork, trackBase) + 4 * i,
                    Load32(subject + offsetof(FighterRecord, position) + 4 * i));
            // The four orientation words stand around the facing yaw, which
            // is the second of them.
            Store32(w.Address() + offsetof(TrackCameraWork, spareAngleA) + 4 * i,
                    Load32(subject + offsetof(FighterRecord, facingYaw) - 4 + 4 * i));
        }
    } else {
        w->work.stepCounter = 0;
    }
    Build(5, 1);
    FloorDisable(5);
    Build(7, 1);
    NodePtr node7 = ClassOneNode(7);
    if (!node7) return;
    CallVirtual<void>(node7.Address(), kSlotBindInput, GuestAddress{0});
    CameraClearEnabled(node7);
}

}  // namespace

// ---- the command-camera set-ups ------------------------------------------------------------

namespace {

// Steps 1 to 3 of both set-ups: the slot rebuilt as a command camera and shown
// alone.
NodePtr RebuildCommandCamera(int32_t slot) {
    SetupCameraFromDefaults(Main(), slot, 4, 0, 0.0f, 0.0f);
    NodePtr node = CameraGetChild(Main(), slot);
    SwitchCameraChild(Main(), slot);
    if (GetCameraChildClass(Main(), slot) != 4) return NodePtr();
    return node;
}

// The motion both set-ups load: target angles (roll 0.0) and distance, their
// speeds and accelerations.
struct CommandMotion {
    float pitch, yaw, distance, pitchSpeed, yawSpeed, distanceSpeed, pitchAccel, yawAccel, distanceAccel;
};
void LoadCommandMotion(NodePtr node, const CommandMotion& m) {
    CameraSetTargetAngles(node, m.pitch, m.yaw, 0.0f);
    CameraSetTargetDistance(node, m.distance);
    CameraSetAngleSpeeds(node, m.pitchSpeed, m.yawSpeed, 0.0f);
    CameraSetDistanceSpeed(node, m.distanceSpeed);
    CameraSetAngleAccels(node, m.pitchAccel, m.yawAccel, 0.0f);
    CameraSetDistanceAccel(node, m.distanceAccel);
}

}  // namespace

void SetupCommandCameraFull(int32_t slot, float rate, float pitch, float yaw, float lowerBound, float, float upperBound,
                            float, float distance, float pitchSpeed, float yawSpeed, float distanceSpeed,
                            float pitchAccel, float yawAccel, float distanceAccel, GuestAddress fighter, int32_t bone,
                            float offsetX, float offsetY, float offsetZ) {
    NodePtr node = RebuildCommandCamera(slot);
    // Departure: a slot that could not be built as a command camera is not written into.
    if (!node) return;
    CommandCameraRestartFrames(node);
    CommandCameraSetFrameLimit(node, 180);
    CommandCameraSetLowerBoundXY(node, lowerBound);
    CommandCameraSetUpperBoundXY(node, upperBound);
    node->enabled = 0;
    CameraSetAngleRate(node, rate);
    CameraSetFollowRate(node, rate);
    LoadCommandMotion(node,
                      {pitch, yaw, distance, pitchSpeed, yawSpeed, distanceSpeed, pitchAccel, yawAccel, distanceAccel});
    CommandCameraSetFighter(node, fighter);
    CommandCameraSetBone(node, static_cast<uint32_t>(bone));
    CameraSetLookAtOffset(node, offsetX, offsetY, offsetZ);
    CommandCameraDisableCounterMotion(node);
}
GUEST_ROUTINE(SetupCommandCameraFull);

void SetupCommandCameraBasic(int32_t slot, float rate, float pitch, float yaw, float distance, float pitchSpeed,
                             float yawSpeed, float distanceSpeed, float pitchAccel, float yawAccel, float distanceAccel,
                             float lookAtX, float lookAtY, float lookAtZ, GuestAddress fighter, int32_t counter) {
    NodePtr node = RebuildCommandCamera(slot);
    if (!node) return;
    node->enabled = 0;
    CameraSetRates(node, rate);
    LoadCommandMotion(node,
                      {pitch, yaw, distance, pitchSpeed, yawSpeed, distanceSpeed, pitchAccel, yawAccel, distanceAccel});
    CallVirtual<void>(node.Address(), kSlotSetTargetLookAt, lookAtX, lookAtY, lookAtZ);
    CommandCameraSetFighter(node, fighter);
    if (counter != 0) CommandCameraEnableCounterMotion(node);
    else CommandCameraDisableCounterMotion(node);
}
GUEST_ROUTINE(SetupCommandCameraBasic);

// ---- the commands --------------------------------------------------------------------------

void StartTargetedCameraWork(GuestAddress subject, uint32_t request) {
    CameraStateWords& s = *GetCameraStateWords();
    if (s.cameraShotBlock != 0 || flow::GetGameState()->gameMode == flow::kGameModeWatch) return;
    GuestPtr<ShotCameraWork> work = ShotCameraWorkBody();
    work->track.work.enabled = 1;
    PermanentCameraWorkBody()->orbitRunning = 1;
    work->track.subject = subject;
    work->requestWord = request;
    // The value that chooses between the fighter shot and the orbit shot of a
    // request that allows both: a fresh unit draw, taken only for such
    // requests.
    const float value = (request & 0x8003u) == 0x8003u ? framework::RandomFloat15() : 0.0f;
    StartCameraWorkShot(work, value);
    work->track.work.stepCounter = 0;
    const int32_t p = subject ? static_cast<int32_t>(Load8(subject) ^ 0x80) - 0x80 : 0;
    *CameraWorkFlags() = p + 1;
    if (p != -1) work->startTime = 15;
}
GUEST_ROUTINE(StartTargetedCameraWork);

void RunCameraCommand(GuestAddress subject, int32_t command, int32_t, int32_t argument, GuestAddress table) {
    *CameraCommandId() = command;
    GuestPtr<FighterRecord> s(subject);
    const int32_t p = s ? static_cast<int32_t>(s->fighterIndex) : 0;
    if (static_cast<uint32_t>(command) >= static_cast<uint32_t>(kCameraCommandCount)) return;
    switch (command) {
        case 0:
            for (int32_t i = 0; i < static_cast<int32_t>(kPermanentCameraWorkSlot); ++i) ClearSlot(i);
            break;
        case 1: {
            Build(3, 7);
            Name(3, 1);
            GuestPtr<TrackCameraWork> w = InstallAs<TrackCameraWork>(3, 3);
            w->work.enabled = 1;
            Build(5, 1);
            w->work.stepCounter = -1;
            Store32(w.Address() + offsetof(TrackCameraWork, subject), static_cast<uint32_t>(CurrentStageKindByte()));
            Disable(5);
            break;
        }
        case 2:
            ClearSlot(3);
            // Departure: the facing and circling shots need a subject's facing (the
            // console read the null record).
            if (argument == 0 && s) CommandFacingShot(s, p);
            else if (argument == 1 && s) CommandCirclingShot(s, p);
            else if (argument == 2) CommandMidpointDrift(subject);
            break;
        case 3:
            BlendReset();
            CommandPairShot(argument);
            break;
        case 4:
            ClearCameraChild(Main(), 2);
            ClearSlot(5);
            ClearSlot(3);
            ClearFightSideWords(0);
            ClearFightSideWords(1);
            Build(3, 1);
            FloorDisable(3);
            InstallDisabledHandOver();
            BuildShotChildTwo();
            break;
        case 5:
            if (flow::GetGameState()->gameMode == flow::kGameModeWatch) {
                *CameraCommandId() = 17;
            } else {
                StartTargetedCameraWork(subject, static_cast<uint32_t>(argument));
                *CameraCommandId() = 4;
            }
            break;
        case 6: {
            ShowFreshClassOneChildThree();
            GuestPtr<SwayCameraWork> w = InstallAs<SwayCameraWork>(3, 11);
            w->fighter = subject;
            w->commandValue = argument;
            w->work.enabled = 1;
            w->work.stepCounter = 0;
            break;
        }
        case 7: {
            ShowFreshClassOneChildThree();
            GuestPtr<DirectorCameraWork> w = InstallAs<DirectorCameraWork>(3, 6);
            w->work.enabled = 1;
            StartDirectorCameraWork(w);
            break;
        }
        case 8: {
            BlendReset();
            ClearSlot(3);
            Build(3, 5);
            SwitchCameraChild(Main(), 3);
            GuestPtr<SideDollyCameraWork> w = InstallAs<SideDollyCameraWork>(3, 7);
            w->trackedFighter = subject;
            w->sideFlag = 0;
            w->work.stepCounter = 0;
            break;
        }
        case 9:
        case 12:
            SwitchCameraChild(Main(), 0);
            break;
        case 10: {
            BlendReset();
            Build(5, 1);
            FloorDisable(5);
            SwitchCameraChild(Main(), 5);
            GuestPtr<PresetOrbitCameraWork> w = InstallAs<PresetOrbitCameraWork>(5, 8);
            // Compared unsigned: a negative argument names no preset and takes
            // preset 1, as 20 and above do.
            uint32_t n = static_cast<uint32_t>(argument);
            if (n == 0) n = platform::RandomIntBelow(18) + 1;
            if (n >= kOrbitPresetCount) n = 1;
            w->preset = CommandPresetTable(table) + n * static_cast<uint32_t>(sizeof(OrbitPreset));
            w->fighter = subject;
            w->presetNumber = static_cast<int32_t>(n);
            w->work.stepCounter = 0;
            break;
        }
        case 11: {
            Build(3, 1);
            Disable(3);
            SwitchCameraChild(Main(), 3);
            Install(3, 9)->stepCounter = 0;
            break;
        }
        case 13: {
            Build(3, 7);
            SwitchCameraChild(Main(), 3);
            Name(3, 2);
            StartStageTrackValues(InstallAs<TrackCameraWork>(3, 13));
            break;
        }
        case 14:
            PermanentCameraWorkBody()->resetTrackReady = 0;
            Build(3, 7);
            SwitchCameraChild(Main(), 3);
            Name(3, 3);
            Install(3, 14)->stepCounter = 0;
            break;
        case 15:
            ClearCameraChild(Main(), 0);
            ClearCameraChild(Main(), 1);
            ClearCameraChild(Main(), 4);
            Build(5, 1);
            Build(6, 2);
            ClearCameraChild(Main(), 7);
            Build(3, 7);
            ResetShotChild(3);
            Name(3, 4);
            ShowViewPoint();
            break;
        case 16:
            CommandFighterTrack(subject);
            break;
        case 17:
            CommandViewerLayout(subject);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x820F1090, RunCameraCommand);

// ---- the match, intro and stage set-ups ------------------------------------------------------------

void SetupMatchCamera(int32_t mode) {
    const CameraSetupImageData& k = g_cameraSetupImageData;
    GetCameraDirectionWords()->cameraSetupMode = mode;
    auto boneCameraOnFighterZero = [&]() {
        NodePtr node = CameraGetChild(Main(), 4);
        if (!node || GetCameraChildClass(Main(), 4) != 3) return;
        BoneCameraSetFighter(node, fight::kFighterRecord0Address);
        CameraSetTargetDistance(node, k.boneCameraDistance);
        BoneCameraSetBone(node, 5);
    };
    switch (mode) {
        case 0:
        case 1: {
            Build(0, 0, 1.0f);
            Build(1, 6);
            ClearCameraChild(Main(), 2);
            ClearCameraChild(Main(), 3);
            Build(4, 3);
            Build(5, 1);
            Build(6, 2);
            ClearCameraChild(Main(), 7);
            SwitchCameraChild(Main(), 0);
            boneCameraOnFighterZero();
            Build(7, 1);
            NodePtr node7 = ClassOneNode(7);
            if (node7) {
                CameraSetRates(node7, 1.0f);
                CameraSetTargetDistance(node7, k.childSevenDistance);
            }
            GuestPtr<CameraWork> w = Install(7, 5);
            w->stepCounter = 0;
            for (uint32_t i = 0; i < 5; ++i) Store32(w.Address() + sizeof(CameraWork) + 4 * i, 0);
            Name(7, 7);
            break;
        }
        case 3:
        case 4:
            SwitchCameraChild(Main(), 0);
            Build(4, 3);
            boneCameraOnFighterZero();
            Build(3, 1);
            break;
        case 5: {
            ClearCameraChild(Main(), 0);
            ClearCameraChild(Main(), 1);
            ClearCameraChild(Main(), 4);
            Build(5, 1);
            Build(6, 2);
            ClearCameraChild(Main(), 7);
            if (GetCameraStateWords()->layoutSelector == 17) {
                Build(2, 1);
                NodePtr node2 = ClassOneNode(2);
                if (node2) {
                    CameraSetFollowRate(node2, k.presentationRate);
                    CameraSetAngleRate(node2, k.presentationRate);
                    CameraSetTargetDistance(node2, k.childSevenDistance);
                    node2->classResetWord = 1;
                    node2->classResetFloat = k.presentationValue;
                }
                Name(2, 8);
                Build(3, 1);
                Name(3, 9);
            } else {
                Build(3, 5);
                NodePtr node3 = CameraGetChild(Main(), 3);
                if (node3 && GetCameraChildClass(Main(), 3) == 5) {
                    ClassFiveCameraSetPointA(node3, 0.0f, 0.0f, 0.0f);
                    ClassFiveCameraSetPointB(node3, 0.0f, 0.0f, 0.0f);
                    node3->enabled = 0;
                    ClassFiveCameraSetFighter(node3, 0);
                    CameraSetRates(node3, 1.0f);
                    CameraSetLookAtOffset(node3, 0.0f, 0.0f, 0.0f);
                }
                Name(3, 10);
                Build(2, 7);
                ResetShotChild(2);
                Name(2, 11);
            }
            ShowViewPoint();
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x820F0760, SetupMatchCamera);

void InitCameraWorkDefaults() {
    GetCameraStateWords()->shotCameraActive = 0;
    SetupMatchCamera(0);
    RunCameraCommand(fight::kFighterRecord0Address, 0, 0, 0, 0);
}
GUEST_ROUTINE_AT(0x820F2710, InitCameraWorkDefaults);

namespace {

bool FrontEndSceneWithObject() {
    return flow::GetGameState()->gameMode == flow::kGameModeMap && frontend::GetFrontEndObject() != 0;
}

}  // namespace

void StartIntroCamera() {
    if (FrontEndSceneWithObject()) {
        GuestPtr<TaskNode> node =
            framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(IntroCameraTaskStart),
                                 GUEST_ADDRESS_OF(IntroCameraTaskUpdate), GUEST_ADDRESS_OF(platform::DoNothing));
        if (node) {
            node->descriptor = framework::kGenericTaskDescriptorAddress;
            GuestPtr<IntroCameraTaskWork>(node.Address() + framework::kTaskWorkOffset)->ready = 0;
        }
    } else {
        SwitchCameraChild(Main(), 3);
        Name(3, 1);
        GuestPtr<TrackCameraWork> w = InstallAs<TrackCameraWork>(3, 3);
        StartStageTrackWork(w);
        *CameraFlagWord() = 0;
        w->work.stepCounter = 0;
        Store32(w.Address() + offsetof(TrackCameraWork, subject), static_cast<uint32_t>(CurrentStageKindByte()));
    }
    PermanentCameraWorkBody()->work.enabled = 1;
}
GUEST_ROUTINE_AT(0x820F0CB8, StartIntroCamera);

void StartStageViewCamera() {
    SwitchCameraChild(Main(), 3);
    Name(3, 2);
    GuestPtr<TrackCameraWork> w = InstallAs<TrackCameraWork>(3, 13);
    *CameraFlagWord() = 0;
    StartStageTrackValues(w);
    PermanentCameraWorkBody()->work.enabled = 1;
}
GUEST_ROUTINE(StartStageViewCamera);

void StartStageCameraLoad(GuestPtr<TaskNode> parent, GuestAddress buffer) {
    if (FrontEndSceneWithObject()) return;
    GuestPtr<flow::StageSelection> stage = flow::CurrentStage();
    StartCameraTrackLoad(parent, buffer, stage->stageKind, stage->stageVariant, 0);
}
GUEST_ROUTINE(StartStageCameraLoad);

void StartStageCameraLoadWithCommand(GuestPtr<TaskNode> parent, GuestAddress buffer, int32_t stageKind,
                                     int32_t stageVariant, int32_t extra) {
    SpawnStageTrackRead(parent, buffer, stageKind, stageVariant, extra, kStageViewCameraFileKind);
    RunCameraCommand(fight::kFighterRecord0Address, 13, 0, 0, 0);
    PublishStageTrackBuffer(buffer);
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    w->trackHeaderRef = buffer;
    w->trackDataRef = buffer + kCameraTrackHeaderSize;
}
GUEST_ROUTINE(StartStageCameraLoadWithCommand);

void StartCurrentStageCameraLoad(GuestPtr<TaskNode> parent, GuestAddress buffer) {
    GuestPtr<flow::StageSelection> stage = flow::CurrentStage();
    StartStageCameraLoadWithCommand(parent, buffer, stage->stageKind, stage->stageVariant, 0);
}
GUEST_ROUTINE(StartCurrentStageCameraLoad);

// ---- the intro camera task ----------------------------------------------------------------------

namespace {

GuestPtr<FighterRecord> ControllingFighter() {
    return GuestPtr<FighterRecord>(flow::GetGameState()->controllingPlayer);
}

void EndRunningTask() { framework::Scheduler()->current->command = 1; }

}  // namespace

void IntroCameraTaskStart(GuestPtr<TaskNode>) {
    const IntroCameraImageData& k = g_introCameraImageData;
    if (!FrontEndSceneWithObject()) return;
    GuestPtr<FighterRecord> f = ControllingFighter();
    if (!f || !f->opponent) return;
    GuestPtr<IntroCameraTaskWork> w(framework::Scheduler()->currentWork);
    w->steps = 0.0f;
    w->ready = 1;
    w->distance = k.startDistance;
    w->startDistance = k.startDistance;
    w->endDistance = k.endDistance;
    w->yaw = static_cast<float>(f->opponent->facingYaw);
    w->look[0] = 0.0f;
    w->look[1] = k.lookY;
    w->look[2] = 0.0f;
    SelectCameraChild(ActiveCameraController(), 5);
}
GUEST_ROUTINE(IntroCameraTaskStart);

void IntroCameraTaskUpdate(GuestPtr<TaskNode> node) {
    const IntroCameraImageData& k = g_introCameraImageData;
    if (!FrontEndSceneWithObject()) {
        EndRunningTask();
        return;
    }
    GuestPtr<FighterRecord> f = ControllingFighter();
    if (!f || !f->opponent) return;
    GuestPtr<IntroCameraTaskWork> w(framework::Scheduler()->currentWork);
    if (w->ready == 0) {
        IntroCameraTaskStart(node);
        return;
    }
    NodePtr cam(GetClassOneNode(ActiveCameraController().Address(), 5));
    // Departure: without a class-1 child 5 the frame is skipped.
    if (!cam) return;
    CameraSetTargetAngles(cam, k.pitch, w->yaw, 0.0f);
    CameraSetTargetDistance(cam, w->distance);
    CallVirtual<void>(cam.Address(), kSlotSetTargetLookAt, static_cast<float>(w->look[0]),
                      static_cast<float>(w->look[1]), static_cast<float>(w->look[2]));
    float d = std::fmaf(-(static_cast<float>(w->startDistance) - static_cast<float>(w->endDistance)), k.zoom,
                        static_cast<float>(w->distance));
    if (d < k.endDistance) d = k.endDistance;
    w->distance = d;
    w->steps = static_cast<float>(w->steps) + 1.0f;
    if (static_cast<float>(w->steps) >= k.steps) EndRunningTask();
}
GUEST_ROUTINE(IntroCameraTaskUpdate);

}  // namespace game::camera
