// The sprite-list recorders: a sprite list (a texture, a table of
// texture-coordinate frames and an array of 80-byte entries) becomes one draw
// command per visible entry. The flat recorder takes the entry's x and y as
// screen coordinates (kinds 8 and 9); the screen recorders project the entry
// (kinds 10 and 11), the faded one with a near-fade band.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

inline constexpr uint32_t kFlatSpriteKind = 8;  // sprite type 2
inline constexpr uint32_t kFlatSpriteAltKind = 9;
inline constexpr uint32_t kScreenSpriteKind = 10;
inline constexpr uint32_t kRotatedSpriteKind = 11;  // sprite type 5, and every faded sprite

// Game-image constants of the sprite recorders.
inline constexpr GuestAddress kSpriteFadeExponentAddress = image::kAt820007DC;  // KEXP
inline constexpr GuestAddress kSpriteAreaKneeAddress = image::kAt82012FA4;      // KA
inline constexpr GuestAddress kSpriteAreaSlopeAddress = image::kAt82007D40;     // KR

struct SpriteList {
    uint8_t pad_00[16];        // +0x00  the owner's
    be<uint16_t> typeBits;     // +0x10  bits 0..4: the sprite type
    uint8_t pad_12[66];        // +0x12
    be<uint32_t> commandWord;  // +0x54  passed to every command
    be<uint16_t> entryCount;   // +0x58
    uint8_t commitOptions;     // +0x5A  the depth-map choice of the commit
    uint8_t flatKindByte;      // +0x5B  written by the flat recorder
    be<uint32_t> entries;      // +0x5C  SpriteEntry array
    be<uint32_t> uvTable;      // +0x60  64-byte frame records; 0: the default table
    be<uint32_t> texture;      // +0x64  passed to every command
    uint8_t level;             // +0x68  passed; level of the default table
    uint8_t pad_69[3];         // +0x69
    uint8_t byte6C;            // +0x6C  passed
    uint8_t byte6D;            // +0x6D  passed
    uint8_t pad_6E;            // +0x6E
    uint8_t flags;             // +0x6F  flat: passed; screen: bit 3 selects the depth formula
};
static_assert(offsetof(SpriteList, typeBits) == 16 && offsetof(SpriteList, commandWord) == 84);
static_assert(offsetof(SpriteList, entryCount) == 88 && offsetof(SpriteList, commitOptions) == 90);
static_assert(offsetof(SpriteList, flatKindByte) == 91 && offsetof(SpriteList, entries) == 92);
static_assert(offsetof(SpriteList, uvTable) == 96 && offsetof(SpriteList, texture) == 100);
static_assert(offsetof(SpriteList, level) == 104 && offsetof(SpriteList, byte6C) == 108);
static_assert(offsetof(SpriteList, byte6D) == 109 && offsetof(SpriteList, flags) == 111);
static_assert(sizeof(SpriteList) == 112);

struct SpriteEntry {
    be<float> base[3];        // +0x00
    be<float> word0C;         // +0x0C
    be<float> offset[3];      // +0x10  added to the base
    be<float> depth;          // +0x1C  written: the entry's depth of this pass
    uint8_t colour[16];       // +0x20  by colour mode: a packed word, a Float4 address, or a Float4
    be<float> widthA;         // +0x30
    be<float> heightA;        // +0x34
    be<float> sizeOrDivisor;  // +0x38  flat: size for the key; screen: depth divisor or bias
    be<float> angle;          // +0x3C
    be<float> widthB;         // +0x40
    be<float> heightB;        // +0x44
    be<uint16_t> frame;       // +0x48  texture-coordinate frame
    uint8_t modeBits;         // +0x4A  bits 0..2 colour mode; 4..5 and 6..7 passed
    uint8_t passByte;         // +0x4B  passed
    uint8_t enabled;          // +0x4C
    uint8_t rotation;         // +0x4D  0..3
    uint8_t pad_4E[2];        // +0x4E
};
static_assert(offsetof(SpriteEntry, offset) == 16 && offsetof(SpriteEntry, depth) == 28);
static_assert(offsetof(SpriteEntry, colour) == 32 && offsetof(SpriteEntry, widthA) == 48);
static_assert(offsetof(SpriteEntry, sizeOrDivisor) == 56 && offsetof(SpriteEntry, angle) == 60);
static_assert(offsetof(SpriteEntry, widthB) == 64 && offsetof(SpriteEntry, heightB) == 68);
static_assert(offsetof(SpriteEntry, frame) == 72 && offsetof(SpriteEntry, modeBits) == 74);
static_assert(offsetof(SpriteEntry, enabled) == 76 && offsetof(SpriteEntry, rotation) == 77);
static_assert(sizeof(SpriteEntry) == 80);

