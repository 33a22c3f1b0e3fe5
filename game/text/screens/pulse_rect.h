// The pulsing rectangle: a flat coloured screen rectangle whose alpha swings
// between two bounds, one step a frame; a task element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::text {

// The element's work area (from the node's +0x50).
struct PulseRect {
    framework::Float4 position;  // +0x00  x, y, z and a value passed through the layout unchanged
    be<float> width;             // +0x10
    be<float> height;            // +0x14
    framework::Float4 colour;    // +0x18  red, green, blue, alpha (pulsed)
    be<float> step;              // +0x28  alpha change per frame
    be<float> upper;             // +0x2C
    be<float> lower;             // +0x30
    uint8_t visible;             // +0x34
    uint8_t pad_35[3];           // +0x35
};
static_assert(offsetof(PulseRect, width) == 0x10 && offsetof(PulseRect, colour) == 0x18);
static_assert(offsetof(PulseRect, step) == 0x28 && offsetof(PulseRect, lower) == 0x30);
static_assert(offsetof(PulseRect, visible) == 0x34);
static_assert(sizeof(PulseRect) == 0x38);

// ---- game-image data named by its role (host memory) -----------------------
struct PulseRectImageData {
    GuestAddress routineTable = 0;  // update: UpdatePulseRect, draw: DrawPulseRect
    float reversalFactor = 0.0f;    // R: the step is multiplied by it at each bound
};
inline PulseRectImageData g_pulseRectImageData;

// The element of a task node.
GuestPtr<PulseRect> PulseRectOf(GuestAddress node);

void SetUpPulseRect(GuestAddress node, float width, float height, float first, float second, float frames,
                    GuestPtr<framework::Float4> colour);
void UpdatePulseRect(GuestAddress node);
void DrawPulseRect(GuestAddress node);

}  // namespace game::text
