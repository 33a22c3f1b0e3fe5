// An unheld phase-2 frame of the viewer camera task (command 17) and of the
// tracking camera task (command 16) against host code doing the same node
// updates on host floats: the child-5 shot, the free child 7's rates, nudge,
// look-at floor and limits, and the timers.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "bench/ratio.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/mounted_cameras.h"
#include "game/camera/viewer_cameras.h"
#include "game/flow/match_records.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace viewer_camera_bench {
using namespace guest;
using namespace game::camera;

constexpr GuestAddress kArea = 0x20000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    GuestPtr<game::framework::TaskNode> viewerTask{kArea + 0x100};
    GuestPtr<game::framework::TaskNode> trackingTask{kArea + 0x400};

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);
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
        SetupCameraFromDefaults(main, 0, 0, 0, 0.0f, 0.0f);
        SetupCameraFromDefaults(main, 5, 1, 0, 0.0f, 0.0f);
        SetupCameraFromDefaults(main, 7, 1, 0, 1.0f, 0.0f);
        CameraSetTargetDistance(CameraGetChild(main, 0), 6.0f);
        auto f0 = game::fight::GetFighterRecord(0), f1 = game::fight::GetFighterRecord(1);
        f0->fighterIndex = 0, f1->fighterIndex = 1;
        f0->padNumber = 1;
        f0->position[0] = -1.0f, f0->position[1] = 1.0f, f0->position[2] = 0.5f;
        f1->position[0] = 1.5f, f1->position[1] = 1.0f, f1->position[2] = -0.25f;
        game::flow::GetGameState()->controllingPlayer = f0.Address();
        game::input::BlockPadRecord(1)->held = 0x400u | 0x1000u;  // the nudge: yaw up, pitch down
        g_viewerCameraImageData = ViewerCameraImageData{};
        // Both tasks past their first 60 frames, their phase 2 applied; no
        // pick falls due (the timers start far from their pick frames).
        for (auto task : {viewerTask, trackingTask}) {
            task->descriptor =
                GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
        }
        GuestPtr<ViewerCameraWork> v = ViewerCameraWorkOf(viewerTask);
        v->pad = 1, v->age = 100, v->followPick = 0, v->pitchPick = 0, v->yawPick = 1;
        v->pitchTimer = -1000000000, v->followTimer = -1000000000, v->yawTimer = -1000000000;
        GuestPtr<TrackingCameraWork> t = TrackingCameraWorkOf(trackingTask);
        t->pad = 1, t->ratesTimer = 100, t->pitchPick = 1, t->yawPick = 2;
        t->pitchTimer = -1000000000, t->yawTimer = -1000000000;
        CameraTaskStateWords& vw = GetCameraStateWords()->viewer;
        vw.requestedPhase = 2, vw.appliedPhase = 2, vw.restart = 0, vw.rates = 0.5f;
        CameraTaskStateWords& tw = GetCameraStateWords()->tracking;
        tw.requestedPhase = 2, tw.appliedPhase = 2, tw.restart = 0, tw.rates = 0.5f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void RunAs(GuestPtr<game::framework::TaskNode> task, void (*update)()) {
    game::framework::Scheduler()->current = task;
    update();
}