// Kinds 8 and 9, 80 bytes.
struct FlatSpriteCommand {
    be<float> x;               // +0x00
    be<float> y;               // +0x04
    be<float> depth;           // +0x08
    be<uint32_t> word0C;       // +0x0C
    be<float> uv[8];           // +0x10  four (u, v) corners, rotated
    be<float> width;           // +0x30
    be<float> height;          // +0x34
    be<float> angle;           // +0x38  kind 9 only
    be<uint32_t> texture;      // +0x3C
    be<uint32_t> commandWord;  // +0x40
    be<uint32_t> colour;       // +0x44
    uint8_t modeBits30;        // +0x48
    uint8_t modeBitsC0;        // +0x49
    be<uint16_t> listFlags;    // +0x4A
    uint8_t level;             // +0x4C
    uint8_t byte6C;            // +0x4D
    uint8_t byte6D;            // +0x4E
    uint8_t passByte;          // +0x4F
};
static_assert(offsetof(FlatSpriteCommand, uv) == 16 && offsetof(FlatSpriteCommand, width) == 48);
static_assert(offsetof(FlatSpriteCommand, texture) == 60 && offsetof(FlatSpriteCommand, colour) == 68);
static_assert(offsetof(FlatSpriteCommand, modeBits30) == 72 && offsetof(FlatSpriteCommand, listFlags) == 74);
static_assert(offsetof(FlatSpriteCommand, passByte) == 79);
static_assert(sizeof(FlatSpriteCommand) == 80);

// Kinds 10 and 11, 96 bytes.
struct ScreenSpriteCommand {
    be<float> x;               // +0x00
    be<float> y;               // +0x04
    be<float> depth;           // +0x08  also the key
    be<uint32_t> word0C;       // +0x0C
    be<float> extents[4];      // +0x10  kind 10: width, height; kind 11: w cos, w sin, h cos, h sin
    be<float> uv[8];           // +0x20
    be<uint32_t> colour;       // +0x40
    be<uint32_t> texture;      // +0x44
    be<uint32_t> commandWord;  // +0x48
    uint8_t level;             // +0x4C
    uint8_t byte6C;            // +0x4D
    uint8_t byte6D;            // +0x4E
    uint8_t passByte;          // +0x4F
    be<float> weight;          // +0x50
    uint8_t unwritten_54[12];  // +0x54
};
static_assert(offsetof(ScreenSpriteCommand, extents) == 16 && offsetof(ScreenSpriteCommand, uv) == 32);
static_assert(offsetof(ScreenSpriteCommand, colour) == 64 && offsetof(ScreenSpriteCommand, commandWord) == 72);
static_assert(offsetof(ScreenSpriteCommand, passByte) == 79 && offsetof(ScreenSpriteCommand, weight) == 80);
static_assert(sizeof(ScreenSpriteCommand) == 96);

void RecordFlatSprites(GuestPtr<SpriteList> list);         // guest 0x821ED4B0
void RecordScreenSprites(GuestPtr<SpriteList> list);       // guest 0x821ED6D8
void RecordFadedScreenSprites(GuestPtr<SpriteList> list);  // guest 0x821ED9F0
// The entry's packed colour, scaled by the current view's intensity.
uint32_t ResolveSpriteColour(GuestPtr<SpriteEntry> entry);
// The area of a projected quad (0.0 when it lies wholly off the frame), with
// the part above a knee weighted.
float SpriteScreenWeight(float x, float y, float dx, float dy);

}  // namespace game::render
