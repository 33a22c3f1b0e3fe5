// Camera tracks: checks, loading, binding, clock, interpolation, playback and
// the track works' updates.
#include "game/camera/camera_tracks.h"

#include <cmath>

#include "game/camera/camera_controller.h"
#include "game/camera/shot_camera.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/records/frontend_state.h"
#include "game/input/pad_state.h"
#include "game/camera/view_sides.h"
#include "game/camera/stage_files.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "zuk/log.h"
#include "game/framework/math/math_scalar.h"

namespace game::camera {

namespace {

using framework::TaskNode;

constexpr int32_t kTrackLoadArchive = 4;

using framework::GameHoldWord;

// The segment count of a bound header: a count outside 0..8 (which a checked
// file never has) counts as no segment, so nothing past the descriptor table
// or the work's segment starts is touched.
int32_t SegmentCount(GuestAddress header) {
    if (header == 0) return 0;
    int32_t n = static_cast<int32_t>(Load32(header + offsetof(CameraTrackFile, segmentCount)));
    return n >= 0 && n <= static_cast<int32_t>(kCameraTrackMaxSegments) ? n : 0;
}

// Track data is read field by field: the file's sizes need not keep its
// segments aligned.
uint32_t KeyCount(GuestAddress segment) { return Load16(segment + offsetof(CameraTrackSegment, keyCount)); }
GuestAddress Descriptor(GuestAddress header, int32_t i) {
    return header + offsetof(CameraTrackFile, descriptors) + static_cast<uint32_t>(i) * 8;
}
int32_t DescriptorKind(GuestAddress header, int32_t i) { return static_cast<int32_t>(Load32(Descriptor(header, i))); }
int32_t DescriptorSize(GuestAddress header, int32_t i) {
    return static_cast<int32_t>(Load32(Descriptor(header, i) + offsetof(CameraTrackSegmentDescriptor, byteSize)));
}
void LoadPoint(GuestAddress at, float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = LoadFloat(at + 4 * static_cast<uint32_t>(c));
}

ShotCameraPtr TrackChild(GuestPtr<TrackCameraWork> work) {
    return ShotCameraPtr(CameraGetChild(MainCameraController(), work->trackChild).Address());
}

// The eye and target points of two keys (first and second); when the second
// lies farther than the cut distance from the first (scaled by `scale`), the
// first takes the second's points, so the view cuts instead of sliding.
struct KeyPair {
    float eye[2][3];
    float target[2][3];
};
KeyPair LoadKeyPair(GuestAddress first, GuestAddress second, uint32_t eyeOffset, uint32_t targetOffset, float scale) {
    KeyPair k;
    LoadPoint(first + eyeOffset, k.eye[0]);
    LoadPoint(first + targetOffset, k.target[0]);
    LoadPoint(second + eyeOffset, k.eye[1]);
    LoadPoint(second + targetOffset, k.target[1]);
    auto gap = [scale](const float a[3], const float b[3]) {
        float d[3] = {scale * (b[0] - a[0]), scale * (b[1] - a[1]), scale * (b[2] - a[2])};
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    const float cut = g_shotCameraImageData.trackCutDistance;
    if (gap(k.eye[0], k.eye[1]) > cut || gap(k.target[0], k.target[1]) > cut) {
        for (int c = 0; c < 3; ++c) {
            k.eye[0][c] = k.eye[1][c];
            k.target[0][c] = k.target[1][c];
        }
    }
    return k;
}

}  // namespace

// ---- checks ---------------------------------------------------------------------------------

bool CheckCameraTrackFile(GuestAddress file, uint32_t size) {
    if (size < kCameraTrackHeaderSize) return false;
    int32_t n = static_cast<int32_t>(Load32(file + offsetof(CameraTrackFile, segmentCount)));
    if (n < 0 || n > static_cast<int32_t>(kCameraTrackMaxSegments)) return false;
    uint64_t offset = kCameraTrackHeaderSize;
    for (int32_t j = 0; j < n; ++j) {
        int32_t bytes = DescriptorSize(file, j);
        if (offset + kCameraTrackSegmentHeaderSize > size) return false;
        uint64_t need = kCameraTrackSegmentHeaderSize + uint64_t{kCameraSegmentKeySize} * KeyCount(file + offset);
        if (bytes < 0 || static_cast<uint64_t>(bytes) < need || offset + static_cast<uint64_t>(bytes) > size)
            return false;
        offset += static_cast<uint64_t>(bytes);
    }
    return true;
}

bool CheckCameraTrackBlock(GuestAddress block, uint32_t size) {
    if (size < kCameraTrackSegmentHeaderSize) return false;
    return kCameraTrackSegmentHeaderSize + uint64_t{kCameraTrackKeySize} * KeyCount(block) <= size;
}

// ---- loading --------------------------------------------------------------------------------

void SpawnStageTrackRead(GuestPtr<TaskNode> parent, GuestAddress buffer, int32_t stageKind, int32_t stageVariant,
                         int32_t extra, int32_t fileKind) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 1, 0, 0, GUEST_ADDRESS_OF(UpdateCameraTrackLoadTask), 0);
    if (node) node->descriptor = framework::kGenericTaskDescriptorAddress;
    int32_t id = CallRegistered<&StageFileIdPlus>(stageKind, stageVariant, extra, fileKind);
    PermanentCameraWorkBody()->trackLoaded = 0;
    const CameraStateWords& words = *GetCameraStateWords();
    // Departure: without a task node there is no completion record to read into: the
    // read is skipped and the track stays unloaded (the console wrote the
    // completion word through the missing node).
    if (node) {
        GuestPtr<CameraTrackLoadWork> work(node.Address() + framework::kTaskWorkOffset);
        work->finished = 0;
        work->buffer = buffer;
        framework::SpawnFileLoadTask(static_cast<int32_t>(words.dataSetWords[0]), kTrackLoadArchive, id, buffer,
                                     work.Address(), 0, 2, 2, 0, 0, words.dataSetWords[1]);
    }
}

