// libFuzzer options: -max_len=16384
// Camera-track data comes from the game's files: a stage track file or a
// fighter's keyed block may say anything. What the checks pass is bound and
// played for a few frames into a shot camera; the data sits at the end of a
// host page whose successor is made inaccessible, so a read past the bytes
// read faults.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "fuzz/guest_world.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/camera/shot_camera.h"
#include "game/input/pad_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::camera;

constexpr GuestAddress kArea = 0x20000000;
constexpr GuestAddress kDataEnd = 0x20100000;  // a host page boundary
constexpr uint32_t kMaxData = 0x10000;

struct TrackWorld {
    fuzz::GuestWorld world;
    BlendSetPtr set{kArea};
    ShotCameraPtr shot{kArea + 0x1000};
    TrackWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        MainCameraController()->blendSet = set;
        shot->node.classId = 7;
        shot->node.weight = 1.0f;
        BlendSetSetChild(set, 3, NodePtr(shot.Address()));
        InitCameraWorkTable(GetCameraWorkTable());
        InstallCameraWork(GetCameraWorkTable(), 3, 13);
        game::input::PadTime()->frameStepFactor = 1.0f;
    }
};

void Play(GuestPtr<TrackCameraWork> work, int32_t kind) {
    work->trackKind = kind;
    work->trackChild = 3;
    work->trackLoop = 1;
    work->work.time = 0.0f;
    work->trackFrameStamp = -1;
    for (int frame = 0; frame < 48; ++frame) {
        game::input::PadTime()->frameCounter = static_cast<uint32_t>(frame);
        StepCameraTrack(work);
        AdvanceCameraTrackTime(work);
        // Odd times too, past the track's end and before its start.
        if (frame == 20) work->work.time = 1e9f;
        if (frame == 30) work->work.time = -3.5f;
        if (frame == 40) work->work.time = 0.0f;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TrackWorld w;
    if (size < 1 || size - 1 > kMaxData) return 0;
    const uint32_t bytes = static_cast<uint32_t>(size - 1);
    const GuestAddress at = kDataEnd - bytes;
    std::memset(HostPtr(kDataEnd - kMaxData), 0, kMaxData);
    std::memcpy(HostPtr(at), data + 1, bytes);
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* guard = HostPtr(kDataEnd);
    mprotect(guard, static_cast<size_t>(page), PROT_NONE);
    GuestPtr<TrackCameraWork> work = TrackCameraWorkBody();
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    if (data[0] & 1) {
        if (CheckCameraTrackBlock(at, bytes)) {
            permanent->trackHeader = 0;
            permanent->trackData = at;
            Play(work, 1);
        }
    } else if (CheckCameraTrackFile(at, bytes)) {
        SetCameraWorkDataBuffer(at);
        Play(work, 0);
    }
    mprotect(guard, static_cast<size_t>(page), PROT_READ | PROT_WRITE);
    return 0;
}
