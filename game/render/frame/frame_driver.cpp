// The frame driver.
#include "game/render/frame/frame_driver.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/platform/timer.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/device/primitives.h"
#include "game/render/frame/render_pass.h"
#include "game/render/device/render_target.h"
#include "game/render/device/texture_resolve.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

GuestPtr<RenderDeviceWrapper> Wrapper(GuestPtr<RenderGlobals> globals) {
    return GuestPtr<RenderDeviceWrapper>(globals->device);
}

GuestPtr<RenderTargetObject> MainTarget(GuestPtr<RenderGlobals> globals) {
    return GuestPtr<RenderTargetObject>(globals->mainTarget);
}

// Ticks between two stamps (low 32 bits) in the game's milliseconds.
float TicksToTime(uint64_t later, uint64_t earlier, double frequency) {
    const uint32_t ticks = static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier);
    if (frequency == 0.0) return 0.0f;
    return static_cast<float>(static_cast<double>(ticks) * g_frameDriverImageData.timingScale / frequency);
}

}  // namespace

void BeginFrameRendering(GuestPtr<RenderGlobals> globals, uint16_t flags) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(globals);
    BeginDeviceFrame(wrapper);
    if (globals->deferBegin == 0) {
        BeginRenderTarget(MainTarget(globals), 0, 0, 0);
        globals->targetBegun = 1;
    }
    SetViewportRect(wrapper, 0, 0, static_cast<uint16_t>(globals->frameWidth),
                    static_cast<uint16_t>(globals->frameHeight), 0);
    if ((flags & kBeginNoSkipClear) != 0 || input::PadTime()->frameHoldLatched == 0) return;
    GuestPtr<ScreenEffectState> effect = ScreenEffect();
    uint32_t clear;
    if ((flags & 0x7FFFu) != 0) {
        clear = 0x3F;
    } else {
        const bool colour = effect && (effect->colourClearRequest & 0x80u) != 0;
        const bool depth = effect && (effect->depthClearRequest & 0x80u) != 0;
        if (!colour && !depth) return;
        clear = 0x20u | (colour ? 0x0Fu : 0u) | (depth ? 0x30u : 0u);
    }
    // The colour of a skipped frame: the screen effect's clear colour, its
    // red, green and blue scaled by factors A and B of light set 0 (the two
    // per-layer slots this build reads).
    GuestStackFrame frame(16);
    GuestPtr<be<float>> colour(frame.Take(16, 16));
    float scale = 1.0f;
    GuestPtr<LightEnvironment> env = DrawLightEnvironmentPointer();
    if (env) {
        const uint32_t layer = MaskToBitIndex(kLightSetMaskForm | 1u) & 15u;
        scale = static_cast<float>(env->factorA[layer]) * static_cast<float>(env->factorB[layer]);
    }
    for (int i = 0; i < 4; ++i) {
        float c = effect ? static_cast<float>(effect->clearColour[i]) : 0.0f;
        colour[i] = i < 3 ? c * scale : c;
    }
    ClearFrameTarget(globals, clear, colour);
}
GUEST_ROUTINE_AT(0x821F21C0, BeginFrameRendering);

void ClearFrameTarget(GuestPtr<RenderGlobals> globals, uint32_t flags, GuestPtr<be<float>> colour) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(globals);
    if ((flags & kClearColourBits) != 0) SetClearColour(wrapper, colour[0], colour[1], colour[2], colour[3]);
    ClearRenderTarget(wrapper, flags);
}
GUEST_ROUTINE(ClearFrameTarget);

void SetRenderPassOpen(uint8_t open) { RenderGlobalsBlock()->passOpen = open; }
GUEST_ROUTINE(SetRenderPassOpen);

void SelectViewLayer(uint32_t index) {
    if (index >= kViewRecordCount) return;
    Store32(kCurrentViewAddress, ViewRecordAt(index).Address());
}
GUEST_ROUTINE(SelectViewLayer);

void CallViewObjectSlot2(GuestPtr<ViewRecord> view) {
    GuestAddress object = view.Address() + offsetof(ViewRecord, renderObject);
    CallVirtual<void>(object, 2);
}
GUEST_ROUTINE(CallViewObjectSlot2);

void ResetDebugTextState() {
    Store32(kViewStateWordAAddress, 0xFFFFFFFFu);
    Store32(kViewStateWordBAddress, 0xFFFFFFFFu);
    render::ResetDebugText(0);
}
GUEST_ROUTINE(ResetDebugTextState);

void ExecuteCommandList(GuestPtr<RenderCommandList> list) {
    SetRenderPassOpen(0);
    for (uint32_t g = 0; g < kGroupCount; ++g) {
        if (list->groupFlags[g] == 0) continue;
        for (uint32_t b = 64 * g; b < 64 * g + 64; ++b) {
            // Departure: a chain is walked at
            // most as many steps as the buffer holds headers, so a header that
            // names itself (a corrupted list) cannot hold the frame for ever.
            uint32_t budget = kCommandBufferSize / kCommandHeaderSize;
            for (GuestAddress h = list->bucketHeads[b]; h != 0 && budget != 0; h = Load32(h), --budget) {
                const uint32_t kind = Load32(h + 4);
                if (kind < kCommandKindCount)
                    CallGuest<void>(Load32(kRenderCommandHandlersAddress + 4 * kind), h + kCommandHeaderSize);
            }
        }
    }
}
GUEST_ROUTINE(ExecuteCommandList);