void PublishStageTrackBuffer(GuestAddress buffer) {
    CameraStateWords& words = *GetCameraStateWords();
    words.stageTrackBuffer[0] = buffer;
    words.stageTrackBuffer[1] = buffer + kCameraTrackHeaderSize;
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    permanent->trackHeader = buffer;
    permanent->trackData = buffer + kCameraTrackHeaderSize;
}

void StartCameraTrackLoad(GuestPtr<TaskNode> parent, GuestAddress buffer, int32_t stageKind, int32_t stageVariant,
                          int32_t extra) {
    SpawnStageTrackRead(parent, buffer, stageKind, stageVariant, extra, kStageCameraFileKind);
    PublishStageTrackBuffer(buffer);
}
GUEST_ROUTINE(StartCameraTrackLoad);

void UpdateCameraTrackLoadTask(GuestPtr<TaskNode>) {
    GuestPtr<TaskNode> node = framework::Scheduler()->current;
    GuestPtr<CameraTrackLoadWork> work(framework::Scheduler()->currentWork);
    if (work->finished == 0) return;
    node->command = 1;
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    GuestAddress buffer = work->buffer;
    // Departure: a load that a later one replaced does not mark the later one's data
    // loaded (the console marked the first read's completion as the second's).
    if (permanent->trackHeader != buffer) return;
    int32_t bytes = work->bytesRead;
    if (bytes < 0 || !CheckCameraTrackFile(buffer, static_cast<uint32_t>(bytes))) {
        ZUK_LOG_WARN("io", "camera track file at {:08X} ({} bytes) refused", buffer, bytes);
        return;
    }
    permanent->trackLoaded = 1;
}
GUEST_ROUTINE(UpdateCameraTrackLoadTask);

// ---- binding, clock, interpolation --------------------------------------------------------

void BindCameraTrackSegments(GuestPtr<TrackCameraWork> work) {
    if (work->trackDataRef == 0 || work->trackHeaderRef == 0) {
        IsCameraWorkDataReady();
        return;
    }
    GuestAddress header = work->trackHeaderRef;
    int32_t n = SegmentCount(header);
    uint32_t offset = 0;
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        GuestAddress segment = work->trackDataRef + offset;
        work->trackSegments[i] = segment;
        total += static_cast<int32_t>(KeyCount(segment));
        offset += static_cast<uint32_t>(DescriptorSize(header, i));
    }
    work->trackLength = total;
    ShotCameraPtr node = TrackChild(work);
    if (!node) return;
    SetTrackCameraLength(node, static_cast<float>(total));
    SetTrackCameraLoopTime(node, 0.0f);
}
GUEST_ROUTINE(BindCameraTrackSegments);

void BindCameraTrackSingle(GuestPtr<TrackCameraWork> work) {
    if (work->trackDataRef == 0) {
        IsCameraWorkDataReady();
        return;
    }
    work->trackBlock = work->trackDataRef;
    work->trackLength = static_cast<int32_t>(KeyCount(work->trackBlock));
    ShotCameraPtr node = TrackChild(work);
    if (!node) return;
    SetTrackCameraLength(node, static_cast<float>(static_cast<int32_t>(work->trackLength)));
    SetTrackCameraLoopTime(node, 0.0f);
}
GUEST_ROUTINE(BindCameraTrackSingle);

