// The camera commands (the one entry through which the game directs its
// camera), the command-camera set-ups they use, and the match, intro and
// stage camera set-ups with the intro camera task.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::camera {

inline constexpr int32_t kCameraCommandCount = 18;

// The child names the commands and set-ups give (CameraChildNameTexts, 16
// bytes each; N1..N11 by their number): game data the loader or a test
// writes.
inline constexpr GuestAddress kCameraChildNameTextsAddress = 0x1BF90000 + 0x4500;
inline constexpr uint32_t kCameraChildNameCount = 11;
inline GuestAddress CameraChildNameText(int32_t n) {
    return kCameraChildNameTextsAddress + static_cast<uint32_t>(n - 1) * 16;
}

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. The commands' and set-ups' tuning constants
// by role; the image loader or a test fills them (0.0 until then).
struct CameraCommandImageData {
    float disabledFloorHeight = 0.0f;   // K1
    float shotChildFloorHeight = 0.0f;  // K2
    float viewLookHeight = 0.0f;        // H (also the set-ups')
    float viewDistance = 0.0f;          // D (also the set-ups')
    float frozenChildRates = 0.0f;      // R
    // Command 2, variant 0 (by player case: index 0, other).
    float facingYawOffset[2] = {};
    float facingRate[2] = {};
    float facingPitch[2] = {};
    float facingLowerBound[2] = {};  // case 0 takes its target pitch
    float facingUpperBound[2] = {};
    float facingDistance[2] = {};
    float facingAngleSpeed[2] = {};
    float facingDistanceSpeed[2] = {};
    // Command 2, variant 1.
    float circleTurn = 0.0f;
    float circleRadius[2] = {};
    float circleRate = 0.0f;
    float circlePitch = 0.0f;
    float circleYaw = 0.0f;
    float circleDistance = 0.0f;
    float circlePitchSpeed = 0.0f;
    float circleYawSpeed = 0.0f;
    float circleDistanceSpeed = 0.0f;
    float circlePitchAccel = 0.0f;
    float circleYawAccel = 0.0f;
    float circleDistanceAccel = 0.0f;
    // Command 2, variant 2.
    float driftRate = 0.0f;
    float driftPitch = 0.0f;
    float driftYaw = 0.0f;
    float driftDistance = 0.0f;
    float driftPitchSpeed = 0.0f;
    float driftYawSpeed = 0.0f;
    float driftDistanceSpeed = 0.0f;
    float driftPitchAccel = 0.0f;
    float driftYawAccel = 0.0f;
    float driftDistanceAccel = 0.0f;
    float driftRise = 0.0f;
    // Command 3, the pair shot: variants 0/1, 2/3, 4/5.
    float pairDistance[3] = {};
    float pairPitch[2] = {};      // variants 0/1 and 2/3
    float pairYawOffset[2] = {};  // variants 0/1 and 2/3
    float pairLookHeight = 0.0f;  // variants 2..5
    float pairWidePitch[2] = {};  // variants 4 and 5
    float pairWideRoll[2] = {};   // variants 4 and 5
    float pairPitchGoal[6] = {};
    float pairRollGoal[2] = {};  // variants 4 and 5
    float pairDistanceRate[6] = {};
    float pairAngleRate[6] = {};
};
inline CameraCommandImageData g_cameraCommandImageData;

struct CameraSetupImageData {
    float boneCameraDistance = 0.0f;  // DB
    float childSevenDistance = 0.0f;  // D7
    float presentationRate = 0.0f;    // RF
    float presentationValue = 0.0f;   // V2
};
inline CameraSetupImageData g_cameraSetupImageData;

struct IntroCameraImageData {
    float startDistance = 0.0f;
    float endDistance = 0.0f;
    float lookY = 0.0f;
    float pitch = 0.0f;
    float zoom = 0.0f;
    float steps = 0.0f;
};
inline IntroCameraImageData g_introCameraImageData;

// ---- commands --------------------------------------------------------------------------

// Runs camera command `command` (0..17) for `subject` (a fighter record or 0).
// `unused` is the callers' second word, not read; `table` is command 10's
// preset table (0: the built-in one).
void RunCameraCommand(GuestAddress subject, int32_t command, int32_t unused, int32_t argument,
                      GuestAddress table);  // 0x820F1090
// Arms the slot-3 shot on the subject with the request word.
void StartTargetedCameraWork(GuestAddress subject, uint32_t request);

// Rebuild child `slot` as a command camera, show it alone and load it.
void SetupCommandCameraFull(int32_t slot, float rate, float pitch, float yaw, float lowerBound, float spare1,
                            float upperBound, float spare2, float distance, float pitchSpeed, float yawSpeed,
                            float distanceSpeed, float pitchAccel, float yawAccel, float distanceAccel,
                            GuestAddress fighter, int32_t bone, float offsetX, float offsetY, float offsetZ);
void SetupCommandCameraBasic(int32_t slot, float rate, float pitch, float yaw, float distance, float pitchSpeed,
                             float yawSpeed, float distanceSpeed, float pitchAccel, float yawAccel, float distanceAccel,
                             float lookAtX, float lookAtY, float lookAtZ, GuestAddress fighter, int32_t counter);

// ---- set-ups ---------------------------------------------------------------------------

// Also called SetupFightCamera.
void SetupMatchCamera(int32_t mode);  // 0x820F0760
void InitCameraWorkDefaults();        // 0x820F2710
// Also called SetupOpeningCamera.
void StartIntroCamera();  // 0x820F0CB8

// Child 3 plays the loaded stage track (kind 13). The stage load runs it once
// the track its StartStageCameraLoad read has arrived. Also called
// FinishStageCamera.
void StartStageViewCamera();
void StartStageCameraLoad(GuestPtr<framework::TaskNode> parent, GuestAddress buffer);
void StartStageCameraLoadWithCommand(GuestPtr<framework::TaskNode> parent, GuestAddress buffer, int32_t stageKind,
                                     int32_t stageVariant, int32_t extra);
// The stage-view track of the current stage read into `buffer` under
// `parent`, with command 13's track work on child 3; the stage load's
// presentation scene starts it. Also called SetUpStageCamera.
void StartCurrentStageCameraLoad(GuestPtr<framework::TaskNode> parent, GuestAddress buffer);

// The work area of the intro camera task.
struct IntroCameraTaskWork {
    be<float> steps;          // +0x00
    be<int32_t> ready;        // +0x04
    be<float> distance;       // +0x08
    be<float> startDistance;  // +0x0C
    be<float> endDistance;    // +0x10
    be<float> yaw;            // +0x14
    be<float> look[3];        // +0x18
};
static_assert(sizeof(IntroCameraTaskWork) == 0x24);

void IntroCameraTaskStart(GuestPtr<framework::TaskNode> node);
void IntroCameraTaskUpdate(GuestPtr<framework::TaskNode> node);

}  // namespace game::camera
