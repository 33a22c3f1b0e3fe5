// The paused overlay: a dark band of sixteen triangles with two tinted
// gradient quads, a caption whose grey level pulses, and a black bar; or,
// in its caption-only variant, the caption and the bar alone. It runs while
// the game is paused.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint16_t kPausedOverlayFlags = 0x8080;
inline constexpr int16_t kCaptionOnlyCounter = 64;
inline constexpr uint32_t kOverlayTintOpaque = 0x00100090;  // dark green, alpha 0x90
inline constexpr uint32_t kOverlayTintClear = 0x00100000;

// ---- game-image data named by its role (host memory) -----------------------
struct PausedOverlayImageData {
    float xm = 640.0f, xr = 1280.0f, xa = 200.0f, xb = 1080.0f;
    float y[8] = {250.0f, 300.0f, 360.0f, 420.0f, 240.0f, 260.0f, 470.0f, 480.0f};  // Y1..Y8
    float z = 0.0f;
    float quadY1 = 300.0f, quadY2 = 420.0f, quadZ = 0.0f;  // QY1, QY2, QZ
    float barHeight = 120.0f, barZ = 0.0f;                 // RH, RZ
    float captionX = 640.0f, captionY = 360.0f;
    GuestAddress captionFormat = 0;  // the caption colour's address as its one argument
    float pulseStep = 0.02f;
    float pulseScale = 0.25f;              // K
    float pulseBase = 0.75f;               // L
    GuestAddress companionDescriptor = 0;  // the pause companion's descriptor (0: a task without routines)
};
inline PausedOverlayImageData g_pausedOverlayImageData;

void UpdatePausedOverlay(GuestPtr<framework::TaskNode> node);  // update
// Starts the overlay under `parent`; with `captionOnly` 0 its companion too.
void SpawnPausedOverlay(GuestPtr<framework::TaskNode> parent, int32_t captionOnly);

}  // namespace game::text