int32_t LocateCameraTrackSegment(GuestPtr<TrackCameraWork> work, GuestPtr<be<int32_t>> frame) {
    GuestAddress header = work->trackHeaderRef;
    int32_t n = SegmentCount(header);
    if (n <= 0) return 0;
    const int32_t f = *frame;
    int32_t end = static_cast<int32_t>(KeyCount(work->trackSegments[0]));
    if (f < end) return 0;
    int32_t a = 1;
    for (;; ++a) {
        if (a >= n) return 0;
        end += static_cast<int32_t>(KeyCount(work->trackSegments[a]));
        if (f < end) break;
    }
    int32_t rest = f;
    for (int32_t i = 0; i < a; ++i) rest -= static_cast<int32_t>(KeyCount(work->trackSegments[i]));
    *frame = rest;
    return a;
}
GUEST_ROUTINE(LocateCameraTrackSegment);

void AdvanceCameraTrackTime(GuestPtr<TrackCameraWork> work) {
    ShotCameraPtr node3(CameraGetChild(MainCameraController(), 3).Address());
    // Departure: without a child 3 the clock stands still (the console read and wrote
    // through the missing node).
    if (!node3) return;
    const int32_t counter = static_cast<int32_t>(input::PadTime()->frameCounter);
    if (*CameraFlagWord() == 0 && work->trackFrameStamp != counter) {
        float time = work->work.time;
        if (GameHoldWord() == 0) time = time + static_cast<float>(input::PadTime()->frameStepFactor);
        const int32_t length = work->trackLength;
        if (time >= static_cast<float>(length))
            time = work->trackLoop == 0 ? static_cast<float>(length - 1) : static_cast<float>(node3->loopTime);
        work->work.time = time;
        SetTrackCameraTime(node3, time);
    }
    work->trackFrameStamp = counter;
}
GUEST_ROUTINE(AdvanceCameraTrackTime);

void InterpolateCameraTrackKeys(GuestPtr<TrackCameraWork> work) {
    const ShotCameraImageData& s = g_shotCameraImageData;
    ShotCameraPtr node = TrackChild(work);
    const float time = work->work.time;
    const int32_t f = ConvertToS32Saturating(static_cast<double>(time));
    const int32_t length = work->trackLength;
    // Departure: a track without keys, or a time outside its keys, writes no shot (the
    // console read the key before the block, or past its end); nor does a
    // track whose child slot is empty.
    if (!node || work->trackBlock == 0 || length <= 0 || f < 0 || f >= length) return;
    const int32_t k2 = f < length - 1 ? f + 1 : f;
    const GuestAddress keyA =
        work->trackBlock + kCameraTrackSegmentHeaderSize + kCameraTrackKeySize * static_cast<uint32_t>(f);
    const GuestAddress keyB =
        work->trackBlock + kCameraTrackSegmentHeaderSize + kCameraTrackKeySize * static_cast<uint32_t>(k2);
    const KeyPair k =
        LoadKeyPair(keyA, keyB, offsetof(CameraTrackKey, eye), offsetof(CameraTrackKey, target), s.trackScale);
    const float t = framework::FracF(time);
    const float u = 1.0f - t;
    for (int i = 0; i < 3; ++i) {
        float target = static_cast<float>(std::fma(static_cast<double>(k.target[1][i]), t,
                                                   static_cast<double>(k.target[0][i]) * static_cast<double>(u)));
        float eye = static_cast<float>(
            std::fma(static_cast<double>(k.eye[1][i]), t, static_cast<double>(k.eye[0][i]) * static_cast<double>(u)));
        (&node->eyeOffset.x)[i] = s.trackScale * eye;
        (&node->targetOffset.x)[i] = s.trackScale * target;
    }
    node->fovAngle = LoadFloat(keyA + offsetof(CameraTrackKey, fovAngle));
    node->shotLength = length;
    node->mirror = static_cast<int32_t>(work->trackMirror);
    for (int i = 0; i < 3; ++i) node->basePoint[i] = static_cast<float>((&work->trackBase.x)[i]);
    node->frameYaw = static_cast<float>(work->trackYaw);
    node->referenceX = static_cast<float>(work->trackRefX);
    node->referenceZ = static_cast<float>(work->trackRefZ);
    node->shotRequest = 1;
}
GUEST_ROUTINE(InterpolateCameraTrackKeys);

// ---- step and segmented playback ------------------------------------------------------------

