// The screen tint and fade overlay composed after the view passes: the
// screen effect's colour drawn as a full-screen quad or folded into a
// darkening factor, and the tint with which the frame end copies the main
// target to the screen.
#pragma once

#include <cstdint>

#include "game/render/frame_globals.h"
#include "guest/kit.h"

namespace game::render {

// The overlay quad record handed to DrawScreenQuadImmediate.
struct OverlayQuad {
    be<float> vertices[4][4];  // +0x00  x, y, z, w
    be<uint32_t> colour;       // +0x40  packed
    be<uint32_t> count;        // +0x44  1
};
static_assert(sizeof(OverlayQuad) == 72);

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct ScreenTintImageData {
    float fadeLevelMax = 0.0f;
    float darkColourLimit = 0.0f;
    float brightColourLimit = 0.0f;
    float colourPackScale = 0.0f;  // of the overlay colour's packing
};
inline ScreenTintImageData g_screenTintImageData;

// Composes the overlay and the screen quad's tint. Also called
// ComputeViewMatrices.
void ComposeScreenTint();
// Colour class: 1 dark, 2 bright, 0 otherwise.
void ClassifyEffectColour(GuestPtr<ScreenEffectState> effect);
// Draws the quad at once through batch object 0 in screen space.
void DrawScreenQuadImmediate(GuestPtr<OverlayQuad> quad);
// The screen quad's colour, when there is a screen quad.
void SetScreenQuadTint(GuestPtr<RenderGlobals> globals, float red, float green, float blue, float alpha);

}  // namespace game::render
