// A frame of the director camera work (a free midpoint shot) and of the
// orbit shot's update (a running shot with its yaw, pitch and distance
// motions) against plain host code of the same computation on host floats.
#include <cmath>

#include "bench/ratio.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_shots.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/flow/match_records.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace camera_work_bench {
using namespace guest;
using namespace game::camera;

constexpr GuestAddress kArea = 0x20000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    GuestPtr<DirectorCameraWork> director{kArea + 0x100};
    GuestPtr<ShotCameraWork> shot;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);
        // The intro phase the director reads: -1, the intro has ended.
        Store32(game::camera::kAttractStageWordAddress, 0xFFFFFFFFu);
        const GuestAddress view = kArea + 0x10000;
        Store32(game::render::kCurrentViewAddress, view);
        Store32(view + game::render::kViewNumberOffset, 1);
        ControllerPtr main = MainCameraController();
        main->vtable = CameraControllerClassTable();
        main->blendSet = BlendSetPtr(kArea + 0x20000);
        Store32(kArea + 0x20000 + sizeof(CameraBlendSet), CameraNodeClassTable());
        for (uint32_t i = 0; i < kCameraChildCount; ++i)
            main->childNodes[i] = NodePtr(kArea + 0x30000 + i * kCameraChildStride);
        Store32(kActiveCameraControllerAddress, main.Address());
        InitCameraWorkTable(GetCameraWorkTable());
        SetupCameraFromDefaults(main, 0, 0, 0, 1.0f, 0.0f);
        SetupCameraFromDefaults(main, 3, 1, 0, 0.0f, 0.0f);
        auto f0 = game::fight::GetFighterRecord(0), f1 = game::fight::GetFighterRecord(1);
        f0->fighterIndex = 0;
        f1->fighterIndex = 1;
        f0->opponent = f1;
        f1->opponent = f0;
        f0->position[0] = -1.0f, f0->position[2] = 0.5f;
        f1->position[0] = 1.5f, f1->position[2] = -0.25f;
        f0->byteVariables[28] = 1;
        game::input::PadTime()->frameStepFactor = 1.0f;
        g_directorWorkImageData = DirectorWorkImageData{};
        g_directorWorkImageData.shotHeight = 1.0f;
        g_directorWorkImageData.anchorSmoothing = 0.1f;
        g_directorWorkImageData.heightLimit = 100.0f;
        director->work.enabled = 1;
        director->shotMode = 0;
        director->shotLength = 0x7FFFFFFF;
        director->easingRate = 0.05f;
        director->pitchGoal = 0.02f;
        director->yawGoal = 0.3f;
        director->distanceGoal = 6.0f;
        shot = ShotCameraWorkBody();
        FightCameraPtr(CameraGetChild(main, 0).Address())->fighterA = f0;
        PermanentCameraWorkBody()->orbitRunning = 1;
        shot->track.subject = f0;
        shot->track.work.enabled = 1;
        shot->shotState = 1;
        shot->requestWord = 0x400u | 0x2000u | 0x200u | 0x80000u;
        shot->yawSpeed = 1e-7f;
        shot->pitchSpeed = 1e-7f;
        shot->distanceRate = 0.05f;
        shot->startDistance = 6.0f;
        shot->shotDistance = 5.0f;
        shot->pitchMin = -0.2f;
        shot->pitchMax = 0.2f;
        shot->endTime = 1e30f;
        g_cameraShotImageData = CameraShotImageData{};
        g_cameraShotImageData.swing = 1e9f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_DirectorFrame(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        UpdateDirectorCameraWork(w.director);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectorFrame);

// The same frame on host floats: the midpoint target, the anchor smoothing,
// the node's three eased targets and the height test.
struct NativeDirector {
    float f0[3] = {-1.0f, 0.0f, 0.5f}, f1[3] = {1.5f, 0.0f, -0.25f};
    float anchor[3] = {}, pitch = 0.0f, yaw = 0.0f, distance = 5.0f, lookAt[3] = {};
    float pitchGoal = 0.02f, yawGoal = 0.3f, distanceGoal = 6.0f, rate = 0.05f, positionY = 1.0f;
    int32_t step = 0, length = 0x7FFFFFFF, mode = 0, phase = -1, hold = 0;
};

