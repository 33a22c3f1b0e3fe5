// Start-up of the frame renderer: the render device and every object of the
// render globals, and the screen-effect record.
#pragma once

#include <cstdint>

#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

// The screen-effect record itself: no description gives its place.
inline constexpr GuestAddress kScreenEffectStateAddress = 0x1BFC0100;

// Timer, graphics root, device, worker threads, main target, screen quad,
// held frame, capture texture, command list and the two buffer sets; 1, or 0
// when the device could not be set up. Also called SetupGraphicsDevice (of
// the start-up) and InitGraphicsDevice.
uint32_t SetupRenderDevice(GuestPtr<RenderGlobals> globals);  // 0x821F23B8
// Creates the worker pool when there is none; 1 when it exists.
uint32_t EnsureWorkerPool();
// A holder {texture, 1, 0} around a new texture of the size and format.
GuestAddress CreateCaptureTexture(uint32_t width, uint32_t height, uint32_t formatCode);
// Points the fade's and the frame's screen-effect words at the record and
// sets it up. Also called InitFrameInputGlobals.
void InitScreenEffectState();
// The record's start values from the frame size.
void SetupScreenEffectState(GuestPtr<ScreenEffectState> record);

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct ScreenEffectImageData {
    float scaleFactor = 0.0f;  // of the scaled float
    float constantFloat = 0.0f;
    float clampLimitA = 0.0f;   // upper bound of clamped float A
    float clampSourceB = 0.0f;  // clamped to 0..1 into clamped float B
};
inline ScreenEffectImageData g_screenEffectImageData;

}  // namespace game::render
