// The screen-capture fade task: scene changes freeze the picture of the
// current frame and let it fade out over the next frames. The task asks the
// frame end for a capture, waits for it, then draws the captured picture as
// a full-screen quad whose alpha falls from 1 towards 0, and ends itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/draw/strip_recorders.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::render {

// OverlaySourceByte: copied into the overlay flag once the capture is done.
// No description gives its place: the frame renderer's data page.
inline constexpr GuestAddress kOverlaySourceByteAddress = 0x1BFC0060;
inline constexpr int32_t kScreenEffectPriority = 20000;
inline constexpr uint32_t kScreenEffectSpawnFlags = 3;
// Frames the task waits for its capture before it gives up.
inline constexpr uint32_t kCaptureWaitFrames = 10;

// The draw-type-2 record in the strip node's point storage.
struct CaptureQuadRecord {
    be<float> position[3];    // +0x00  ScreenQuadA, B, C
    be<float> one0C;          // +0x0C
    uint8_t unwritten10[16];  // +0x10
    be<float> colour[4];      // +0x20  1, 1, 1, alpha
    be<float> quadA;          // +0x30
    be<float> quadB;          // +0x34
    be<float> one38;          // +0x38
    be<uint32_t> word3C;      // +0x3C
    be<float> scale[2];       // +0x40  1.0, 1.0
    uint8_t bytes48[2];       // +0x48
    uint8_t four;             // +0x4A  4
    uint8_t ones[2];          // +0x4B  1, 1
    uint8_t bytes4D[3];       // +0x4D
};
static_assert(offsetof(CaptureQuadRecord, colour) == 0x20 && offsetof(CaptureQuadRecord, four) == 0x4A);
static_assert(sizeof(CaptureQuadRecord) == 80);

// The task's work area.
struct ScreenEffectWork {
    StripDrawWork strip;         // +0x00
    CaptureQuadRecord quad;      // +0x30  the strip node's own point storage
    be<float> elapsed;           // +0x80
    be<uint32_t> alphaSource;    // +0x84  a float's address, or 0
    be<float> duration;          // +0x88
    be<uint32_t> waitFrames;     // +0x8C  frames waited for the capture
    be<uint32_t> savedOverlay;   // +0x90
    be<uint32_t> word94;         // +0x94
    be<uint32_t> captureTarget;  // +0x98
    be<float> corners[4][4];     // +0x9C  (x, y, z) and a word each
};
static_assert(offsetof(ScreenEffectWork, elapsed) == 0x80 && offsetof(ScreenEffectWork, captureTarget) == 0x98);
static_assert(sizeof(ScreenEffectWork) == 0xDC);

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct ScreenEffectQuadImageData {
    float quadA = 0.0f;
    float quadB = 0.0f;
    float quadC = 0.0f;
};
inline ScreenEffectQuadImageData g_screenEffectQuadImageData;

// Unless a fade runs or the value is 0, spawns the task that captures the
// frame and fades it out over `duration` frames' time.
void StartScreenEffectTask(GuestAddress value, float duration);  // guest 0x821EB660
void ScreenEffectStart(GuestPtr<framework::TaskNode> task);
void ScreenEffectRequestCapture(GuestPtr<framework::TaskNode> task);
void ScreenEffectWaitCapture(GuestPtr<framework::TaskNode> task);
void ScreenEffectFade(GuestPtr<framework::TaskNode> task);

// Game-image float: the screen transition's argument, which the scene changes
// and the camera tracks hand to the screen effect task.
inline constexpr GuestAddress kTransitionArgumentAddress = image::kAt82004194;

}  // namespace game::render
