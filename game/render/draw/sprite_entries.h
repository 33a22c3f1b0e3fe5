// Filling sprite entries (SpriteEntry, 80 bytes each) in one call, and
// the two callbacks of a draw object that work on its first entry: moving and
// scaling it with the controlling player's pad, and a translucent backing.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::render {

// SpriteColourPresets (also called DebugStyleTable): 21 rows of four floats
// in the image; a colour argument below 21 names a row.
inline constexpr GuestAddress kSpriteColourPresetsAddress = 0x8252EF80;
inline constexpr uint32_t kSpriteColourPresetCount = 21;
// The colour form SetSpriteEntry leaves in an entry: four floats inline.
inline constexpr uint8_t kSpriteColourFourFloats = 4;

// The draw-object bytes the callbacks read, after its sprite list.
inline constexpr uint32_t kSpritePadControlOffset = 220;
inline constexpr uint32_t kSpriteBackingOffset = 221;

// Game-image constants of the callbacks.
inline constexpr GuestAddress kSpriteLargestXAddress = image::kAt82003EA4;
inline constexpr GuestAddress kSpriteLargestYAddress = image::kAt82003EA0;
inline constexpr GuestAddress kSpriteScaleStepAddress = image::kAt82000938;
inline constexpr GuestAddress kSpriteSmallestScaleAddress = image::kAt82003F68;
inline constexpr GuestAddress kSpriteBackingMarginAddress = image::kAt82003F64;
inline constexpr GuestAddress kSpriteBackingFactorAddress = image::kTwo;

// Fills entry `index` of the owner's entries (owner +92): the position when
// `position` is not 0, the colour (a preset number or the address of four
// floats), sizes, scales, depth factor, visible byte, frame and option byte;
// the colour form becomes 4. The twelfth argument lies in the caller's stack
// argument area.
void SetSpriteEntry(GuestPtr<SpriteList> owner, uint32_t index, GuestAddress position, float width, float height,
                    uint32_t colour, uint32_t visible, uint32_t frame, float scaleX, float scaleY, float depthFactor,
                    uint32_t option);  // guest 0x8210DED0
// While the object's pad-control byte is set, moves and scales entry 0 by the
// controlling player's held buttons, within the screen and scale bounds.
void MoveSpriteWithPad(GuestPtr<SpriteList> object);  // guest 0x8210DF70
// While entry 0 is visible and the backing byte is set, draws a translucent
// rectangle behind it.
void DrawSpriteBacking(GuestPtr<SpriteList> object);  // guest 0x8210E120

}  // namespace game::render