uint32_t EndFrame(GuestPtr<RenderGlobals> globals, uint32_t) {
    GuestPtr<ScreenEffectState> effect = ScreenEffect();
    if (effect) QueryQuadAtFrameEnd(effect);
    const input::PadTimeState& state = *input::PadTime();
    const bool normal =
        state.frameHoldRequest == 0 && state.frameHoldLatched == 0 && (!effect || effect->heldFrame == 0u);
    GuestPtr<PrimitiveObject> quad(globals->screenQuad);
    if (globals->targetBegun != 0) {
        EndRenderTarget(MainTarget(globals));
        if (quad) {
            SetPrimitiveTexture(quad, normal ? globals->mainTarget : globals->heldFrame);
            DrawPrimitiveObject(quad, 0, 1);
        }
        globals->targetBegun = 0;
    }
    if (effect) CompleteFrameCapture(effect);
    if (normal && globals->heldFrame != 0u) CaptureViewportToTexture(globals->heldFrame);
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(globals);
    ResolveFrameToFrontBuffer(wrapper);
    PresentFrame(wrapper, 1);
    const GuestAddress set = globals->bufferSets[globals->currentSet & 1u];
    if (set != 0)
        for (uint32_t k = 0; k < kBatchObjectCount; ++k)
            SetPrimitiveDrawRange(GuestPtr<PrimitiveObject>(set + k * sizeof(PrimitiveObject)), 0, 0);
    globals->currentSet = globals->currentSet == 0 ? 1 : 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821F1DD0, EndFrame);

void CompleteFrameCapture(GuestPtr<ScreenEffectState> effect) {
    const uint8_t state = effect->captureState;
    if (state == kCaptureIdle || state == kCaptureDone || effect->captureTarget == 0u) return;
    if (state == 1 || state == kCaptureRequested) {
        GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
        ResolveFrameIntoHeldTexture(globals, static_cast<uint16_t>(globals->frameWidth),
                                    static_cast<uint16_t>(globals->frameHeight));
    }
    effect->captureState = kCaptureDone;
}
GUEST_ROUTINE(CompleteFrameCapture);

void EnsureRenderPassBegun(GuestPtr<RenderGlobals> globals) {
    if (globals->targetBegun == 0) {
        BeginRenderTarget(MainTarget(globals), 0, 0, 0);
        globals->targetBegun = 1;
    }
    globals->deferBegin = 0;
}
GUEST_ROUTINE_AT(0x821F1F38, EnsureRenderPassBegun);

void ResumeMainTargetPass(GuestPtr<RenderGlobals> globals) { BeginRenderTarget(MainTarget(globals), 0, 0, 3); }
GUEST_ROUTINE_AT(0x821F1F98, ResumeMainTargetPass);

void SetFrameRangeState(GuestPtr<RenderGlobals> globals, uint8_t on, float scale) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper(globals);
    SetCachedRenderState(wrapper, kStateDepthBias, on);
    if (on != 0) SetDepthBias(wrapper, 0.0f, g_frameDriverImageData.rangeConstant * scale);
}
GUEST_ROUTINE(SetFrameRangeState);

void NoOpRenderCallback() {}
GUEST_ROUTINE(NoOpRenderCallback);

void ResetDrawLayerFrameState(GuestPtr<LightEnvironment> env) {
    // Departure: the console wrote 128 and 0x803F here, the byte-sized halves of the
    // light environment's empty selector and 1.0: this build writes the
    // whole words the environment's readers expect (a deliberate difference).
    env->requestedSets = kLightSetMaskForm;
    for (auto& g : env->glare) g = 1.0f;
    ClearLightSetReferences(env);
    env->markedSets = 0u;
}
GUEST_ROUTINE(ResetDrawLayerFrameState);

void ResetTimingMarkers(GuestAddress log) {
    GuestPtr<TimingMarkerLog> l(log);
    l->count = 0u;
    l->finishedCount = 0u;
}
GUEST_ROUTINE_AT(0x821F09D8, ResetTimingMarkers);

void CloseTimingMarkers(GuestAddress log) {
    AppendTimingMarkerNow(log, kCloseMarkerColour, 2);
    GuestPtr<TimingMarkerLog> l(log);
    l->finishedCount = static_cast<uint32_t>(l->count);
}
GUEST_ROUTINE_AT(0x821F0C00, CloseTimingMarkers);

void EvaluateFrameTimings(GuestAddress log, uint8_t options) {
    GuestPtr<TimingMarkerLog> l(log);
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    const double frequency = platform::GetTimerFrequency();
    float lastMarker = 0.0f;
    float listTime = 0.0f;
    const uint32_t finished = l->finishedCount;
    if (finished != 0) {
        const uint32_t last = (finished > kTimingMarkerCount ? kTimingMarkerCount : finished) - 1;
        lastMarker = TicksToTime(l->markers[last].stamp, l->baseStamp, frequency);
    }
    const GuestAddress list = l->stampList;
    if (list != 0 && Load32(list + 8) != 0) {
        // Departure: the walk stays inside the
        // history block the list starts in.
        GuestAddress entry = list;
        for (uint32_t i = 0; i + 1 < kTimingMarkerCount && Load32(entry + 16 + 8) != 0; ++i) entry += 16;
        listTime = TicksToTime(Load64(entry), l->listBaseStamp, frequency);
    }
    const float a = TicksToTime(l->stampA, l->listBaseStamp, frequency);
    const float b = TicksToTime(l->stampB, l->listBaseStamp, frequency) - a;
    if ((options & 1u) != 0) SetCommandListMode(1);
    globals->lastMarkerTime = lastMarker;
    globals->stampListTime = listTime;
    globals->stampTimeA = a;
    globals->stampTimeB = b;
}
GUEST_ROUTINE_AT(0x821F09E8, EvaluateFrameTimings);

}  // namespace game::render
