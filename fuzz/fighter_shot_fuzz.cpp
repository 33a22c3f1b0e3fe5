// libFuzzer options: -max_len=8192
// A fighter's camera-track block comes from the game's files: its offset
// table, shot and group tables and key blocks may say anything. A block the
// check passes is attached to the subject, a shot is picked from it and 30
// frames of the fighter shot play it. The block sits at the end of a host
// page whose successor is made inaccessible, so a read past its bytes faults.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "fuzz/guest_world.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_shots.h"
#include "game/camera/camera_work.h"
#include "game/camera/fight_camera.h"
#include "game/camera/shot_camera.h"
#include "game/input/pad_state.h"
#include "game/platform/mersenne_twister.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::camera;

constexpr GuestAddress kArea = 0x20000000;
constexpr GuestAddress kDataEnd = 0x20100000;  // a host page boundary
constexpr uint32_t kMaxData = 0x10000;

struct ShotWorld {
    fuzz::GuestWorld world;
    BlendSetPtr set{kArea};
    FightCameraPtr fight{kArea + 0x1000};
    ShotCameraPtr shot{kArea + 0x2000};
    ShotWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        game::platform::ConstructGlobalMersenneTwister();
        game::platform::SeedMersenneTwister(4357);
        MainCameraController()->blendSet = set;
        Store32(kActiveCameraControllerAddress, MainCameraController().Address());
        fight->node.vtable = CameraClassTable(0);
        fight->node.classId = 0;
        BlendSetSetChild(set, 0, NodePtr(fight.Address()));
        shot->node.vtable = CameraClassTable(7);
        shot->node.classId = 7;
        BlendSetSetChild(set, 2, NodePtr(shot.Address()));
        InitCameraWorkTable(GetCameraWorkTable());
        InstallCameraWork(GetCameraWorkTable(), 3, 9);
        game::input::PadTime()->frameStepFactor = 1.0f;
        auto f0 = game::fight::GetFighterRecord(0), f1 = game::fight::GetFighterRecord(1);
        f0->fighterIndex = 0;
        f1->fighterIndex = 1;
        f0->opponent = f1;
        f1->opponent = f0;
        f0->byteVariables[28] = 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ShotWorld w;
    if (size < 2 || size - 2 > kMaxData) return 0;
    const uint32_t bytes = static_cast<uint32_t>(size - 2);
    const GuestAddress at = kDataEnd - bytes;
    std::memset(HostPtr(kDataEnd - kMaxData), 0, kMaxData);
    std::memcpy(HostPtr(at), data + 2, bytes);
    const long page = sysconf(_SC_PAGESIZE);
    uint8_t* guard = HostPtr(kDataEnd);
    mprotect(guard, static_cast<size_t>(page), PROT_NONE);
    if (CheckFighterShotBlock(at, bytes)) {
        auto subject = game::fight::GetFighterRecord(0);
        subject->cameraTrackBlock = at;
        w.fight->fighterA = (data[0] & 1) ? subject : game::fight::GetFighterRecord(1);
        GuestPtr<ShotCameraWork> work = ShotCameraWorkBody();
        work->track.subject = subject;
        work->requestWord = static_cast<uint32_t>(data[1]) << 16 | 0x8001u;
        work->track.work.enabled = 1;
        work->startTime = data[0] >> 4;
        PermanentCameraWorkBody()->orbitRunning = 1;
        *CameraWorkFlags() = 1;
        PickWorkCameraShot(work);
        for (int frame = 0; frame < 30; ++frame) {
            game::input::PadTime()->frameCounter = static_cast<uint32_t>(frame);
            UpdateShotCameraWork(work);
        }
    }
    mprotect(guard, static_cast<size_t>(page), PROT_READ | PROT_WRITE);
    return 0;
}
