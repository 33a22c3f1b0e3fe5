// The viewer camera of game mode 10 (camera command 17) and the tracking
// camera of the character scene (command 16): their tasks, which show child
// 0/3, 5 or 7 of the active controller by a requested phase, the slowly
// varied shots on the child-5 node, and the pad nudge of the free child-7
// node. The status words are CameraStateWords::viewer and ::tracking.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::camera {

// The viewer camera task's work area (task node +80).
struct ViewerCameraWork {
    be<int32_t> pad;          // +0x00  viewerPad: the fighter's pad byte, sign-extended
    be<float> look[3];        // +0x04  viewerLook: the shot's eased look point
    be<int32_t> pitchPick;    // +0x10  0 or 1
    be<int32_t> followPick;   // +0x14  0 midpoint, 1 fighter 0, 2 fighter 1, 3 hold still
    be<int32_t> yawPick;      // +0x18  0 none, 1 or 2
    be<float> ramp;           // +0x1C  the angle-rate ramp
    be<int32_t> pitchTimer;   // +0x20
    be<int32_t> followTimer;  // +0x24
    be<int32_t> yawTimer;     // +0x28
    be<int32_t> age;          // +0x2C  frames run under command 17
};
static_assert(offsetof(ViewerCameraWork, pitchPick) == 16 && offsetof(ViewerCameraWork, ramp) == 28);
static_assert(offsetof(ViewerCameraWork, age) == 44);

// The tracking camera task's work area (task node +80).
struct TrackingCameraWork {
    be<int32_t> pad;         // +0x00  trackingPad
    be<float> look[3];       // +0x04  trackingLook: child 7's eased look point
    be<int32_t> pitchPick;   // +0x10
    be<int32_t> yawPick;     // +0x14
    be<int32_t> pitchTimer;  // +0x18
    be<int32_t> yawTimer;    // +0x1C
    be<int32_t> ratesTimer;  // +0x20  frames since the last phase apply
};
static_assert(offsetof(TrackingCameraWork, pitchPick) == 16 && offsetof(TrackingCameraWork, ratesTimer) == 32);

inline GuestPtr<ViewerCameraWork> ViewerCameraWorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<ViewerCameraWork>(node.Address() + 80u);
}
inline GuestPtr<TrackingCameraWork> TrackingCameraWorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TrackingCameraWork>(node.Address() + 80u);
}

inline constexpr int32_t kViewerCameraCommand = 17, kTrackingCameraCommand = 16;

// Host memory: the shots' and tasks' tuning constants of the game image (their
// places are not known), one field where one value serves two roles. The
// loader or a test may overwrite them.
struct ViewerCameraImageData {
    float rampStep = 0.001f;      // K_rampStep
    float rampCap = 0.05f;        // K_rampCap: also the viewer's dead zone and the tracking rates
    float pickRates = 0.02f;      // K_pickRates
    float pitch0 = 0.02f;         // K_pitch0
    float pitch1 = 0.06f;         // K_pitch1
    float trackPitch = 0.03f;     // K_trackPitch: also the tracking easing's dead zone (K_dead)
    float trackPitch1 = 0.08f;    // K_trackPitch1
    float follow = 0.05f;         // K_follow
    float lookYMin = 0.8f;        // K_lookYMin: also the viewer's distance offset
    float lookYMax = 1.6f;        // K_lookYMax: also the tracking distance
    float reach = 1.2f;           // K_reach: also the fallback focus height and child 7's distance minimum
    float distanceFloor = 3.0f;   // K_distanceFloor
    float yaw1 = 0.0005f;         // K_yaw1: also the nudge step
    float yaw2 = -0.0005f;        // K_yaw2
    float trackYaw1 = 0.0004f;    // K_trackYaw1
    float trackYaw2 = -0.0004f;   // K_trackYaw2
    float speedMin = -0.01f;      // K_min
    float speedMax = 0.01f;       // K_max
    double decay = 0.9;           // D
    float rateStep = 0.02f;       // K_rateStep (the tasks'): also the tracking child 7's pitch minimum
    float distanceMargin = 2.0f;  // K_distanceMargin
    float pitchMax = 0.2f;        // K_pitchMax
    float pitchMin = -0.05f;      // K_pitchMin
    float pitchTop = 0.15f;       // K_pitchTop
    float farFloor = 4.0f;        // K_farFloor
    float lookFloor = 0.5f;       // K_lookFloor
    float freeFar = 8.0f;         // K_freeFar
};
inline ViewerCameraImageData g_viewerCameraImageData;

// ---- the shots ----
// Child 7 takes the fight camera's targets (nothing without either node).
void CopyFightCameraToSlotSeven();
void UpdateViewerCameraShot(GuestPtr<ViewerCameraWork> work);
// Both tracking nodes aimed at the controlling fighter; the tracking task
// applies its phase again. `fighter` is not read. Also called
// StepCharacterSceneCameraB.
void AimTrackingCamerasAtFighter(GuestAddress fighter);  // guest 0x820EFAD8
void UpdateTrackingCameraShot(GuestPtr<TrackingCameraWork> work);
// Pitch and yaw speeds of the node from the four direction bits of the word
// at `bits` (0: no input).
void ApplyCameraNudgeInput(NodePtr node, GuestAddress bits);
// What the tracking camera looks at for a fighter: (0, K_reach, 0) without
// one, bone 3 for character 24, else the fighter's position.
framework::Float4 CameraFocusPoint(GuestAddress fighter);

// ---- the tasks ----
// Also called StartCameraWorkTask.
void StartViewerCameraTask(GuestAddress fighter);  // guest 0x820EF228
void UpdateViewerCameraTask();
// Asks the viewer camera task to apply its phase again. Also called StartCameraTimer.
void RestartViewerCamera();  // guest 0x820EEED8
// Also called StepCharacterSceneCameraA.
void StartTrackingCameraTask(GuestAddress fighter);  // guest 0x820EF838
void UpdateTrackingCameraTask();

}  // namespace game::camera
