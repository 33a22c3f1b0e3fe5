// Camera tracks: the stage's camera-track file (segments of 24-byte keys),
// the single keyed blocks of the fighters' camera data (28-byte keys), their
// loading, binding, clock, interpolation and playback into a shot camera, and
// the track works' per-frame updates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_work.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::camera {

inline constexpr uint32_t kCameraTrackMaxSegments = 8;
inline constexpr uint32_t kCameraTrackHeaderSize = 72;
inline constexpr uint32_t kCameraTrackSegmentHeaderSize = 32;
inline constexpr uint32_t kCameraSegmentKeySize = 24;
inline constexpr uint32_t kCameraTrackKeySize = 28;

struct CameraTrackSegmentDescriptor {
    be<int32_t> kind;      // +0x00  2: entering the segment starts the screen effect
    be<int32_t> byteSize;  // +0x04  distance to the next segment
};
static_assert(sizeof(CameraTrackSegmentDescriptor) == 8);

// The file as read (big-endian).
struct CameraTrackFile {
    be<uint32_t> word0;                                                 // +0x00
    be<int32_t> segmentCount;                                           // +0x04
    CameraTrackSegmentDescriptor descriptors[kCameraTrackMaxSegments];  // +0x08
};
static_assert(sizeof(CameraTrackFile) == kCameraTrackHeaderSize);

// The header of a segment or of a single keyed block; its keys follow.
struct CameraTrackSegment {
    be<uint32_t> word0;     // +0x00
    be<uint16_t> keyCount;  // +0x04  one key per frame
    uint8_t pad_06[26];     // +0x06
};
static_assert(sizeof(CameraTrackSegment) == kCameraTrackSegmentHeaderSize);

struct CameraSegmentKey {
    be<float> eye[3];     // +0x00
    be<float> target[3];  // +0x0C
};
static_assert(sizeof(CameraSegmentKey) == kCameraSegmentKeySize);

struct CameraTrackKey {
    be<float> target[3];  // +0x00
    be<float> eye[3];     // +0x0C
    be<float> fovAngle;   // +0x18
};
static_assert(sizeof(CameraTrackKey) == kCameraTrackKeySize);

// The work area of a track load task: the read's completion record, then
// the buffer the task reads into.
struct CameraTrackLoadWork {
    be<uint32_t> word0;     // +0x00
    be<uint32_t> word4;     // +0x04
    be<uint32_t> finished;  // +0x08  non-zero once the read has ended
    be<int32_t> bytesRead;  // +0x0C
    be<uint32_t> buffer;    // +0x10
};
static_assert(offsetof(CameraTrackLoadWork, finished) == 8 && offsetof(CameraTrackLoadWork, bytesRead) == 12);

// ---- checks of data read from outside ---------------------------------------------------

// Whether `size` bytes at `file` hold a whole track file: 0..8 segments, each
// at least its header and its keys long, all inside the bytes.
bool CheckCameraTrackFile(GuestAddress file, uint32_t size);
// Whether `size` bytes at `block` hold a keyed block and all its keys.
bool CheckCameraTrackBlock(GuestAddress block, uint32_t size);

// ---- loading -----------------------------------------------------------------------------

// The stage camera file kinds: the stage's own track, and the one the stage
// view reads.
inline constexpr int32_t kStageCameraFileKind = 1;
inline constexpr int32_t kStageViewCameraFileKind = 3;
// Host helpers of the loads: spawns the load task and the read of a stage
// camera file into `buffer` (the permanent work's trackLoaded = 0), and
// publishes the buffer to StageCameraTrackBuffer and the permanent work.
void SpawnStageTrackRead(GuestPtr<framework::TaskNode> parent, GuestAddress buffer, int32_t stageKind,
                         int32_t stageVariant, int32_t extra, int32_t fileKind);
void PublishStageTrackBuffer(GuestAddress buffer);
void StartCameraTrackLoad(GuestPtr<framework::TaskNode> parent, GuestAddress buffer, int32_t stageKind,
                          int32_t stageVariant, int32_t extra);
void UpdateCameraTrackLoadTask(GuestPtr<framework::TaskNode> node);

// ---- binding, clock, interpolation and playback ------------------------------------------

void BindCameraTrackSegments(GuestPtr<TrackCameraWork> work);
void BindCameraTrackSingle(GuestPtr<TrackCameraWork> work);
int32_t LocateCameraTrackSegment(GuestPtr<TrackCameraWork> work, GuestPtr<be<int32_t>> frame);
void AdvanceCameraTrackTime(GuestPtr<TrackCameraWork> work);
void InterpolateCameraTrackKeys(GuestPtr<TrackCameraWork> work);
void StepCameraTrack(GuestPtr<TrackCameraWork> work);
void PlayCameraTrackSegments(GuestPtr<TrackCameraWork> work);

// ---- the track works' updates ----------------------------------------------------------------

void UpdateStageTrackWorkOutsideMenu(GuestPtr<TrackCameraWork> work);  // kind 3
void UpdateStageTrackWork(GuestPtr<TrackCameraWork> work);             // kind 13
void UpdateResetTrackWork(GuestPtr<TrackCameraWork> work);             // kind 14
void UpdateFreeTrackWork(GuestPtr<TrackCameraWork> work);              // kind 16

}  // namespace game::camera
