// The frame driver: the routines the game's frame step calls, in a fixed
// order, to begin a frame, run the view passes, execute each pass's
// draw-command list into the device and end the frame with the copy of the
// main target to the screen, the capture and the present; the small pass
// routines other areas call between passes; the frame timing bookkeeping.
#pragma once

#include <cstdint>

#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

struct LightEnvironment;
struct ViewRecord;

// Bit 15 of BeginFrameRendering's flags: never clear a skipped frame.
inline constexpr uint32_t kBeginNoSkipClear = 0x8000;
// The timing marker colours of the frame.
inline constexpr uint32_t kFrameMarkerColour = 0xFF00FFFF;
inline constexpr uint32_t kFrameEndMarkerColour = 0x3366FFFF;
inline constexpr uint32_t kCloseMarkerColour = 0x999999FF;

// The frame's begin: device frame, main-target pass (unless deferred), full
// viewport, and the clear of a skipped frame.
void BeginFrameRendering(GuestPtr<RenderGlobals> globals, uint16_t flags);  // 0x821F21C0
// Sets the clear colour (when a colour bit is set) and clears the target.
void ClearFrameTarget(GuestPtr<RenderGlobals> globals, uint32_t flags, GuestPtr<be<float>> colour);
void SetRenderPassOpen(uint8_t open);
// Makes view record `index` current; an index above 4 changes nothing.
void SelectViewLayer(uint32_t index);
// Slot 2 of the view's render object, with the object as its argument.
void CallViewObjectSlot2(GuestPtr<ViewRecord> view);
// Sets the two view-state words to -1 and resets the debug text.
void ResetDebugTextState();
// Runs every filed command in bucket order (kinds of 19 or more are skipped).
void ExecuteCommandList(GuestPtr<RenderCommandList> list);
// The frame's end: visibility quad, end of the main pass, screen quad,
// capture, held frame, present, buffer sets flipped; 1.
uint32_t EndFrame(GuestPtr<RenderGlobals> globals, uint32_t unused);  // 0x821F1DD0
void CompleteFrameCapture(GuestPtr<ScreenEffectState> effect);
void EnsureRenderPassBegun(GuestPtr<RenderGlobals> globals);  // 0x821F1F38
void ResumeMainTargetPass(GuestPtr<RenderGlobals> globals);   // 0x821F1F98
// Render state 14 on or off; when on, the depth-bias pair (0.0, constant x scale).
void SetFrameRangeState(GuestPtr<RenderGlobals> globals, uint8_t on, float scale);
void NoOpRenderCallback();
// The per-frame reset of the light environment: no requested sets, glare
// 1.0, references cleared, no marked sets. Also called ResetLightFrameState.
void ResetDrawLayerFrameState(GuestPtr<LightEnvironment> env);
// Marker count and finished-frame count to 0. Also called ResetTimingMarkerCounts,
// ClearTimingLog.
void ResetTimingMarkers(GuestAddress log);  // 0x821F09D8
// The closing marker, then the finished-frame count. Also called
// SaveTimingMarkerCount, CloseTimingLog.
void CloseTimingMarkers(GuestAddress log);  // 0x821F0C00
// The previous frame's timing values; option bit 0 selects depth-map mode 1.
// Also called DrawTimingMarkerBars, DrawTimingLog.
void EvaluateFrameTimings(GuestAddress log, uint8_t options);  // 0x821F09E8

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory. Read-only data of the game image whose
// addresses are not known, by role; the image loader or a test fills them.
struct FrameDriverImageData {
    float rangeConstant = 0.0f;    // SetFrameRangeState's depth-bias factor
    float timingScale = 0.0f;      // ticks x scale / frequency gives milliseconds
    float frameRateFactor = 0.0f;  // K of the frame-rate values
};
inline FrameDriverImageData g_frameDriverImageData;

}  // namespace game::render
