// Shots around a fighter on the slot-3 work: the shot start, the orbit shot's
// set-up and update, and the fighter shot picked from the subject's own
// camera-track block with its update.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_work.h"
#include "guest/kit.h"

namespace game::camera {

// Game data and published words of the shots, in the camera data page.
inline constexpr GuestAddress kOrbitShotPresetsAddress = kCameraDataPage + 0x4600;  // OrbitShotPresets: 8 words
inline constexpr uint32_t kOrbitShotPresetCount = 8;
// CameraWorkFlagFields (12 words) and OrbitShotChoice.
struct CameraShotWords {
    be<uint32_t> flagFields[12];  // +0x00  CameraWorkFlagFields
    be<int32_t> orbitShotChoice;  // +0x30  OrbitShotChoice
};
static_assert(sizeof(CameraShotWords) == 0x34);
inline constexpr GuestAddress kCameraShotWordsAddress = kCameraDataPage + 0x4640;
inline GuestPtr<CameraShotWords> GetCameraShotWords() { return GuestPtr<CameraShotWords>(kCameraShotWordsAddress); }

inline constexpr int32_t kNoShotMode = 0xFFFF;

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. The shots' tuning constants by role; the
// image loader or a test fills them (0.0 until then).
struct CameraShotImageData {
    float modeScale = 0.0f;
    float modeLimit = 0.0f;
    float pitchSpeed1 = 0.0f;
    float pitchSpeed2 = 0.0f;  // also yaw speed 1
    float pitchSpeed3 = 0.0f;
    float yawSpeed2 = 0.0f;  // also distance rate 1
    float yawSpeed3 = 0.0f;
    float distanceRate2 = 0.0f;
    float distanceRate3 = 0.0f;
    float distanceRate4 = 0.0f;  // option 0x8000000
    float yawStep = 0.0f;
    float pitchDrop = 0.0f;
    float pitchRise = 0.0f;
    float distanceStep = 0.0f;
    float fixedDistance = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    float minShotLength = 0.0f;
    // The orbit shot's update.
    float swing = 0.0f;  // K_swing
    float lead = 0.0f;   // K_lead
    float closeDistance = 0.0f;
    float closePitch = 0.0f;
    float closeYaw = 0.0f;
    float closeRoll = 0.0f;
};
inline CameraShotImageData g_cameraShotImageData;

// The fighter camera-track block's records (offset-table entries 0 and 1).
inline constexpr uint32_t kShotRecordSize = 60;
inline constexpr uint32_t kNoShotNumber = 255;
inline constexpr uint32_t kPickDraws = 100;

// Whether `size` bytes at `block` hold a whole fighter camera-track block:
// the offset-table words and every entry inside the bytes, a shot table and
// a group table, every shot a group names (other than the no-shot mark) with
// its record and its key block, and each key block at least its header and
// keys long. A host check for data of known size (the picker itself trusts
// the block's own offset table, as the keyed-track start does).
bool CheckFighterShotBlock(GuestAddress block, uint32_t size);

// Prepares the slot-3 work to play one of the subject's own shots: shot
// state 0, or 4 when none fits.
void PickWorkCameraShot(GuestPtr<ShotCameraWork> work);
// Arms a shot on `work`; `value` chooses the mode of requests whose bits
// 0x8003 are all set.
void StartCameraWorkShot(GuestPtr<ShotCameraWork> work, float value);
void SetupOrbitShot(GuestPtr<ShotCameraWork> work);
void UpdateOrbitSweepMode(GuestPtr<ShotCameraWork> work);
void UpdateShotCameraWork(GuestPtr<ShotCameraWork> work);

}  // namespace game::camera
