// A frame of camera-track playback (a segmented stage track and a single
// keyed block into the shot camera) against a plain host interpolation of
// the same key pairs; and the camera pass with a playing track and a running
// fade. Ratios mean something in an optimised build only.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_pass.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/camera/shot_camera.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "zuk/logging.h"

namespace camera_track_bench {
using namespace guest;
using namespace game::camera;

constexpr GuestAddress kArea = 0x20000000;
constexpr GuestAddress kFile = 0x20100000;
constexpr GuestAddress kBlock = 0x20200000;
constexpr uint32_t kSegments = 4;
constexpr uint32_t kKeys = 60;

void PutFloat(GuestAddress at, float f) { StoreFloat(at, f); }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    BlendSetPtr set{kArea + 0x1000};
    GuestPtr<TrackCameraWork> work;
    std::vector<float> hostKeys;  // the same keys, host-side, six floats each

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::RegisterLogCategory("cpu");
        zuk::GetLoggerRaw("cpu")->sinks().clear();
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);
        // A stage file of four segments and a keyed block, keys on a circle.
        Store32(kFile + 4, kSegments);
        GuestAddress seg = kFile + 72;
        for (uint32_t s = 0; s < kSegments; ++s) {
            Store32(kFile + 8 + 8 * s, 0);
            Store32(kFile + 12 + 8 * s, 32 + 24 * kKeys);
            Store16(seg + 4, kKeys);
            for (uint32_t k = 0; k < kKeys; ++k) {
                float a = 0.1f * static_cast<float>(k + s * kKeys);
                float key[6] = {5.0f * std::cos(a), 1.5f, 5.0f * std::sin(a), 0.0f, 1.0f, 0.0f};
                for (int i = 0; i < 6; ++i) PutFloat(seg + 32 + 24 * k + 4 * i, key[i]);
                hostKeys.insert(hostKeys.end(), key, key + 6);
            }
            seg += 32 + 24 * kKeys;
        }
        Store16(kBlock + 4, kKeys);
        for (uint32_t k = 0; k < kKeys; ++k)
            for (int i = 0; i < 7; ++i) PutFloat(kBlock + 32 + 28 * k + 4 * i, 0.5f * static_cast<float>(k + i));
        // The main controller with a shot camera in child 3 and a fight camera in 0.
        GuestAddress view = kArea + 0x8000;
        Store32(game::render::kCurrentViewAddress, view);
        ControllerPtr main = MainCameraController();
        main->vtable = CameraControllerClassTable();
        main->blendSet = set;
        Store32(set.Address() + sizeof(CameraBlendSet), CameraNodeClassTable());
        for (uint32_t i = 0; i < 8; ++i) main->childNodes[i] = NodePtr(kArea + 0x10000 + i * kCameraChildStride);
        BuildCameraChild(main, 3, 7, 0, 0, 1.0f);
        BuildCameraChild(main, 1, 1, 0, 0, 0.0f);
        Store32(kActiveCameraControllerAddress, main.Address());
        InitCameraWorkTable(GetCameraWorkTable());
        InstallCameraWork(GetCameraWorkTable(), 3, 13);
        SetCameraWorkDataBuffer(kFile);
        PermanentCameraWorkBody()->trackLoaded = 1;
        work = TrackCameraWorkBody();
        work->trackKind = 0;
        work->trackChild = 3;
        work->trackLoop = 1;
        work->work.time = 0.0f;
        StepCameraTrack(work);
        work->trackBlock = kBlock;
        game::input::PadTime()->frameStepFactor = 1.0f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

float Time(uint32_t i) { return 0.37f * static_cast<float>(i % (kSegments * kKeys * 2)) / 2.0f; }

void BM_TrackFrame(benchmark::State& state) {
    World& w = GetWorld();
    uint32_t i = 0;
    for (auto _ : state) {
        w.work->work.time = Time(++i) + 0.5f;
        w.work->trackLength = kSegments * kKeys;
        PlayCameraTrackSegments(w.work);
        w.work->trackLength = kKeys;
        w.work->work.time = std::fmod(Time(i), static_cast<float>(kKeys - 1));
        InterpolateCameraTrackKeys(w.work);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrackFrame);

void BM_NativeKeyInterpolation(benchmark::State& state) {
    World& w = GetWorld();
    const float* keys = w.hostKeys.data();
    float out[12];
    uint32_t i = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            float time = Time(++i);
            uint32_t f = static_cast<uint32_t>(time) % (kSegments * kKeys - 1);
            float t = time - std::trunc(time), u = 1.0f - t;
            const float* a = keys + 6 * f;
            const float* b = a + 6;
            // The same cut test: the distances between the two eyes and the two targets.
            float de = 0.0f, dt = 0.0f;
            for (int c = 0; c < 3; ++c) {
                de += (b[c] - a[c]) * (b[c] - a[c]);
                dt += (b[c + 3] - a[c + 3]) * (b[c + 3] - a[c + 3]);
            }
            if (std::sqrt(de) > 50.0f || std::sqrt(dt) > 50.0f) a = b;
            for (int c = 0; c < 6; ++c) out[c + 6 * pass] = std::fmaf(b[c], t, a[c] * u);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeKeyInterpolation);

void BM_CameraWorkPassWithTrackAndFade(benchmark::State& state) {
    World& w = GetWorld();
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    uint32_t frame = 0;
    w.work->trackLength = kSegments * kKeys;
    for (auto _ : state) {
        game::input::PadTime()->frameCounter = ++frame;
        game::input::PadTime()->passIndex = 0;
        if (permanent->blendMode == 0 || permanent->blendMode == 1)
            StartCameraFadeToChild(permanent, (frame & 1) ? 1 : 3, 0, 30);
        RunCameraWorkPass();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraWorkPassWithTrackAndFade);

ZUK_BENCH_RATIO(BM_TrackFrame, BM_NativeKeyInterpolation, 3.0);
// For information: the pass's issue asks for it to be measured and sets no goal.
ZUK_BENCH_RATIO(BM_CameraWorkPassWithTrackAndFade, BM_NativeKeyInterpolation, 0.0);

}  // namespace camera_track_bench