void StepCameraTrack(GuestPtr<TrackCameraWork> work) {
    if (static_cast<float>(work->work.time) == 0.0f) {
        GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
        work->trackHeaderRef = static_cast<uint32_t>(permanent->trackHeader);
        work->trackDataRef = static_cast<uint32_t>(permanent->trackData);
        switch (static_cast<int32_t>(work->trackKind)) {
            case 0:
                BindCameraTrackSegments(work);
                break;
            case 1:
                BindCameraTrackSingle(work);
                break;
            default:
                break;
        }
    }
    switch (static_cast<int32_t>(work->trackKind)) {
        case 0:
            PlayCameraTrackSegments(work);
            break;
        case 1:
            InterpolateCameraTrackKeys(work);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(StepCameraTrack);

void PlayCameraTrackSegments(GuestPtr<TrackCameraWork> work) {
    ShotCameraPtr child = TrackChild(work);
    // Departure: a track whose child slot is empty plays nothing (the console wrote
    // through the missing node).
    if (!child) return;
    const float time = work->work.time;
    GuestStackFrame stack(8);
    GuestPtr<be<int32_t>> frame = stack.Alloc<be<int32_t>>();
    *frame = ConvertToS32Saturating(static_cast<double>(time));
    const int32_t s = LocateCameraTrackSegment(work, frame);
    const GuestAddress header = work->trackHeaderRef;
    if (s < 0 || !(s < SegmentCount(header))) return;
    CameraStateWords& words = *GetCameraStateWords();
    if (s != words.lastTrackSegment && DescriptorKind(header, s) == 2 &&
        CameraGetDominantChildClass(MainCameraController()) == 7)
        render::StartScreenEffectTask(flow::GetNamedArena(14)->base, LoadFloat(render::kTransitionArgumentAddress));
    words.lastTrackSegment = s;
    const GuestAddress segment = work->trackSegments[s];
    const int32_t count = static_cast<int32_t>(KeyCount(segment));
    const int32_t i = *frame;
    // Departure: a frame outside the segment's keys (a time past the track) plays
    // nothing; the console read keys past the segment.
    if (i < 0 || i >= count) return;
    const int32_t last = count - 1;
    const int32_t j = i < last ? i + 1 : i;
    const GuestAddress keyI =
        segment + kCameraTrackSegmentHeaderSize + kCameraSegmentKeySize * static_cast<uint32_t>(i);
    const GuestAddress keyJ =
        segment + kCameraTrackSegmentHeaderSize + kCameraSegmentKeySize * static_cast<uint32_t>(j);
    const KeyPair k =
        LoadKeyPair(keyI, keyJ, offsetof(CameraSegmentKey, eye), offsetof(CameraSegmentKey, target), 1.0f);
    const float t = framework::FracF(time);
    const float u = 1.0f - t;
    for (int c = 0; c < 3; ++c) {
        (&child->eyeOffset.x)[c] = std::fmaf(k.eye[1][c], t, k.eye[0][c] * u);
        (&child->targetOffset.x)[c] = std::fmaf(k.target[1][c], t, k.target[0][c] * u);
    }
    child->shotLength = static_cast<int32_t>(work->trackLength);
    child->shotRequest = 1;
    child->mirror = 0;
    for (int c = 0; c < 3; ++c) child->basePoint[c] = static_cast<float>((&work->trackBase.x)[c]);
    child->frameYaw = static_cast<float>(work->trackYaw);
    child->referenceX = 0.0f;
    child->referenceZ = 0.0f;
}
GUEST_ROUTINE(PlayCameraTrackSegments);

// ---- the track works' updates ----------------------------------------------------------------

namespace {

void ClearPlacementAndPlay(GuestPtr<TrackCameraWork> work) {
    ClearTrackPlacement(work);
    StepCameraTrack(work);
    AdvanceCameraTrackTime(work);
}

}  // namespace

void UpdateStageTrackWorkOutsideMenu(GuestPtr<TrackCameraWork> work) {
    if (flow::GetGameState()->gameMode == flow::kGameModeMap && frontend::GetFrontEndObject() != 0) return;
    if (IsCameraWorkDataReady() == 0) return;
    if (work->work.enabled == 0) return;
    ClearPlacementAndPlay(work);
}
GUEST_ROUTINE(UpdateStageTrackWorkOutsideMenu);

void UpdateStageTrackWork(GuestPtr<TrackCameraWork> work) {
    if (PermanentCameraWorkBody()->trackLoaded == 0) return;
    if (work->work.enabled == 0) return;
    ClearPlacementAndPlay(work);
}
GUEST_ROUTINE(UpdateStageTrackWork);

void UpdateResetTrackWork(GuestPtr<TrackCameraWork> work) {
    if (PermanentCameraWorkBody()->resetTrackReady == 0) return;
    if (work->work.enabled == 0) return;
    ClearPlacementAndPlay(work);
}
GUEST_ROUTINE(UpdateResetTrackWork);

void UpdateFreeTrackWork(GuestPtr<TrackCameraWork> work) {
    work->trackRefX = 0.0f;
    work->trackRefZ = 0.0f;
    StepCameraTrack(work);
    AdvanceCameraTrackTime(work);
}
GUEST_ROUTINE(UpdateFreeTrackWork);

}  // namespace game::camera
