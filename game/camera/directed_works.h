// The directed camera works the camera commands install: the approach and the
// hand-over (kinds 2 and 12), the side dolly (7), the preset orbit (8), the
// sway (11) and the director (6), with the two operations of the work family
// that other code calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/fight_camera.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::camera {

// Kind 2: eases node 3 toward the goals the pair shot stored, then hands back
// to child 0.
struct ApproachCameraWork {
    CameraWork work;         // +0x00
    be<float> pitchGoal;     // +0x14
    be<float> yawGoal;       // +0x18  variants 0..3
    be<float> rollGoal;      // +0x1C  variants 4 and 5
    be<float> distanceRate;  // +0x20
    be<float> angleRate;     // +0x24
    be<uint32_t> variant;    // +0x28  0..5
};
static_assert(sizeof(ApproachCameraWork) == 0x2C);

// Kind 12: node 3 takes child 0's framing and pans up.
struct HandOverCameraWork {
    CameraWork work;      // +0x00
    be<float> pitchStep;  // +0x14
};
static_assert(sizeof(HandOverCameraWork) == 0x18);

// Kind 7: a close shot of one fighter from beside the stage axis, dollying in.
struct SideDollyCameraWork {
    CameraWork work;                                // +0x00
    be<float> position[3];                          // +0x14  the eye handed to child 3
    be<float> orbitDistance;                        // +0x20
    be<float> centreX;                              // +0x24
    be<float> centreZ;                              // +0x28
    be<float> sideDistance;                         // +0x2C
    be<float> startValue;                           // +0x30  not read
    be<float> dollyStep;                            // +0x34
    be<float> yaw;                                  // +0x38
    be<float> sideYaw;                              // +0x3C
    be<float> setupConstants[2];                    // +0x40  not read
    be<float> lookAt[3];                            // +0x48
    GuestPtr<fight::FighterRecord> trackedFighter;  // +0x54
    be<int32_t> sideFlag;                           // +0x58
};
static_assert(offsetof(SideDollyCameraWork, trackedFighter) == 0x54 && sizeof(SideDollyCameraWork) == 0x5C);

// One framing of a fighter for the preset orbit (a table holds 20).
struct OrbitPreset {
    be<uint32_t> bone;         // +0x00
    be<float> lookAtRate;      // +0x04
    be<float> distanceRate;    // +0x08
    be<float> yawRate;         // +0x0C
    be<float> pitchRate;       // +0x10
    be<float> startDistance;   // +0x14
    be<float> endDistance;     // +0x18
    be<float> startHeight;     // +0x1C
    be<float> endHeight;       // +0x20
    be<float> startYawOffset;  // +0x24
    be<float> endYawOffset;    // +0x28
    be<float> startPitch;      // +0x2C
    be<float> endPitch;        // +0x30
};
static_assert(sizeof(OrbitPreset) == 52);
inline constexpr uint32_t kOrbitPresetCount = 20;

// Kind 8 (slot 5): node 5 frames a fighter as a preset says.
struct PresetOrbitCameraWork {
    CameraWork work;                         // +0x00
    GuestPtr<OrbitPreset> preset;            // +0x14
    GuestPtr<fight::FighterRecord> fighter;  // +0x18
    be<int32_t> presetNumber;                // +0x1C
};
static_assert(sizeof(PresetOrbitCameraWork) == 0x20);

// Kind 11: node 3 circles a fighter with swaying pitch and distance.
struct SwayCameraWork {
    CameraWork work;                         // +0x00  time: the sway time in frames
    GuestPtr<fight::FighterRecord> fighter;  // +0x14  0: no shot
    be<int32_t> commandValue;                // +0x18  not read
};
static_assert(sizeof(SwayCameraWork) == 0x1C);

// Kind 6: random cuts between the midpoint and the two fighters, and the
// scripted intro shots.
struct DirectorCameraWork {
    CameraWork work;         // +0x00
    be<float> pitchGoal;     // +0x14
    be<float> yawGoal;       // +0x18
    be<float> distanceGoal;  // +0x1C
    be<float> easingRate;    // +0x20
    be<int32_t> shotLength;  // +0x24
    be<int32_t> shotMode;    // +0x28  0 midpoint, 1 fighter 0, 2 fighter 1, 3..5 intro, -1 intro ended
    be<float> anchor[3];     // +0x2C
};
static_assert(sizeof(DirectorCameraWork) == 0x38);

// The built-in preset table, game data in the camera data page (the loader
// or a test fills it).
inline constexpr GuestAddress kOrbitPresetTableAddress = kCameraDataPage + 0x4000;

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. The works' tuning constants by role, one
// struct per work; the image loader or a test fills them (0.0 until then).
struct ApproachWorkImageData {
    float approachDistance = 0.0f;
    float handOverPitchStep = 0.0f;
    float handOverPanLimit = 0.0f;
};
inline ApproachWorkImageData g_approachWorkImageData;

