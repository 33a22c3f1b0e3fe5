// The shot camera (camera class 7): a node placed by shots. A shot is an eye
// and a target point in a local frame (a yaw, a base point and a reference
// point), a field-of-view angle and a length; its owner writes them and
// raises the request word, and the next update cuts to the shot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "guest/kit.h"

namespace game::camera {

struct ShotCamera {
    CameraNode node;          // +0x000
    be<int32_t> trackWord;    // +0x17C
    be<int32_t> frameStamp;   // +0x180
    be<float> currentTime;    // +0x184
    be<float> timeLength;     // +0x188
    be<float> loopTime;       // +0x18C
    be<int32_t> resetWord;    // +0x190  1 after the reset
    Float4 eyeOffset;         // +0x194
    Float4 targetOffset;      // +0x1A4
    be<int32_t> shotLength;   // +0x1B4
    be<int32_t> shotRequest;  // +0x1B8
    be<int32_t> mirror;       // +0x1BC
    be<float> fovAngle;       // +0x1C0  turns
    be<float> basePoint[3];   // +0x1C4
    be<float> frameYaw;       // +0x1D0
    be<float> referenceX;     // +0x1D4
    be<float> referenceZ;     // +0x1D8
};
static_assert(offsetof(ShotCamera, trackWord) == sizeof(CameraNode));
static_assert(offsetof(ShotCamera, eyeOffset) == 0x194 && sizeof(ShotCamera) == 0x1DC);

using ShotCameraPtr = GuestPtr<ShotCamera>;

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. The shot camera's and the track playback's
// tuning constants; the shared ones (MountMaxDistance, MountLensValue,
// DefaultFloorHeight, ShotDistance = FightStartDistance, FovAngleScale =
// InitialYawTurnSpeed) keep their owners' fields.
struct ShotCameraImageData {
    float shotLookHeight = 1.0f;
    float shotStartZ = -5.0f;
    float shotFovAngle = 0.125f;
    float lensDivisor = 1.0f;
    float lensNumerator = 1.0f;
    float trackScale = 0.01f;       // K_scale: file units of a single-block key to world units
    float trackCutDistance = 1.0f;  // K_cut: the largest slide between two keys
};
inline ShotCameraImageData g_shotCameraImageData;

void InitShotCamera(NodePtr node);
void UpdateShotCamera(NodePtr node);
void ApplyShotRequest(ShotCameraPtr camera);
void SetCameraFovFromAngle(NodePtr node, float angle);
void SetTrackCameraWord(ShotCameraPtr camera, int32_t value);
void SetTrackCameraTime(ShotCameraPtr camera, float value);
void SetTrackCameraLength(ShotCameraPtr camera, float value);
void SetTrackCameraLoopTime(ShotCameraPtr camera, float value);

}  // namespace game::camera
