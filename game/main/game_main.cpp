// The game's main routine.
#include "game/main/game_main.h"

#include "game/effects/effect_globals.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/effects/render_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/framework_data.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/task_runner.h"
#include "game/render/lights/light_environment.h"
#include "game/input/frame_counters.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/input/controller.h"
#include "game/records/game_state.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/platform/files/file_read.h"
#include "game/platform/memory.h"
#include "game/platform/timer.h"
#include "game/render/draw/command_handlers.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame/render_startup.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_tint.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"
#include "game/render/frame/view_setup.h"
#include "game/sound/sound_manager.h"
#include "standins/crt/startup.h"
#include "standins/xapi/online.h"
#include "game/sound/sound_frontend.h"

namespace game::main {

namespace {

GuestPtr<framework::TaskManager> MainManager() {
    return GuestPtr<framework::TaskManager>(Load32(framework::kMainTaskManagerWord));
}
GuestAddress TimingLog() { return Load32(render::kTimingMarkerLogPointerAddress); }

void AppendFrameMarker(uint32_t colour, uint8_t kind) {
    const GuestAddress log = TimingLog();
    if (log != 0) render::AppendTimingMarker(log, render::ReadPerformanceCounterLow(), colour, kind);
}

// The frame-rate values from the display-event ring, oldest record first.
void ComputeFrameRates(GuestPtr<render::RenderGlobals> globals) {
    // The display event moves the ring while this reads it, word by word.
    using render::LoadShared;
    render::FrameStamp* ring = globals->frameTimeRing;
    uint32_t prevA = LoadShared(ring[0].a);
    uint32_t prevB = LoadShared(ring[0].b);
    const uint32_t oldest = prevA;
    uint32_t sumA = 0;
    uint32_t sumB = 0;
    for (uint32_t i = 1; i < render::kFrameTimeRingLength; ++i) {
        const uint32_t a = LoadShared(ring[i].a);
        const uint32_t b = LoadShared(ring[i].b);
        if (a != prevA) {
            sumA += a - prevA;
            prevA = a;
        }
        // Kept as the console has it: B's step is tested against prevA, which
        // is the natural test while a record's two counters are equal.
        if (prevB != prevA) {
            sumB += b - prevB;
            prevB = b;
        }
        if (globals->frameMarkWords[i - 1] >= oldest) sumA += 1;
    }
    const float k = render::g_frameDriverImageData.frameRateFactor;
    StoreFloat(render::kFrameRateAAddress, static_cast<float>(sumA) * k);
    StoreFloat(render::kFrameRateBAddress, static_cast<float>(sumB) * k);
}

}  // namespace

uint32_t InitGameSystems() {
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    if (render::SetupRenderDevice(globals) == 0) return 0;
    Mat44Identity(GuestPtr<framework::Matrix44>(render::kSharedIdentityMatrixAddress));
    input::InitPadTimeState(0);
    GuestPtr<render::RenderDeviceWrapper> wrapper(globals->device);
    render::StoreShared(wrapper->deviceCallback, GUEST_ADDRESS_OF(render::DisplayEventCallback),
                        std::memory_order_release);
    render::SetUpViewRecords();
    render::InitDebugText();
    const GuestAddress pool = framework::AlignedAlloc16(kTaskPoolBlockBytes);
    Store32(framework::kTaskPoolBlockWord, pool);
    render::InitTimingMarkerLog();
    Store32(framework::kMainTaskManagerWord, framework::InitTaskManager(pool, 0, kMainTaskNodeCount).Address());
    render::InitRenderTaskManager();
    framework::Scheduler()->manager = MainManager();
    render::StartViewPassTask();
    render::StartViewRenderTask();
    const GameMainImageData& image = g_gameMainImageData;
    GuestPtr<framework::TaskNode> root =
        SpawnTask(GuestPtr<framework::TaskNode>(), 0x8000, 9999, image.rootName, 0, 0, 0);
    if (root) {
        root->descriptor = image.rootDescriptor;
        const GuestAddress work = root.Address() + framework::kTaskWorkOffset;
        Store32(work + 16, work + 24);
        Store32(work + 20, work + 40);
        Store8(work + 24, 0);
        Store8(work + 25, 0);
    }
    input::PadTime()->rootTask = root;
    platform::InitArchiveSystem();
    // The generators' starting values are the image's; an image that does not
    // hold them (no twist table) gets them here, so the seeding can draw.
    if (framework::Randoms().mtTwistTable[1] == 0u) framework::ResetRandomState();
    {
        const double frequency = platform::GetTimerFrequency();
        const double counter = static_cast<double>(static_cast<int64_t>(platform::ReadTimerTicks()));
        const double seconds = frequency != 0.0 ? counter / frequency : 0.0;
        framework::SeedRandomGenerators(static_cast<uint32_t>(static_cast<int64_t>(seconds)));
    }
    // The image's two environment words point at the environment; an image
    // that leaves them 0 gets them pointed here.
    if (!render::LightEnvironmentPointer()) render::PlaceLightEnvironment();
    InitLightEnvironment(render::LightEnvironmentPointer());
    render::ResetDrawLayerFrameState(render::DrawLightEnvironmentPointer());
    effects::SpawnLanguageSetupTask();
    render::ResetTimingFrame(TimingLog());
    input::InitRegionSettings();
    // The command handler table is the image's; one left empty is filled
    // with this build's handlers.
    render::InstallCommandHandlers();
    // The game's flow starts later, once: the effect system's text language
    // task starts it when the archive mount has finished.
    return 1;
}
GUEST_ROUTINE(InitGameSystems);

uint32_t RunFrameStep() {
    input::PadTimeState& state = *input::PadTime();
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    GuestPtr<render::RenderCommandList> list(globals.Address() + offsetof(render::RenderGlobals, commandList));
    render::StoreShared(state.vblankCount, 0xFF);
    if (state.frameHoldLatched != 0) state.drawSuppressFlag = 1;
    render::BeginFrameRendering(globals, 0);
    render::ResetCommandList(list);
    render::SetRenderPassOpen(1);
    const GuestAddress log = TimingLog();
    if (log != 0) {
        render::EvaluateFrameTimings(log, state.timingLogByte);
        render::ResetTimingMarkers(log);
    }
    input::AdvanceFrameCounters();
    bool anyActive = false;
    for (uint32_t j = 0; j < render::kViewRecordCount; ++j)
        if (render::ViewRecordAt(j)->enabled != 0) anyActive = true;
    if (render::DrawLightEnvironmentPointer()) render::ResetDrawLayerFrameState(render::DrawLightEnvironmentPointer());
    AppendFrameMarker(render::kFrameMarkerColour, kFrameMarkerKind);
    render::StoreShared(state.vblankCount, 0xFF);
    render::StoreShared(globals->frameCounterB, render::LoadShared(globals->frameCounterB) + 1u);
    render::StoreShared(globals->frameCounterA, render::LoadShared(globals->frameCounterA) + 1u);
    uint32_t passes = 0;
    GuestPtr<framework::TaskManager> manager = MainManager();
    for (uint32_t j = 0; j < render::kViewRecordCount; ++j) {
        state.passIndex = static_cast<uint8_t>(j);
        render::SelectViewLayer(j);
        GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
        if (view->enabled == 0 && (anyActive || passes != 0)) continue;
        if (passes != 0) {
            render::ResetCommandList(list);
            render::SetRenderPassOpen(1);
        }
        render::SetupView(view, passes);
        render::CallViewObjectSlot2(view);
        render::ResetDebugTextState();
        render::BeginScreenTextPass();
        manager->laterPass = passes != 0 ? 1 : 0;
        ++passes;
        RunTaskList(manager);
        render::SetRenderPassOpen(0);
        render::ExecuteCommandList(list);
    }
    state.drawSuppressFlag = 0;
    render::ComposeScreenTint();
    for (uint32_t j = 0; j < render::kViewRecordCount; ++j) render::FinishView(render::ViewRecordAt(j));
    // Latches: what was asked during this frame takes effect in the next one.
    state.frameFlagLatch = state.frameFlags[2];
    GuestPtr<render::ScreenEffectState> effect = render::ScreenEffect();
    if (effect) {
        for (uint8_t* b : {&effect->colourClearRequest, &effect->depthClearRequest})
            *b = static_cast<uint8_t>((*b & 0x7Fu) | ((*b & 0x40u) << 1));
        uint16_t bits = effect->stateBits;
        bits = static_cast<uint16_t>((bits & ~0x0C00u) | ((bits & 0x3000u) >> 2));
        bits = static_cast<uint16_t>((bits & ~0x3000u) | ((bits & 0xC000u) >> 2));
        effect->stateBits = bits;
        effect->heldFrame = state.frameHoldLatched;
    }
    // Departure: in an online match, a frame on which the lock step waited
    // for the peer's input (the scene task leaves its hold word at 1) is no
    // frame of the match, so it does not use up a suppressed frame either:
    // the hold carries over to the next frame that goes on. A request made
    // when the two sides leave a wait on different loop frames (the dim at the
    // end of the peer wait between rounds) would else suppress a held frame on
    // one side and a running frame on the other, and the routines that skip
    // their random draws on a suppressed frame (the camera-relative light)
    // would part the two sides' matches. Without an online match nothing
    // changes.
    const bool lockStepHeld = input::LockStepHoldsTheFrame();
    state.frameHoldLatched = state.frameHoldRequest != 0 || (lockStepHeld && state.frameHoldLatched != 0) ? 1 : 0;
    platform::PumpArchiveRequests();
    // The online service's asynchronous answers land here, once a frame.
    xapi::PumpOnlineService();
    AppendFrameMarker(render::kFrameMarkerColour, kPassEndMarkerKind);
    AppendFrameMarker(render::kFrameEndMarkerColour, kPassEndMarkerKind);
    ComputeFrameRates(globals);
    if (log != 0) render::CloseTimingMarkers(log);
    render::EndFrame(globals, 0);
    return 1;
}
GUEST_ROUTINE(RunFrameStep);

int32_t GameMain() {
    if (InitGameSystems() == 0) return 0;
    for (;;) {
        if (RunFrameStep() != 1) break;
        sound::RunSoundFrameService();
    }
    sound::StopSoundSystem();
    frontend::ShutdownMovieService();
    return 0;
}
GUEST_ROUTINE(GameMain);
CRT_MAIN_ROUTINE(GameMain);

GuestAddress DestroyViewRecord(GuestPtr<render::ViewRecord> view, uint32_t flags) {
    const GameMainImageData& image = g_gameMainImageData;
    // The two class words belong to the camera object at +1700 and the
    // object after it at +1976 (the offsets 0 and 276 of the camera).
    const GuestAddress camera = view.Address() + offsetof(render::ViewRecord, camera);
    Store32(camera, image.viewRecordClass);
    Store32(camera + 276, image.viewCameraClass);
    if ((flags & 1u) != 0) platform::OperatorDelete(view.Address());
    return view.Address();
}
GUEST_ROUTINE(DestroyViewRecord);

}  // namespace game::main