void BM_DirectorFrameNative(benchmark::State& state) {
    NativeDirector d;
    benchmark::DoNotOptimize(&d);
    for (auto _ : state) {
        if (d.phase != d.mode && d.phase == -1 && d.mode > 2) d.mode = -1;
        if (d.mode <= 1) {
            if (d.hold == 0) ++d.step;
            if (d.step > d.length) d.step = 0;
        }
        const float t[3] = {(d.f0[0] + d.f1[0]) * 0.5f, 1.0f, (d.f0[2] + d.f1[2]) * 0.5f};
        for (int i = 0; i < 3; ++i) d.anchor[i] = std::fmaf(t[i] - d.anchor[i], 0.1f, d.anchor[i]);
        for (int i = 0; i < 3; ++i) d.lookAt[i] = d.anchor[i];
        const float dp = (d.pitchGoal - d.pitch) * d.rate;
        if (!(d.positionY > 100.0f && dp > 0.0f)) d.pitch += dp;
        d.yaw += (d.yawGoal - d.yaw) * d.rate;
        d.distance += (d.distanceGoal - d.distance) * d.rate;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(d);
}
BENCHMARK(BM_DirectorFrameNative);

void BM_OrbitSweepFrame(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        UpdateOrbitSweepMode(w.shot);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OrbitSweepFrame);

// The same frame on host floats: the motions the request word asks for, the
// pitch clamp, the node's targets, the clock, the side test and the sides.
struct NativeOrbit {
    float fighter[2][3] = {{-1.0f, 0.0f, 0.5f}, {1.5f, 0.0f, -0.25f}};
    float eye[3] = {0.0f, 2.0f, 8.0f};
    float shotPitch = 0.0f, shotYaw = 0.0f, shotDistance = 5.0f, startYaw = 0.0f, startDistance = 6.0f;
    float pitchSpeed = 1e-7f, yawSpeed = 1e-7f, distanceRate = 0.05f, pitchMin = -0.2f, pitchMax = 0.2f;
    float time = 0.0f, endTime = 1e30f, targets[3] = {}, lookAt[3] = {}, fightLook[3] = {1.0f, 1.0f, 1.0f};
    uint32_t request = 0x400u | 0x2000u | 0x200u | 0x80000u;
    int32_t state = 1, sideOrder = 0, startTime = 0;
    bool linked = true;
};

void BM_OrbitSweepFrameNative(benchmark::State& state) {
    NativeOrbit o;
    benchmark::DoNotOptimize(&o);
    for (auto _ : state) {
        const uint32_t f = o.request;
        if (f & 0x80000u) o.shotPitch -= o.pitchSpeed;
        if (f & 0x100000u) o.shotPitch += o.pitchSpeed;
        auto toward = [&o] {
            if (o.linked) {
                o.shotYaw += o.yawSpeed;
                if (o.shotYaw >= o.startYaw + 1e9f) o.yawSpeed = 0.0f;
            } else {
                o.shotYaw -= o.yawSpeed;
                if (o.shotYaw <= o.startYaw - 1e9f) o.yawSpeed = 0.0f;
            }
        };
        if ((f & 0x400u) && (f & 0x2000u)) toward();
        if (f & 0x200u) toward();
        if ((f & 0x1000000u) == 0)
            o.shotDistance = static_cast<float>(std::fma(static_cast<double>(o.startDistance) - o.shotDistance,
                                                         static_cast<double>(o.distanceRate), o.shotDistance));
        o.shotPitch = std::max(o.pitchMin, std::min(o.pitchMax, o.shotPitch));
        o.targets[0] = o.shotPitch, o.targets[1] = o.shotYaw, o.targets[2] = o.shotDistance;
        for (int i = 0; i < 3; ++i) o.lookAt[i] = o.fightLook[i];
        o.time += 1.0f;
        if (o.time >= static_cast<float>(o.startTime) && o.state == 0) o.state = 1;
        if (o.state == 1) {
            const float cross = std::fmaf(o.fighter[0][0] - o.fighter[1][0], o.eye[2] - o.fighter[1][2],
                                          -((o.eye[0] - o.fighter[1][0]) * (o.fighter[0][2] - o.fighter[1][2])));
            const bool first = cross > 0.0f;
            o.linked = !first;
            o.sideOrder = first ? 1 : -1;
        }
        if (o.time >= o.endTime - 20.0f && o.state == 1) o.state = 2;
        if (o.time > o.endTime - 1.0f && o.state != 4) o.state = 4;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(o);
}
BENCHMARK(BM_OrbitSweepFrameNative);

ZUK_BENCH_RATIO(BM_DirectorFrame, BM_DirectorFrameNative, 3.0);
ZUK_BENCH_RATIO(BM_OrbitSweepFrame, BM_OrbitSweepFrameNative, 3.0);

}  // namespace camera_work_bench
