// Screen objects: a task whose work area carries one textured sprite (one
// element of a texture set), optionally copying a followed vector and alpha
// of its owner into the sprite every frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::text {

// The task node of a screen object: the task header, then a sprite group of
// one entry laid out as a render::SpriteList (+80..+111) and its entry.
struct ScreenObject {
    framework::TaskHeader header;  // +0x000  the task node's header (descriptor at +0)
    be<uint64_t> blendMode;        // +0x50  1 or 7; 0 for the fixed-element form
    be<uint16_t> entryCount;       // +0x58  1
    uint8_t group;                 // +0x5A  1
    uint8_t byte5B;                // +0x5B
    be<uint32_t> entries;          // +0x5C  node + 112
    be<uint32_t> parameterCopy;    // +0x60  copy of +192 (0 for the fixed-element form)
    be<uint32_t> textureSet;       // +0x64  TextureSetHolder, 0 for none
    uint8_t element;               // +0x68
    uint8_t byte69;                // +0x69
    uint8_t byte6A;                // +0x6A
    uint8_t byte6B;                // +0x6B
    uint8_t byte6C;                // +0x6C  not written by the set-ups
    uint8_t byte6D;                // +0x6D
    uint8_t pad_6E[2];             // +0x6E
    render::SpriteEntry entry;     // +0x70
    be<uint32_t> parameters;       // +0xC0  the parameter record, 0x82518DF8 by default
    be<uint32_t> followVector;     // +0xC4  four floats copied into the entry's +16 each frame, or 0
    be<uint32_t> followAlpha;      // +0xC8  one float copied into the colour's alpha each frame, or 0
    uint8_t pad_CC[4];             // +0xCC  (the 64-bit blend word aligns the record to 8)
};
static_assert(offsetof(ScreenObject, blendMode) == 80 && offsetof(ScreenObject, entryCount) == 88);
static_assert(offsetof(ScreenObject, group) == 90 && offsetof(ScreenObject, entries) == 92);
static_assert(offsetof(ScreenObject, parameterCopy) == 96 && offsetof(ScreenObject, textureSet) == 100);
static_assert(offsetof(ScreenObject, element) == 104 && offsetof(ScreenObject, byte6D) == 109);
static_assert(offsetof(ScreenObject, entry) == 112 && offsetof(ScreenObject, parameters) == 192);
static_assert(offsetof(ScreenObject, followVector) == 196 && offsetof(ScreenObject, followAlpha) == 200);
static_assert(sizeof(ScreenObject) == 208);
// The record of a blend-mode task: it switches a screen object's blend mode
// by an alpha and ends itself on a flag byte.
struct ScreenObjectBlendTask {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> target;           // +0x50  the ScreenObject node, or 0
    uint8_t pad_54[20];            // +0x54
    be<uint32_t> alpha;            // +0x68  address of the float that decides the mode
    be<uint32_t> flagByte;         // +0x6C  address of a flag byte, or 0
};
static_assert(offsetof(ScreenObjectBlendTask, header) == 0);
static_assert(offsetof(ScreenObjectBlendTask, target) == 80 && offsetof(ScreenObjectBlendTask, alpha) == 104);
static_assert(offsetof(ScreenObjectBlendTask, flagByte) == 108 && sizeof(ScreenObjectBlendTask) == 112);

// Image addresses the screen objects use.
inline constexpr GuestAddress kDefaultScreenObjectParametersAddress = 0x82518DF8;
// ScreenColourRows: 16-byte colour rows from 0x8252EF80; a screen object's
// colour is row 7, the highlighted look row 15.
inline constexpr GuestAddress kScreenObjectColourAddress = render::kSpriteColourPresetsAddress + 16 * 7;
inline constexpr GuestAddress kScreenObjectHighlightColourAddress = render::kSpriteColourPresetsAddress + 16 * 15;
inline constexpr GuestAddress kScreenObjectHalfAddress = image::kHalf;  // 0.5
inline constexpr GuestAddress kScreenObjectDepthScaleAddress = image::kAt82000958;
inline constexpr GuestAddress kScreenObjectDepthOffsetAddress = image::kAt82006938;
inline constexpr GuestAddress kScreenObjectBlendThresholdAddress = image::kAt82003F90;

// The fixed-element form: the entry position taken as it is, element 5 of
// the set, the given half sizes; the entry's flag byte gets bit 0x10. The
// calibration screen's slider knob is one, its slider value's address in the
// parameter word. Also called InitSliderKnob.
GuestPtr<ScreenObject> SetUpFixedElementScreenObject(GuestPtr<ScreenObject> node, GuestAddress position,
                                                     uint32_t unused1, uint32_t unused2, GuestAddress holder,
                                                     GuestAddress parameters, float halfWidth,
                                                     float halfHeight);  // guest 0x82170B80
// Each frame: copies the followed vector and alpha into the sprite entry.
void UpdateScreenObject(GuestPtr<ScreenObject> node);  // guest 0x82174DD0
// Each frame: blend mode 1 while the alpha is below the threshold, else 7;
// ends itself once bit 0 of its flag byte is set.
void UpdateScreenObjectBlendMode(GuestPtr<ScreenObjectBlendTask> node);  // guest 0x82174EC0
// Sets up a spawned node as a screen object (SpawnScreenObject's arguments 4 to 10).
GuestPtr<ScreenObject> SetUpScreenObject(GuestPtr<ScreenObject> node, GuestAddress holder, uint32_t element,
                                         GuestAddress position, GuestAddress size, GuestAddress followVector,
                                         GuestAddress followAlpha, GuestAddress parameters);  // guest 0x82176080
// Spawns a screen-object task under `parent` showing element `element` of
// the texture set `holder` at `position` (x, y, z, w) with `size` (width,
// height), following the vector and alpha at `followVector` and
// `followAlpha`; the node, or 0 when the task pool is exhausted. The node's
// sprite list (+92) names its sprite entry, whose first two floats are the
// drawn centre.
GuestAddress SpawnScreenObject(GuestAddress parent, GuestAddress tag, int32_t priority, GuestAddress holder,
                               uint32_t element, GuestAddress position, GuestAddress size, GuestAddress followVector,
                               GuestAddress followAlpha, GuestAddress parameters);  // guest 0x821761E0

}  // namespace game::text