struct SideDollyImageData {
    float startDistance = 0.0f;
    float heightLift = 0.0f;
    float heightFloor = 0.0f;
    float sideDistance = 0.0f;
    float dollyStep = 0.0f;
    float lookSmoothing = 0.0f;
    float setupConstantA = 0.0f;
    float setupConstantB = 0.0f;
};
inline SideDollyImageData g_sideDollyImageData;

struct PresetOrbitImageData {
    float heightBase = 0.0f;
    float pitchFloor = 0.0f;
    float floorConstant = 0.0f;
    float heightCap = 0.0f;  // also the least max yaw step
    float yawStepScale = 0.0f;
    float pitchStepLimit = 0.0f;
};
inline PresetOrbitImageData g_presetOrbitImageData;

struct SwayWorkImageData {
    float heightFloor = 0.0f;
    float startDistance = 0.0f;
    float turnStep = 0.0f;
    float pitchBase = 0.0f;
    float pitchDrift = 0.0f;
    float pitchSway = 0.0f;
    float pitchSwaySpeed = 0.0f;
    float pitchLow = 0.0f;
    float pitchHigh = 0.0f;
    float distanceBase = 0.0f;
    float distanceSway = 0.0f;
    float distanceSwaySpeed = 0.0f;
    float followRate = 0.0f;
};
inline SwayWorkImageData g_swayWorkImageData;

struct DirectorWorkImageData {
    float pitchSpread = 0.0f;
    float pitchOffset = 0.0f;
    float startYawBackOff = 0.0f;
    float startYawSpread = 0.0f;
    float startDistanceSpread = 0.0f;  // also the intro sweep distance
    float startDistanceBase = 0.0f;    // also the free distance spread
    float rateSpread = 0.0f;
    float startRateBase = 0.0f;  // also the height blend
    float freeRateBase = 0.0f;
    float freeDistanceBase = 0.0f;
    float introSweepPitch = 0.0f;
    float introSweepYawBase = 0.0f;
    float introStartDrop = 0.0f;
    float introPitch = 0.0f;
    float introRate = 0.0f;
    float fighter0IntroDistance = 0.0f;
    float fighter1IntroDistance = 0.0f;
    float introTurnStep = 0.0f;
    float shotHeight = 0.0f;
    float sweepSpeed = 0.0f;
    float sweepExponent = 0.0f;
    float sweepStep = 0.0f;
    float yawDrift = 0.0f;
    float pitchDrift = 0.0f;
    float distanceDrift = 0.0f;
    float sweepHeightDrop = 0.0f;
    float heightKeep = 0.0f;
    float anchorSmoothing = 0.0f;
    float heightLimit = 0.0f;
};
inline DirectorWorkImageData g_directorWorkImageData;

// ---- the works ---------------------------------------------------------------------------

// Child `index` of the main controller when it is a fight camera (class 0 or
// 6), else null. A host helper: the works act on child 0's and child 1's
// fight-camera fields only through it, so a set-up that cleared or rebuilt
// those children leaves nothing of another class to write into.
inline FightCameraPtr MainFightCameraChild(int32_t index) {
    const NodePtr node = CameraGetChild(MainCameraController(), index);
    const int32_t cls = node ? static_cast<int32_t>(node->classId) : -1;  // GetCameraChildClass
    if (cls != 0 && cls != 6) return FightCameraPtr();
    return FightCameraPtr(node.Address());
}

void UpdateApproachCameraWork(GuestPtr<ApproachCameraWork> work);
void SetupHandOverCameraWork(GuestPtr<HandOverCameraWork> work);
void UpdateHandOverCameraWork(GuestPtr<HandOverCameraWork> work);
// Enables the work when its time is exactly 0.0 (-0.0 too).
void ActivateCameraWorkAtZeroTime(GuestPtr<CameraWork> work);
// CameraWorkFlags = 0, then the permanent work's orbitRunning = 0.
void ClearCameraWorkFlags();  // 0x820EC518
void SetupSideDollyCameraWork(GuestPtr<SideDollyCameraWork> work);
void UpdateSideDollyCameraWork(GuestPtr<SideDollyCameraWork> work);
void SetupPresetOrbitCameraWork(GuestPtr<PresetOrbitCameraWork> work);
void UpdatePresetOrbitCameraWork(GuestPtr<PresetOrbitCameraWork> work);
void SetupSwayCameraWork(GuestPtr<SwayCameraWork> work);
void UpdateSwayCameraWork(GuestPtr<SwayCameraWork> work);
// The word the match intro's timeline writes (3, 4, 5, then -1; the scene
// task writes it), which the director camera follows.
inline constexpr GuestAddress kAttractStageWordAddress = 0x8257D9AC;
// The intro's word as it stands, signed. Also called GetIntroCameraPhase.
// (Inline: the director camera reads it every frame.)
inline int32_t GetSceneWordD9AC() {
    return static_cast<int32_t>(Load32(kAttractStageWordAddress));
}  // guest 0x821B1618
void StartDirectorCameraWork(GuestPtr<DirectorCameraWork> work);
void UpdateDirectorCameraWork(GuestPtr<DirectorCameraWork> work);

}  // namespace game::camera
