// Depth and texture parameter routines of the renderer: the projected depth of
// a view distance, three setters of global render parameters, the
// power-of-two size of a texture, the texture-coordinate scale of a partly
// used texture, and the corner order of a flipped quad.
#pragma once

#include <cstdint>

#include "game/doors/render.h"
#include "game/render/device/textures.h"
#include "guest/kit.h"

namespace game::render {

// TextureCornerBlock: four 16-byte corner records (u, v and two floats) in
// the order top-left, top-right, bottom-left, bottom-right; also the default
// texture-coordinate table of the sprite lists (one 64-byte frame record).
inline constexpr GuestAddress kTextureCornerBlockAddress = 0x8252FF08;
// SpriteNearFadeStart and SpriteNearFadeEnd.
inline constexpr GuestAddress kSpriteNearFadeStartAddress = 0x8252FF48;
inline constexpr GuestAddress kSpriteNearFadeEndAddress = 0x8252FF4C;

// The negated device depth of a view distance through the current view's
// screen projection: 0.0 behind the eye or beyond the far plane.
float ComputeDepthScaleFactor(float distance);
// SetDepthParam, SetFloatParamWithFloor: in the render door (game/doors/render.h), which lower rooms call them
// through.

// The sprite near-fade band: start `depth`, end `depth` + 1.0.
void SetSpriteNearFade(float depth);
// Power-of-two width and height of texture `index` of a holder (32 x 32 when
// there is none).
void GetTexturePow2Size(GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                        uint32_t index);
// Stores the used part of a texture (displayed size over power-of-two size)
// into the corner block. Also called PrepareTextureUVTable.
void SetTextureCoordScale(GuestAddress holder, uint32_t index);
// Writes the four (u, v) pairs of `corners` in the vertex order of flip mode
// `mode` (0..3); answers the last word written, or `mode` when nothing is
// written. Also called CopyRotatedTexCoords.
uint32_t SelectQuadCornerOrder(GuestAddress out, GuestAddress corners, uint32_t mode);

}  // namespace game::render