void BM_ViewerCameraPhaseTwoFrame(benchmark::State& state) {
    World& w = GetWorld();
    *CameraCommandId() = kViewerCameraCommand;
    for (auto _ : state) {
        RunAs(w.viewerTask, &UpdateViewerCameraTask);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewerCameraPhaseTwoFrame);

void BM_TrackingCameraPhaseTwoFrame(benchmark::State& state) {
    World& w = GetWorld();
    *CameraCommandId() = kTrackingCameraCommand;
    for (auto _ : state) {
        RunAs(w.trackingTask, &UpdateTrackingCameraTask);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrackingCameraPhaseTwoFrame);

// The rates and the pad nudge of a node, on its guest record.
void Rates(CameraNode& n, float v) { n.auxRate = v, n.angleRate = v, n.followRate = v; }
// The pad nudge of a node, on its guest record or on host floats: the same
// steps for both sides of the pairs.
template <class Node>
void NudgeNode(Node& n, uint32_t bits, const ViewerCameraImageData& k) {
    n.distanceLimits.speed = float(double(float(n.distanceLimits.speed)) * k.decay);
    float s = n.yawLimits.speed;
    if ((bits & 0xC00u) == 0) {
        n.yawLimits.speed = 0.0f;
    } else {
        if (bits & 0x400u) s = std::min(std::max(s, 0.0f) + k.yaw1, k.speedMax), n.yawLimits.speed = s;
        if (bits & 0x800u) s = std::max(std::min(s, 0.0f) - k.yaw1, k.speedMin), n.yawLimits.speed = s;
    }
    float q = n.pitchLimits.speed;
    if ((bits & 0x3000u) == 0) {
        n.pitchLimits.speed = q * 0.5f;
    } else {
        if (bits & 0x1000u) q = std::max(std::min(q, 0.0f) - k.yaw1, k.speedMin), n.pitchLimits.speed = q;
        if (bits & 0x2000u) q = std::min(std::max(q, 0.0f) + k.yaw1, k.speedMax), n.pitchLimits.speed = q;
    }
}

// ---- the same frames on host floats ----

struct Limits {
    float min = -1.0f, max = 1.0f, speed = 0.0f;
};
struct NativeNode {
    float pitch = 0.0f, yaw = 0.0f, distance = 6.0f, look[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float auxRate = 0.0f, angleRate = 0.0f, followRate = 0.0f;
    Limits pitchLimits, yawLimits, distanceLimits;
    int32_t classId = 1, input = 0;
    void Rates(float v) { auxRate = angleRate = followRate = v; }
};
struct NativeCameras {
    NativeNode fight, five, seven;
    float f0[3] = {-1.0f, 1.0f, 0.5f}, f1[3] = {1.5f, 1.0f, -0.25f};
    float look[3] = {}, ramp = 0.0f, rates = 0.5f, framing = 0.0f;
    int32_t pitchTimer = -1000000000, followTimer = -1000000000, yawTimer = -1000000000, age = 100;
    int32_t pitchPick = 0, followPick = 0, yawPick = 1, command = 17, requested = 2, applied = 2, hold = 0;
    uint32_t bits = 0x400u | 0x1000u;
    uint8_t busy0 = 0, busy1 = 0;
    // The blend set's child slots: the fight camera in 0, the pad cameras in 5 and 7.
    NativeNode* children[8] = {&fight, nullptr, nullptr, nullptr, nullptr, &five, nullptr, &seven};
    NativeCameras() { fight.classId = 0; }
    // Every child unbound from its input: the pad cameras' input word.
    void UnbindChildren() {
        for (NativeNode* child : children)
            if (child && child->classId == 1) child->input = 0;
    }
};

void BM_ViewerCameraPhaseTwoFrameNative(benchmark::State& state) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    NativeCameras c;
    benchmark::DoNotOptimize(&c);
    for (auto _ : state) {
        if (c.command == 17 && c.requested == c.applied && c.hold == 0) {
            // The child-5 shot.
            NativeNode& n = c.five;
            n.Rates(0.5f);
            const int32_t p = c.pitchTimer;
            if (c.busy0 != 0 && c.followPick == 1) c.followPick = 3;
            else if (c.busy1 != 0 && c.followPick == 2) c.followPick = 3;
            if (c.pitchPick == 0 || c.pitchPick == 1) {
                if (p < 481) {
                    c.ramp = std::min(c.ramp + k.rampStep, k.rampCap);
                    n.angleRate = c.ramp;
                } else {
                    n.Rates(k.pickRates);
                    c.ramp = 0.0f;
                }
                n.pitch = c.pitchPick == 0 ? k.pitch0 : k.pitch1;
            }
            if (c.followPick >= 0 && c.followPick <= 2) {
                float target[3];
                for (int a = 0; a < 3; ++a)
                    target[a] = c.followPick == 0 ? (c.f0[a] + c.f1[a]) * 0.5f : c.followPick == 1 ? c.f0[a] : c.f1[a];
                for (int a = 0; a < 3; ++a) {
                    const float d = target[a] - c.look[a];
                    if (std::fabs(d) > k.rampCap) c.look[a] = std::fma(d, k.follow, c.look[a]);
                }
                c.look[1] = std::clamp(c.look[1], c.followPick == 0 ? k.lookYMin : 1.0f, k.lookYMax);
                const float h = c.followPick == 0 ? c.framing * 0.5f + k.reach : 0.5f + c.framing;
                n.distanceLimits.min = std::min(n.distance, h);
                n.distanceLimits.max = std::max(n.distance, k.distanceFloor);
            }
            for (int a = 0; a < 3; ++a) n.look[a] = c.look[a];
            n.look[3] = 1.0f;
            if (c.yawPick == 1) n.yaw += k.yaw1;
            else if (c.yawPick == 2) n.yaw += k.yaw2;
            n.distance = c.fight.distance + k.lookYMin;
            // The free child 7.
            NativeNode& s = c.seven;
            c.rates = std::min(c.rates + k.rateStep, 1.0f);
            s.Rates(c.rates);
            if (c.age <= 59) s.Rates(1.0f);
            NudgeNode(s, c.bits, k);
            c.UnbindChildren();
            s.look[1] = std::max(s.look[1], 1.0f);
            s.distanceLimits.max = c.fight.distance + k.distanceMargin;
            s.distanceLimits.min = c.fight.distance - 0.5f;
            s.pitchLimits.max = k.pitchMax;
            s.pitchLimits.min = k.pitchMin;
            ++c.pitchTimer, ++c.followTimer, ++c.yawTimer;
        }
        ++c.age;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(c);
}
BENCHMARK(BM_ViewerCameraPhaseTwoFrameNative);

// What the tracking camera reads of its fighter and its pad.
struct NativeFighter {
    int16_t character = 3;
    float position[3] = {-1.0f, 1.0f, 0.5f};
};
struct NativePad {
    uint32_t held = 0x400u | 0x1000u;
};

void BM_TrackingCameraPhaseTwoFrameNative(benchmark::State& state) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    NativeCameras c;
    c.command = 16, c.pitchPick = 1, c.yawPick = 2;
    NativeFighter fighter;
    NativePad pad;
    NativeFighter* controlling = &fighter;
    NativePad* pads[2] = {nullptr, &pad};
    benchmark::DoNotOptimize(&c);
    benchmark::DoNotOptimize(&controlling);
    benchmark::DoNotOptimize(&pads);
    for (auto _ : state) {
        if (c.command == 16 && c.requested == c.applied) {
            const NativeFighter* f = controlling;
            const bool tall = f && f->character == 24;
            float focus[3] = {0.0f, k.reach, 0.0f};
            if (f)
                for (int a = 0; a < 3; ++a) focus[a] = f->position[a];
            NativeNode& s = c.seven;
            NativeNode& n = c.five;
            // The eased look point of child 7 and its limits.
            for (int a = 0; a < 3; ++a) {
                const float d = focus[a] - c.look[a];
                if (std::fabs(d) > k.trackPitch) c.look[a] = std::fma(d, k.follow, c.look[a]);
            }
            s.pitch = std::min(std::max(s.pitch, k.pitchMin), k.pitchTop);
            float y = std::max(c.look[1], k.lookYMin);
            if (!tall) y = std::min(y, k.lookYMax);
            c.look[1] = y;
            s.distanceLimits.min = std::min(s.distance, 0.5f);
            s.distanceLimits.max = std::max(s.distance, k.farFloor);
            for (int a = 0; a < 3; ++a) s.look[a] = c.look[a];
            s.look[3] = 1.0f;
            if (c.hold == 0) {
                // The child-5 shot.
                if (c.pitchPick == 0) n.Rates(k.rampCap), n.pitch = k.pitch0;
                else if (c.pitchPick == 1) n.Rates(k.rampCap), n.pitch = k.trackPitch1;
                if (c.yawPick == 1) n.yaw += k.trackYaw1;
                else if (c.yawPick == 2) n.yaw += k.trackYaw2;
                n.distance = k.lookYMax;
                for (int a = 0; a < 3; ++a) n.look[a] = focus[a];
                n.look[3] = 1.0f;
                if (c.age < 60) n.Rates(1.0f);
                // The free child 7.
                NudgeNode(s, pads[1] ? pads[1]->held : 0u, k);
                c.UnbindChildren();
                c.rates = std::min(c.rates + k.rateStep, 1.0f);
                s.Rates(c.rates);
                if (c.age <= 59) s.Rates(1.0f);
                if (!tall) s.look[1] = std::max(s.look[1], k.lookFloor);
                s.distanceLimits.max = k.freeFar;
                s.distanceLimits.min = k.reach;
                s.pitchLimits.max = k.pitchMax;
                s.pitchLimits.min = k.rateStep;
                ++c.pitchTimer, ++c.yawTimer;
            }
        }
        ++c.age;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(c);
}
BENCHMARK(BM_TrackingCameraPhaseTwoFrameNative);

// ---- the tracking frame at its least on the guest records ----

// The host frame's work on the guest records the task reads and writes (its
// work record, the state words, the fighter, the pad, the child nodes and
// their input words), each field read and written in guest byte order through
// its host view, inline, with no call, no look-up of what a slot holds and no
// test of where a record lies: the least a frame doing the task's work on its
// records can cost.
void BM_TrackingCameraPhaseTwoFloor(benchmark::State& state) {
    World& world = GetWorld();
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    auto view = [](auto ptr) -> auto& {
        return *reinterpret_cast<std::remove_reference_t<decltype(*ptr)>*>(HostPtr(ptr.Address()));
    };
    // Set apart from the benchmark's own world, so that its frames run as before.
    TrackingCameraWork& w = view(TrackingCameraWorkOf(world.trackingTask));
    const TrackingCameraWork saved = w;
    CameraTaskStateWords& t = GetCameraStateWords()->tracking;
    const CameraTaskStateWords savedWords = t;
    const CameraBlendSet& set = view(MainCameraController()->blendSet);
    auto node = [&set](uint32_t slot) -> CameraNode& {
        return *reinterpret_cast<CameraNode*>(HostPtr(set.children[slot].Address()));
    };
    CameraNode& seven = node(7);
    CameraNode& five = node(5);
    const CameraNode savedSeven = seven, savedFive = five;
    const game::fight::FighterRecord* controlling =
        reinterpret_cast<const game::fight::FighterRecord*>(HostPtr(game::flow::GetGameState()->controllingPlayer));
    const game::input::PadInputRecord* pads[2] = {nullptr, &view(game::input::BlockPadRecord(1))};
    benchmark::DoNotOptimize(&controlling);
    benchmark::DoNotOptimize(&pads);
    // The command word the tracking frame sets, so that the floor also does
    // its work when run on its own.
    be<int32_t>& command = *CameraCommandId();
    const int32_t savedCommand = command;
    command = kTrackingCameraCommand;
    benchmark::ClobberMemory();
    for (auto _ : state) {
        if (command == kTrackingCameraCommand && t.requestedPhase == t.appliedPhase) {
            const game::fight::FighterRecord* f = controlling;
            const bool tall = f && f->characterId == 24;
            float focus[3] = {0.0f, k.reach, 0.0f};
            if (f)
                for (int a = 0; a < 3; ++a) focus[a] = f->position[a];
            for (int a = 0; a < 3; ++a) {
                const float d = focus[a] - w.look[a];
                if (std::fabs(d) > k.trackPitch) w.look[a] = std::fma(d, k.follow, float(w.look[a]));
            }
            CameraNode& s = seven;
            CameraNode& n = five;
            s.targetPitch = std::min(std::max(float(s.targetPitch), k.pitchMin), k.pitchTop);
            float y = std::max(float(w.look[1]), k.lookYMin);
            if (!tall) y = std::min(y, k.lookYMax);
            w.look[1] = y;
            const float sd = s.targetDistance;
            s.distanceLimits.min = std::min(sd, 0.5f);
            s.distanceLimits.max = std::max(sd, k.farFloor);
            s.targetLookAt.x = w.look[0], s.targetLookAt.y = w.look[1], s.targetLookAt.z = w.look[2];
            s.targetLookAt.w = 1.0f;
            if (game::framework::GameHoldWord() == 0) {
                // The child-5 shot.
                const int32_t pitchPick = w.pitchPick, yawPick = w.yawPick;
                if (pitchPick == 0) Rates(n, k.rampCap), n.targetPitch = k.pitch0;
                else if (pitchPick == 1) Rates(n, k.rampCap), n.targetPitch = k.trackPitch1;
                if (yawPick == 1) n.targetYaw = n.targetYaw + k.trackYaw1;
                else if (yawPick == 2) n.targetYaw = n.targetYaw + k.trackYaw2;
                n.targetDistance = k.lookYMax;
                n.targetLookAt.x = focus[0], n.targetLookAt.y = focus[1], n.targetLookAt.z = focus[2];
                n.targetLookAt.w = 1.0f;
                const int32_t age = w.ratesTimer;
                if (age < 60) Rates(n, 1.0f);
                // The free child 7.
                NudgeNode(s, pads[1] ? uint32_t(pads[1]->held) : 0u, k);
                for (const GuestPtr<CameraNode>& child : set.children)
                    if (child) {
                        CameraNode& c = *reinterpret_cast<CameraNode*>(HostPtr(child.Address()));
                        if (c.classId == 1) reinterpret_cast<game::camera::PadCamera&>(c).inputRecord = 0;
                    }
                const float rates = std::min(float(t.rates) + k.rateStep, 1.0f);
                t.rates = rates;
                Rates(s, rates);
                if (age <= 59) Rates(s, 1.0f);
                if (!tall) s.targetLookAt.y = std::max(float(s.targetLookAt.y), k.lookFloor);
                s.distanceLimits.max = k.freeFar;
                s.distanceLimits.min = k.reach;
                s.pitchLimits.max = k.pitchMax;
                s.pitchLimits.min = k.rateStep;
                w.pitchTimer = w.pitchTimer + 1, w.yawTimer = w.yawTimer + 1;
            }
        }
        w.ratesTimer = w.ratesTimer + 1;
        benchmark::ClobberMemory();
    }
    w = saved;
    t = savedWords;
    seven = savedSeven;
    five = savedFive;
    command = savedCommand;
}
BENCHMARK(BM_TrackingCameraPhaseTwoFloor);

ZUK_BENCH_RATIO(BM_ViewerCameraPhaseTwoFrame, BM_ViewerCameraPhaseTwoFrameNative, 3.0);
ZUK_BENCH_RATIO(BM_TrackingCameraPhaseTwoFrame, BM_TrackingCameraPhaseTwoFrameNative, 3.0);
// For information (no goal): the tracking frame's work at its least on the
// guest records, against the same host frame (the summary's floor of the pair),
// and what the task adds to it.
ZUK_BENCH_RATIO(BM_TrackingCameraPhaseTwoFloor, BM_TrackingCameraPhaseTwoFrameNative, 0.0);
ZUK_BENCH_RATIO(BM_TrackingCameraPhaseTwoFrame, BM_TrackingCameraPhaseTwoFloor, 0.0);

}  // namespace viewer_camera_bench
